#include "studio/dialogs/FAbout.h"

#include <QCoreApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "platform/Application.h"
#include "platform/FileNames.h"
#include "platform/GuardedConnect.h"
#include "platform/QtText.h"
#include "platform/widgets/LanguageController.h"
#include "studio/dialogs/uVersionInfo.h"
#include "studio/uWebLinks.h"
#include "studio/widgets/LabelClick.h"
#include "ui_fmAbout.h"

namespace {
// Our banner: an evening sky over water, with a few ripples.
QPixmap Banner(const QSize& size) {
  QPixmap pm(size);
  QPainter p(&pm);
  QLinearGradient sky(0, 0, 0, size.height());
  sky.setColorAt(0, QColor(0x1B, 0x2A, 0x4E));
  sky.setColorAt(0.55, QColor(0xE0, 0x8A, 0x4A));
  sky.setColorAt(0.56, QColor(0x2B, 0x5C, 0x8A));
  sky.setColorAt(1, QColor(0x10, 0x2A, 0x48));
  p.fillRect(pm.rect(), sky);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(255, 255, 255, 70), 1.5));
  const int water = size.height() * 56 / 100;
  for (int row = 0; row < 5; ++row) {
    const double y = water + 10 + row * 13;
    QPainterPath wave(QPointF(0, y));
    for (int x = 0; x <= size.width(); x += 20)
      wave.quadTo(x + 5, y + (row % 2 ? 3 : -3), x + 10, y);
    p.drawPath(wave);
  }
  return pm;
}
}  // namespace

TfmAbout::TfmAbout(QWidget* parent) : QDialog(parent), FUi(std::make_unique<Ui::fmAbout>()) {
  FUi->setupUi(this);
  // A dialog border without system menu: no title-bar buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  QFont f = font();
  f.setPixelSize(11);
  setFont(f);
  FUi->Image1->setPixmap(Banner(FUi->Image1->size()));
  GuardedConnect(FUi->btnOK, &QPushButton::clicked, this, [this] { accept(); });
  ConnectLabelClick(FUi->Label9, [this] { Label9Click(); });
  ConnectLabelClick(FUi->Label17, [this] { Label17Click(); });
  TranslateForm(*this);
}

TfmAbout::~TfmAbout() = default;

void TfmAbout::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FFirstShow([this] { FormShow(); });
}

void TfmAbout::FormShow() {
  Ui::fmAbout& f = *FUi;
  // What the environment leaves unnamed is left out: no empty heading, lone sign or dead link.
  const std::string website = EnvironmentText("WEBSITE"), company = EnvironmentText("COMPANY");
  for (QWidget* w : {f.Label6, f.Label9, f.Label16, f.Label17}) w->setVisible(!website.empty());
  f.Label9->setText(ToQ(website));
  f.Label4->setVisible(!company.empty());
  f.Label4->setText(company.empty() ? QString() : QStringLiteral("\u00A9 ") + ToQ(company));
  f.Label3->setText(QStringLiteral("Version ") + ToQ(GetVersionText()));
  const QString title = QCoreApplication::applicationName();
  f.Label8->setText(title);
  f.Label26->setText(title);
}

void TfmAbout::Label9Click() { OpenWebAddress(EnvironmentText("WEBSITE")); }

void TfmAbout::Label17Click() { OpenWebAddress(EnvironmentText("WEBSITE") + "/#contact"); }

std::string GetVersionText() { return VersionText(FileVersionMS(ProgramFile())); }
