// The main window on a screen of 1366 x 768 pixels.
#define OFFSCREEN_WIDTH 1366
#define OFFSCREEN_HEIGHT 768
#include "tests/support/OffscreenScreen.h"
//
#include <gtest/gtest.h>

#include "tests/support/MainWindowFit.h"
#include "ui_fmStudio.h"

namespace {
TEST_F(MainWindowFit, EveryControlOfEveryTabIsInViewAndUncovered) { ExpectEveryControlInView(); }
}  // namespace
