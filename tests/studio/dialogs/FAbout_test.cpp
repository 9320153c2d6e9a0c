// The About box offscreen: its look (white, the two grey lines, no title-bar buttons), the
// texts from the environment shown as plain text, the version, and the links, which open only
// http and https addresses through the seam.
#include "studio/dialogs/FAbout.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cstdlib>
#include <optional>

#include "platform/Application.h"
#include "platform/QtText.h"
#include "studio/uWebLinks.h"
#include "tests/support/OffscreenScreen.h"
#include "tests/support/RecordingSeam.h"
#include "tests/support/ScopedEnvironment.h"
#include "ui_fmAbout.h"

namespace {
// The box is held in an optional so that a test can build it several times. FBox is declared after
// FSeam and therefore destroyed before it.
class AboutBox : public ::testing::Test {
protected:
  // Set before a box is built, because two of its labels are expected to show this title.
  AboutBox() { TApplication::Instance().SetTitle("Corvalis Studio"); }
  TfmAbout& Open() {
    // Replaces an earlier box with a new one, so that a change to WEBSITE or COMPANY made before
    // the call shows in its labels.
    FBox.emplace();
    FBox->show();
    QApplication::processEvents();
    return *FBox;
  }
  Ui::fmAbout& F() { return FBox->Form(); }

  TRecordingSeam FSeam;
  std::optional<TfmAbout> FBox;
};
}  // namespace

TEST_F(AboutBox, WhiteWithTwoGreyLinesAndNoTitleBarButtons) {
  // A null value leaves the variable unset, so whatever the machine's own environment holds cannot
  // change the look.
  TScopedEnvironment website("WEBSITE", nullptr), company("COMPANY", nullptr);
  Open();
  EXPECT_EQ(FBox->size(), QSize(550, 382));
  EXPECT_EQ(FBox->windowTitle(), "About");
  const Qt::WindowFlags flags = FBox->windowFlags();
  EXPECT_FALSE(flags & Qt::WindowSystemMenuHint);
  EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(FBox->font().pixelSize(), 11);
  // The picture is one pixel wider than the box, 551 against 550, so it reaches the right edge.
  EXPECT_EQ(F().Image1->geometry(), QRect(0, 0, 551, 146));
  EXPECT_FALSE(F().Image1->pixmap().isNull());
  EXPECT_EQ(F().btnOK->size(), QSize(109, 25));

  const QImage shot = FBox->grab().toImage();
  const QRgb white = qRgb(255, 255, 255), grey = qRgb(0xF0, 0xF0, 0xF0);
  EXPECT_EQ(shot.pixel(100, 320), white);
  EXPECT_EQ(shot.pixel(190, 300), white);
  // The upright line is one pixel wide: x = 182 is grey at three heights, while 181 and 183 beside
  // it are white.
  for (int y : {150, 250, 340}) EXPECT_EQ(shot.pixel(182, y), grey) << y;
  EXPECT_EQ(shot.pixel(181, 250), white);
  EXPECT_EQ(shot.pixel(183, 250), white);
  // The level line runs from the first column, 0, to the last, 549, and is one pixel high: rows
  // 342 and 344 are white.
  for (int x : {0, 182, 300, 549}) EXPECT_EQ(shot.pixel(x, 343), grey) << x;
  EXPECT_EQ(shot.pixel(300, 342), white);
  EXPECT_EQ(shot.pixel(300, 344), white);

  Open();
  QTest::mouseClick(F().btnOK, Qt::LeftButton);
  EXPECT_FALSE(FBox->isVisible());
  EXPECT_EQ(FBox->result(), QDialog::Accepted);
}

TEST_F(AboutBox, ShowsTitleVersionAndTheEnvironmentsTextsAsTheyStand) {
  struct TCase {
    const char *Website, *Company;
    QString Link, CompanyLine;
  };
  // An unset or empty variable leaves out what shows it: the homepage and support links, or
  // the company line.
  const TCase cases[] = {
      {nullptr, nullptr, "", ""},
      {"", "", "", ""},
      {"https://example.com", "Acme Ltd.", "https://example.com",
       QStringLiteral("\u00A9 Acme Ltd.")},
      {"<a href='x'>y</a>", "<b>x</b>", "<a href='x'>y</a>", QStringLiteral("\u00A9 <b>x</b>")},
      {"https://example.com", nullptr, "https://example.com", ""},
      {nullptr, "Acme Ltd.", "", QStringLiteral("\u00A9 Acme Ltd.")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(FromQ(c.CompanyLine) + " / " + FromQ(c.Link));
    TScopedEnvironment website("WEBSITE", c.Website), company("COMPANY", c.Company);
    Open();
    // These four widgets depend on WEBSITE alone, so a company without a website leaves them
    // hidden.
    for (QWidget* w : {F().Label6, F().Label9, F().Label16, F().Label17})
      EXPECT_EQ(w->isVisible(), !c.Link.isEmpty()) << FromQ(w->objectName());
    EXPECT_EQ(F().Label9->text(), c.Link);
    EXPECT_EQ(F().Label4->isVisible(), !c.CompanyLine.isEmpty());
    EXPECT_EQ(F().Label4->text(), c.CompanyLine);
    // Plain text makes "<b>x</b>" appear with its tags; with rich text, the environment could put
    // markup or a link of its own into the box.
    for (QLabel* l : {F().Label9, F().Label4, F().Label8, F().Label26})
      EXPECT_EQ(l->textFormat(), Qt::PlainText) << FromQ(l->objectName());
    EXPECT_EQ(F().Label8->text(), "Corvalis Studio");
    EXPECT_EQ(F().Label26->text(), "Corvalis Studio");
    // The test program carries no version record of ours.
    EXPECT_EQ(F().Label3->text(), "Version 65535.65535");
  }
  EXPECT_EQ(GetVersionText(), "65535.65535");
}

TEST_F(AboutBox, TheLinksOpenOnlyWebAddresses) {
  struct TCase {
    const char* Website;
    std::vector<std::string> Opened;  // by Label9, then Label17
  };
  const TCase cases[] = {
      {"https://example.com", {"https://example.com", "https://example.com/#contact"}},
      {"http://example.com/a", {"http://example.com/a", "http://example.com/a/#contact"}},
      {nullptr, {}},
      {"javascript:x", {}},
      {"file:///etc/passwd", {}},
      {"/usr/bin/xterm", {}},
      {"-x", {}},
      {"https://", {}},
      {"mailto:a@example.com", {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Website ? c.Website : "unset");
    TScopedEnvironment website("WEBSITE", c.Website);
    // The seam lives as long as the test, so the addresses opened in the previous case have to go
    // first.
    FSeam.Documents.clear();
    Open();
    QTest::mouseClick(F().Label9, Qt::LeftButton);
    QTest::mouseClick(F().Label17, Qt::LeftButton);
    EXPECT_EQ(FSeam.Documents, c.Opened);
    // Following a link, or failing to, leaves the box open.
    EXPECT_TRUE(FBox->isVisible());
  }
}

TEST(WebLinks, OnlyHttpAndHttpsAddressesWithAHostPass) {
  // A good address comes back unchanged, with even its upper-case scheme kept.
  for (const char* good : {"http://example.com", "HTTPS://example.com/help?x=1#top"})
    EXPECT_EQ(WebAddress(good), good);
  for (const char* bad :
       {"", "javascript:alert(1)", "file:///etc/passwd", "/usr/bin/xterm", "-x", "https://",
        "http:///path", "example.com", "ftp://example.com", "http://exa mple.com"})
    EXPECT_EQ(WebAddress(bad), "") << bad;
}
