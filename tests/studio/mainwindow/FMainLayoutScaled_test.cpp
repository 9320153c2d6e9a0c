// The main window at a scale factor of 2, on a screen of 2732 x 1536 pixels.
#define OFFSCREEN_WIDTH 2732
#define OFFSCREEN_HEIGHT 1536
#define OFFSCREEN_SCALE "2"
#include "tests/support/OffscreenScreen.h"
//
#include <gtest/gtest.h>

#include "tests/support/MainWindowFit.h"
#include "ui_fmStudio.h"

namespace {
TEST_F(MainWindowFit, EveryControlOfEveryTabIsInViewAndUncovered) { ExpectEveryControlInView(); }
}  // namespace
