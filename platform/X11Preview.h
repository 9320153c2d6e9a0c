#pragma once
// Drawing into a window that another program owns (the screensaver host's preview window),
// through a connection of our own to the X server.
#include <string>

#include "platform/Bitmap32.h"

class TForeignWindow {
public:
  // Connects to the display and checks that the window exists; raises an Exception otherwise.
  explicit TForeignWindow(unsigned long windowId);
  ~TForeignWindow();
  TForeignWindow(const TForeignWindow&) = delete;
  TForeignWindow& operator=(const TForeignWindow&) = delete;

  // Waits until the window is mapped and viewable, at most timeoutMs; true when it is.
  bool WaitVisible(int timeoutMs);
  int Width() const;
  int Height() const;
  // Puts the bitmap's pixels at the window's top left corner, clipped to the window.
  void Draw(const TBitmap32& picture);

  struct TImpl;

private:
  TImpl* FImpl;
};

// Parses a window id as the command line gives it: decimal (or 0x hexadecimal) digits only;
// raises "'<text>' is not a valid integer value" otherwise.
unsigned long ParseWindowId(const std::string& text);
