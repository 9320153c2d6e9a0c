#include "engine/uMouseExitRule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// A pointer move, or what the window does between moves: 'm' move, 's' show, 'q' close query.
struct TStep {
  char Op;
  int X = 0, Y = 0;
};
TStep M(int x, int y) { return {'m', x, y}; }
const TStep Show{'s'}, CloseQuery{'q'};

// One character per move: 'x' when it closes the window, '.' when it does not.
std::string Replay(const std::vector<TStep>& steps) {
  TMouseExitRule rule;  // as at program start
  std::string closes;
  for (const TStep& s : steps) {
    if (s.Op == 's') rule.ResetPosition();
    if (s.Op == 'q') rule.SkipMoves();
    if (s.Op == 'm') closes += rule.MouseMove(s.X, s.Y) ? 'x' : '.';
  }
  return closes;
}

// The five moves that a program ignores at start, however far they go.
std::vector<TStep> Ignored(std::vector<TStep> then) {
  std::vector<TStep> steps = {M(0, 0), M(900, 900), M(0, 0), M(900, 0), M(0, 900)};
  steps.insert(steps.end(), then.begin(), then.end());
  return steps;
}
}  // namespace

TEST(MouseExitRule, ClosesOnAJumpOfMoreThanTwoPixelsBetweenConsecutiveMoves) {
  const struct {
    const char* what;
    std::vector<TStep> steps;
    const char* closes;
  } cases[] = {
      {"the sixth move only records, the seventh closes", Ignored({M(50, 50), M(53, 50)}),
       "......x"},
      {"3 pixels up closes", Ignored({M(50, 50), M(50, 47)}), "......x"},
      {"2 pixels on both axes does not", Ignored({M(50, 50), M(52, 52), M(50, 50)}), "........"},
      {"2 pixels per move never closes, however far it goes",
       Ignored({M(50, 50), M(52, 50), M(54, 52), M(56, 54), M(58, 56), M(60, 58), M(62, 60)}),
       "............"},
      {"a show forgets the last position",
       Ignored({M(50, 50), Show, M(400, 400), M(401, 402), M(404, 402)}), "........x"},
      {"a show does not ignore moves again", Ignored({M(50, 50), Show, M(60, 60), M(70, 70)}),
       ".......x"},
      {"a close query ignores the next five moves again and keeps the last position",
       Ignored({M(50, 50), CloseQuery, M(0, 0), M(900, 900), M(0, 0), M(900, 0), M(0, 900),
                M(50, 51), M(50, 54)}),
       "............x"},
  };
  for (const auto& c : cases) EXPECT_EQ(Replay(c.steps), c.closes) << c.what;
}
