#pragma once
// What every fuzz target shares: a private home with the studio's folders, the offscreen
// widget application, a seam that answers every box at once, and the cost check of one input.
//
// An input's cost is the growth of the process's peak resident size while it runs (the peak is
// reset before each input), so pixel buffers mapped directly and buffers left untouched count
// as they really cost. An input may cost CostAllowance: twenty times its size plus the frames
// of the pictures it loads, plus a fixed room for the widgets' own drawing. A dearer input, or
// one that keeps its thread busy longer than HangSeconds of processor time, stops the program with
// a message, as a sanitizer report does. With VANTAPLAY_FUZZ_COST set, each input's cost is
// printed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ModalSeam.h"

class QApplication;
class TfmStudio;

// The answer every box gets: its first button (OK, Yes), as a user who clicks through.
class TFuzzSeam : public TQuietSeam {
public:
  TModalResult MessageDlg(const std::string& text, TMsgDlgType type, unsigned buttons) override;
  void ShowFullPreview(QDialog& window, bool stretch, bool proportional) override;
  int Messages = 0;
};

// Makes the home, sets the environment and the application up once; later calls do nothing.
// The studio's folders lie below StudioFolder().
void SetUpFuzzHome();
// Frees what SetUpFuzzHome and FuzzStudio made, the application last; for programs that end
// (libFuzzer's never return from their loop).
void TearDownFuzzHome();
QApplication& FuzzApplication();
TFuzzSeam& FuzzSeam();
const std::string& FuzzHome();  // ends in "/"

// The main window with its docked work area, made and shown at the first call, as the program
// makes it.
TfmStudio& FuzzStudio();

// A target's own check failed: says what, and stops as a sanitizer report does.
[[noreturn]] void FuzzFail(const char* what);

// Writes the input as that file.
void WriteInput(const std::string& fileName, const uint8_t* data, size_t size);

inline constexpr int HangSeconds = 10;
inline constexpr int64_t InputCostFactor = 20;
// The 32-bit frames a loaded picture may hold while the studio shows it: the picture, its
// mask, the work area's and the renderer's buffers and their transient copies (a project of
// 2048 x 1536 pixels costs about eleven).
inline constexpr int64_t FramesPerPicture = 16;
// The widgets' drawing and caches, which no input's size explains.
inline constexpr int64_t FixedCostRoom = int64_t(96) << 20;

int64_t CostAllowance(size_t inputSize, int64_t picturePixels);

// One input's run: the peak is reset when it starts; Finish checks the cost against the
// allowance and aborts with what it found. The processor-time limit runs meanwhile.
class TInputRun {
public:
  TInputRun();
  ~TInputRun();
  TInputRun(const TInputRun&) = delete;
  TInputRun& operator=(const TInputRun&) = delete;
  void Finish(size_t inputSize, int64_t picturePixels);

private:
  int64_t FBase = 0;
};
