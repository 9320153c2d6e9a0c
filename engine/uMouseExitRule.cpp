/*
 * Decides from successive pointer positions whether to close; skipped moves leave the remembered
 * position untouched.
 */
#include "engine/uMouseExitRule.h"

#include <cstdlib>

bool TMouseExitRule::MouseMove(int x, int y) {
  if (MouseMoveSkip > 0) {
    --MouseMoveSkip;
    return false;
  }
  // Makes the first distance 0, so that move cannot close.
  if (LastMouseX == -1) LastMouseX = x;
  if (LastMouseY == -1) LastMouseY = y;
  const bool moved = std::abs(x - LastMouseX) > 2 || std::abs(y - LastMouseY) > 2;
  LastMouseX = x;
  LastMouseY = y;
  return moved;
}

void TMouseExitRule::ResetPosition() {
  LastMouseX = -1;
  LastMouseY = -1;
}

void TMouseExitRule::SkipMoves() { MouseMoveSkip = SkippedMoves; }
