/*
 * Colours the whole application from a fixed table and lets single widgets keep a few colours of
 * their own. gCurrent points into that table and is never null; SetSkin moves it, then sets the
 * style and the application palette, so a QApplication must exist by then. Widget palettes made
 * here fix only some roles and take the others from that palette.
 */
#include "platform/widgets/Skin.h"

#include <strings.h>

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace {
struct TSkin {
  const char* Name;
  // Written as 0xRRGGBB: QColor(QRgb) ignores the alpha byte, so these are opaque.
  QRgb Window, Base, Text, Button, Highlight;
};

// Light skins first; the default is the first.
const TSkin Skins[] = {
    {"Athen", 0xEEF0F3, 0xFFFFFF, 0x1E2228, 0xE4E8EE, 0x3A78C8},
    {"Linen", 0xF3EEE6, 0xFFFCF7, 0x2B241C, 0xE8E0D3, 0xB5733A},
    {"Glacier", 0xE6F0F6, 0xF8FCFF, 0x15283A, 0xD6E6F1, 0x2C8FB8},
    {"Dusk", 0x2D3038, 0x23252B, 0xE6E8EC, 0x3A3E48, 0x5A8DE0},
};

const TSkin* gCurrent = &Skins[0];

const TSkin& SkinNamed(const std::string& name) {
  for (const TSkin& s : Skins)
    if (strcasecmp(s.Name, name.c_str()) == 0) return s;
  return Skins[0];
}

QPalette PaletteOf(const TSkin& skin) {
  QPalette p{QColor(skin.Button), QColor(skin.Window)};  // derives the shades
  // The Disabled group is left out on purpose of the loop: it keeps the shades that the
  // constructor derived, so disabled controls look different.
  for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(g, QPalette::WindowText, QColor(skin.Text));
    p.setColor(g, QPalette::ButtonText, QColor(skin.Text));
    p.setColor(g, QPalette::Text, QColor(skin.Text));
    p.setColor(g, QPalette::Base, QColor(skin.Base));
    p.setColor(g, QPalette::AlternateBase, QColor(skin.Button));
    p.setColor(g, QPalette::ToolTipBase, QColor(skin.Base));
    p.setColor(g, QPalette::ToolTipText, QColor(skin.Text));
    p.setColor(g, QPalette::Highlight, QColor(skin.Highlight));
    // White under every skin, so a new skin needs a Highlight dark enough to carry it.
    p.setColor(g, QPalette::HighlightedText, QColor(Qt::white));
    p.setColor(g, QPalette::Link, QColor(skin.Highlight));
  }
  return p;
}
}  // namespace

std::vector<std::string> SkinNames() {
  std::vector<std::string> names;
  for (const TSkin& s : Skins) names.emplace_back(s.Name);
  return names;
}

void SetSkin(const std::string& name) {
  gCurrent = &SkinNamed(name);
  if (QApplication::style()->name() != QLatin1String("fusion"))
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QApplication::setPalette(PaletteOf(*gCurrent));
}

std::string CurrentSkinName() { return gCurrent->Name; }

namespace {
constexpr QRgb OwnDisabledText = 0x808080;

// A palette that sets only the roles given here, so that a widget given it inherits the rest
// from its parent and the skin.
void SetWindowText(QPalette& p, QRgb text) {
  p.setColor(QPalette::Active, QPalette::WindowText, QColor(text));
  p.setColor(QPalette::Inactive, QPalette::WindowText, QColor(text));
  p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(OwnDisabledText));
}
}  // namespace

// Starts from an empty palette and replaces the widget's own one: called after SetOwnBackground on
// the same widget, it drops that background.
void SetOwnTextColour(QWidget& w, QRgb text) {
  QPalette p;
  SetWindowText(p, text);
  w.setPalette(p);
}

void SetOwnBackground(QWidget& w, QRgb background) {
  QPalette p;
  for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    p.setColor(g, QPalette::Window, QColor(background));
  SetWindowText(p, OwnTextColour);
  w.setPalette(p);
  // A child widget does not fill itself with its Window colour unless told to.
  w.setAutoFillBackground(true);
}
