#pragma once
// Widget tests on an offscreen primary screen of a known size, from the platform's config
// file. Each test program that includes this gets the screen before its application starts;
// sound goes to SDL's dummy driver.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// A test program may define these (and OFFSCREEN_SCALE, the scale factor) before including.
#ifndef OFFSCREEN_WIDTH
#define OFFSCREEN_WIDTH 1024
#endif
#ifndef OFFSCREEN_HEIGHT
#define OFFSCREEN_HEIGHT 768
#endif
inline constexpr int OffscreenWidth = OFFSCREEN_WIDTH;
inline constexpr int OffscreenHeight = OFFSCREEN_HEIGHT;

namespace offscreen_screen {
// A file of this process's own, made exclusively and removed at exit: programs running at once,
// of this tree or another, never read one that another is replacing or removing.
inline char File[] = "/tmp/vantaplay-offscreen-XXXXXX.json";
inline const bool Configured = [] {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
#ifdef OFFSCREEN_SCALE
  setenv("QT_SCALE_FACTOR", OFFSCREEN_SCALE, 1);
#endif
  const int fd = mkstemps(File, 5);
  if (fd < 0) return false;
  const std::string json = R"({"screens":[{"name":"Screen","x":0,"y":0,"width":)" +
                           std::to_string(OffscreenWidth) + R"(,"height":)" +
                           std::to_string(OffscreenHeight) +
                           R"(,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})";
  const bool written = write(fd, json.data(), json.size()) == static_cast<ssize_t>(json.size());
  close(fd);
  std::atexit([] { std::remove(File); });
  if (!written) return false;
  setenv("QT_QPA_PLATFORM", (std::string("offscreen:configfile=") + File).c_str(), 1);
  return true;
}();
}  // namespace offscreen_screen
