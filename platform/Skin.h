#pragma once
// Skins: named pairs of a Qt style and a palette for the whole application. Colours that a
// form gives itself are painted by its own code and stay under every skin.
#include <string>
#include <vector>

inline constexpr const char* DefaultSkin = "Athen";

std::vector<std::string> SkinNames();
// Restyles the application with the skin of that name (compared without regard to case); an
// unknown name gives the default skin.
void SetSkin(const std::string& name);
// The skin last set; the default before any.
std::string CurrentSkinName();
