#pragma once
// The pointer rule that ends full-screen play, shared by the player's playing window and the
// studio's full-screen preview. A program keeps one for its whole life: the skip counter is set
// at start and by close queries only.

class TMouseExitRule {
public:
  // True when a pointer move to X, Y closes the window. The first moves after program start
  // and after each close query are ignored; the first counted move only records its position;
  // after that a move of more than 2 pixels on either axis from the previous move closes, so
  // slow movement of 1 or 2 pixels per event never does.
  bool MouseMove(int x, int y);
  // At show: no previous position yet.
  void ResetPosition();
  // At a close query: the next moves are ignored again.
  void SkipMoves();

private:
  static constexpr int SkippedMoves = 5;
  int MouseMoveSkip = SkippedMoves;
  int LastMouseX = -1;
  int LastMouseY = -1;
};
