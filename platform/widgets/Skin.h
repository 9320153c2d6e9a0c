#pragma once
// Skins: named pairs of a Qt style and a palette for the whole application. Colours that a
// form gives itself are painted by its own code and stay under every skin.
#include <QRgb>
#include <string>
#include <vector>

class QWidget;

inline constexpr const char* DefaultSkin = "Athen";

std::vector<std::string> SkinNames();
// Restyles the application with the skin of that name (compared without regard to case); an
// unknown name gives the default skin.
void SetSkin(const std::string& name);
// The skin last set; the default before any.
std::string CurrentSkinName();

// The text colour of backgrounds that no skin changes: readable on every light one.
inline constexpr QRgb OwnTextColour = 0x202020;
// Gives a form or panel a background colour of its own, with the text drawn straight on it in
// OwnTextColour, both kept under every skin. Controls on it that paint their own faces (buttons,
// edit boxes) go on following the skin. Only these roles are fixed, so a skin picked later still
// reaches everything else.
void SetOwnBackground(QWidget& w, QRgb background);
// The text drawn straight on w (a label's) in a colour of its own under every skin.
void SetOwnTextColour(QWidget& w, QRgb text);
