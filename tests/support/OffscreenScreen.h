#pragma once
// Widget tests on an offscreen primary screen of a known size, from the platform's config
// file. Each test program that includes this gets the screen before its application starts;
// sound goes to SDL's dummy driver.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

inline constexpr int OffscreenWidth = 1024;
inline constexpr int OffscreenHeight = 768;

namespace offscreen_screen {
inline const bool Configured = [] {
  const std::string file = "/tmp/vantaplay-offscreen-" + std::to_string(OffscreenWidth) + "x" +
                           std::to_string(OffscreenHeight) + ".json";
  // Written whole under a name of its own, then renamed: programs running at once never read
  // a part of it.
  const std::string part = file + "." + std::to_string(getpid());
  std::ofstream(part) << R"({"screens":[{"name":"Screen","x":0,"y":0,"width":)" << OffscreenWidth
                      << R"(,"height":)" << OffscreenHeight
                      << R"(,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})";
  std::rename(part.c_str(), file.c_str());
  setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + file).c_str(), 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  return true;
}();
}  // namespace offscreen_screen
