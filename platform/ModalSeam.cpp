/*
 * Holds the process's one seam pointer, together with the small conversions that dialogs need for
 * result codes, filters and file names. ModalSeam reads the atomic pointer on each call and falls
 * back to the console seam while it is null. The pointer is not owned: a seam given to
 * SetModalSeam must stay alive until another one, or nullptr, has replaced it and no caller still
 * uses it.
 */
#include "platform/ModalSeam.h"

#include <atomic>
#include <cstdio>

#include "platform/AnsiText.h"
#include "platform/FileNames.h"

namespace {
class TConsoleSeam : public TQuietSeam {
public:
  TModalResult MessageDlg(const std::string& text, TMsgDlgType, unsigned buttons) override {
    std::fprintf(stderr, "%s\n", text.c_str());
    // OK is tested before Yes, so mbYes | mbNo (12) answers mrYes; with neither of the two offered
    // the answer is mrCancel, even for mbNo alone.
    if (buttons & mbOK) return TModalResult::mrOk;
    if (buttons & mbYes) return TModalResult::mrYes;
    return TModalResult::mrCancel;
  }
};

TConsoleSeam gConsole;
std::atomic<TModalSeam*> gSeam{nullptr};

// Empty parts are kept, so descriptions and patterns stay in step: "a||b" gives "a", "", "b".
std::vector<std::string> Split(const std::string& s, char separator) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t at; (at = s.find(separator, from)) != std::string::npos; from = at + 1)
    parts.push_back(s.substr(from, at - from));
  parts.push_back(s.substr(from));
  return parts;
}
}  // namespace

TModalSeam& ModalSeam() {
  TModalSeam* s = gSeam.load(std::memory_order_acquire);
  return s ? *s : gConsole;
}

void SetModalSeam(TModalSeam* seam) { gSeam.store(seam, std::memory_order_release); }

TModalResult ModalResultOf(int code) {
  if (code == 0) return TModalResult::mrCancel;
  if (code > 0 && code <= int(TModalResult::mrNo)) return TModalResult(code);
  return TModalResult::mrNone;
}

std::vector<std::string> NameFilters(const std::string& filter) {
  std::vector<std::string> filters;
  if (filter.empty()) return filters;
  const std::vector<std::string> parts = Split(filter, '|');
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::string patterns;
    for (const std::string& p : Split(parts[i + 1], ';')) {
      const std::string pattern = Trim(p);
      if (pattern.empty()) continue;
      if (!patterns.empty()) patterns += ' ';
      patterns += pattern == "*.*" ? "*" : pattern;
    }
    if (!patterns.empty()) filters.push_back(parts[i] + " (" + patterns + ")");
  }
  return filters;
}

std::string WithDefaultExt(const std::string& fileName, const std::string& defaultExt) {
  // Skips leading stars and dots: "*.gif" yields "gif", while "*.*" has nothing left and the name
  // stays unchanged.
  const size_t from = defaultExt.find_first_not_of("*.");
  if (ExtractFileName(fileName).empty() || from == std::string::npos ||
      !ExtractFileExt(fileName).empty())
    return fileName;
  return fileName + "." + defaultExt.substr(from);
}
