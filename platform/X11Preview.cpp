/*
 * Draws a bitmap into a window of another program over a separate X connection. The constructor
 * connects, installs an error handler and fetches the window's attributes; WaitVisible fetches
 * them again at each poll. Width, Height and Draw work from the attributes fetched last, so a
 * resize is noticed only when WaitVisible runs again. ParseWindowId turns the text of a window id
 * into the number that the constructor takes.
 */
#include "platform/X11Preview.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/AnsiText.h"
#include "platform/Exception.h"

struct TForeignWindow::TImpl {
  Display* Dpy = nullptr;
  Window Win = 0;
  XWindowAttributes Attr{};
};

namespace {
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// Fetches size, visual, depth and map state in one round trip. False means the server refused the
// request, as it does once the window is gone.
bool ReadAttributes(TForeignWindow::TImpl& d) {
  XSync(d.Dpy, False);
  return XGetWindowAttributes(d.Dpy, d.Win, &d.Attr) != 0;
}

int ShiftOf(unsigned long mask) {
  int s = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++s;
  }
  return s;
}
}  // namespace

TForeignWindow::TForeignWindow(unsigned long windowId) : FImpl(new TImpl) {
  FImpl->Dpy = XOpenDisplay(nullptr);
  if (!FImpl->Dpy) {
    delete FImpl;
    throw Exception("Cannot open the display");
  }
  // Xlib's default handler ends the process on an error, and the foreign window may vanish at any
  // moment. The handler must be in place before the first request that names the window; it holds
  // for the whole process, not just this connection.
  XSetErrorHandler(IgnoreXError);
  FImpl->Win = static_cast<Window>(windowId);
  if (!ReadAttributes(*FImpl)) {
    XCloseDisplay(FImpl->Dpy);
    delete FImpl;
    throw Exception("Window " + IntToStr(static_cast<int64_t>(windowId)) + " does not exist");
  }
}

TForeignWindow::~TForeignWindow() {
  XCloseDisplay(FImpl->Dpy);
  delete FImpl;
}

bool TForeignWindow::WaitVisible(int timeoutMs) {
  // Counts only the sleeps, in steps of 20 ms, and checks before giving up: a timeout of 50 checks
  // at 0, 20, 40 and 60, and a timeout of 0 checks once.
  for (int waited = 0;; waited += 20) {
    if (!ReadAttributes(*FImpl)) return false;
    if (FImpl->Attr.map_state == IsViewable) return true;
    if (waited >= timeoutMs) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

int TForeignWindow::Width() const { return FImpl->Attr.width; }
int TForeignWindow::Height() const { return FImpl->Attr.height; }

void TForeignWindow::Draw(const TBitmap32& picture) {
  const int w = std::min(picture.Width(), Width()), h = std::min(picture.Height(), Height());
  if (w <= 0 || h <= 0) return;
  Visual* visual = FImpl->Attr.visual;
  const int depth = FImpl->Attr.depth;
  if (visual->c_class != TrueColor || depth < 15)
    throw Exception("Unsupported preview window visual");
  // Xlib frees the pixel buffer with the image, so it comes from malloc.
  auto* data = static_cast<uint32_t*>(std::malloc(static_cast<size_t>(w) * h * 4));
  if (!data) throw Exception("Out of memory");
  // A line length of 0 lets Xlib derive it from the depth, padded to 32 bits. The four bytes per
  // pixel allocated above also cover visuals that pack a pixel into two.
  XImage* image = XCreateImage(FImpl->Dpy, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                               reinterpret_cast<char*>(data), static_cast<unsigned>(w),
                               static_cast<unsigned>(h), 32, 0);
  if (!image) {
    std::free(data);
    throw Exception("Cannot create the preview image");
  }
  const int rs = ShiftOf(visual->red_mask), gs = ShiftOf(visual->green_mask),
            bs = ShiftOf(visual->blue_mask);
  // Low bits to drop from each 8-bit channel. With a 5-6-5 visual the red mask 0xF800 gives rb = 3
  // and rs = 11, so red 0xFF becomes 31 and lands at 0xF800.
  const int rb = 8 - __builtin_popcountl(visual->red_mask),
            gb = 8 - __builtin_popcountl(visual->green_mask),
            bb = 8 - __builtin_popcountl(visual->blue_mask);
  for (int y = 0; y < h; ++y) {
    const TColor32* src = picture.Row(y);
    for (int x = 0; x < w; ++x) {
      const uint32_t c = src[x];
      const unsigned long px = ((((c >> 16) & 0xFF) >> rb) << rs) |
                               ((((c >> 8) & 0xFF) >> gb) << gs) | (((c & 0xFF) >> bb) << bs);
      XPutPixel(image, x, y, px);
    }
  }
  GC gc = XCreateGC(FImpl->Dpy, FImpl->Win, 0, nullptr);
  XPutImage(FImpl->Dpy, FImpl->Win, gc, image, 0, 0, 0, 0, static_cast<unsigned>(w),
            static_cast<unsigned>(h));
  XFreeGC(FImpl->Dpy, gc);
  XDestroyImage(image);
  // Waits until the server has handled the drawing, so the picture does not linger in the output
  // buffer and an error over a vanished window is taken by the handler now.
  XSync(FImpl->Dpy, False);
}

unsigned long ParseWindowId(const std::string& text) {
  const std::string t = Trim(text);
  int base = 10;
  size_t start = 0;
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    base = 16;
    start = 2;
  }
  // Sixteen hexadecimal digits just fill 64 bits, and sixteen decimal ones stay below that.
  // Checking the digits first also refuses signs and trailing text, which strtoul would accept. A
  // bare "0x" is read as decimal and fails at the "x".
  if (t.size() <= start || t.size() - start > 16 ||
      t.find_first_not_of(base == 16 ? "0123456789abcdefABCDEF" : "0123456789", start) !=
          std::string::npos)
    throw Exception("'" + text + "' is not a valid integer value");
  return std::strtoul(t.c_str() + start, nullptr, base);
}
