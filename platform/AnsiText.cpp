/*
 * Byte-wise text helpers for case, trimming, integer parsing and line splitting. Integer parsing
 * goes through TryStrToInt: StrToIntDef turns its refusal into a default and StrToInt into an
 * exception. JoinLines ends every line with CR LF, so splitting a text and joining it again
 * normalizes its line ends.
 */
#include "platform/AnsiText.h"

#include <cstdint>

#include "platform/Exception.h"

namespace {
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
// Control characters and NUL count as blank too. The cast matters where char is signed: bytes
// above 127 would be negative and get trimmed.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::string UpperCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = Upper(c);
  return r;
}

std::string LowerCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = Lower(c);
  return r;
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

std::string IntToStr(int64_t v) { return std::to_string(v); }

// Leading spaces are skipped but trailing ones are refused: " 12" parses, "12 " does not. On
// failure value keeps what it held.
bool TryStrToInt(std::string_view s, int32_t& value) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  bool hex = false;
  if (i < s.size() && s[i] == '$') {
    hex = true;
    ++i;
  } else if (i < s.size() && (s[i] == 'x' || s[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // A sign or prefix without digits, such as "-", "$" or "0x", is no number.
  if (i >= s.size()) return false;
  uint64_t v = 0;
  for (; i < s.size(); ++i) {
    const int d = hex ? HexDigit(s[i]) : (s[i] >= '0' && s[i] <= '9' ? s[i] - '0' : -1);
    if (d < 0) return false;
    v = v * (hex ? 16 : 10) + static_cast<uint64_t>(d);
    // Checking after each digit keeps v within 32 bits before the next multiplication, so no
    // length of input can overflow the 64-bit accumulator.
    if (v > 0xFFFFFFFFull) return false;
  }
  if (hex) {  // hexadecimal may fill all 32 bits and wraps into the sign
    const auto bits = static_cast<int32_t>(static_cast<uint32_t>(v));
    // "$FFFFFFFF" gives -1 and "-$FFFFFFFF" gives 1. Negating as unsigned keeps "-$80000000"
    // defined, since its positive counterpart does not fit an int32_t.
    value = negative ? static_cast<int32_t>(0u - static_cast<uint32_t>(bits)) : bits;
    return true;
  }
  // The negative range reaches one further: "-2147483648" is accepted, "2147483648" is refused.
  if (negative ? v > 2147483648ull : v > 2147483647ull) return false;
  value = static_cast<int32_t>(negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v));
  return true;
}

int32_t StrToIntDef(std::string_view s, int32_t Default) {
  int32_t v = 0;
  return TryStrToInt(s, v) ? v : Default;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    // Steps over the LF of a CR LF pair, which would otherwise add an empty line.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // A final line break opens no further line: "a\r\n" gives one line, "\n\n" two empty ones, and
  // empty text none.
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string r;
  for (const auto& l : lines) {
    r += l;
    r += "\r\n";
  }
  return r;
}

std::string SingleLine(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c == '\r' || c == '\n') c = ' ';
  return r;
}

int32_t StrToInt(const std::string& text) {
  int32_t v = 0;
  if (!TryStrToInt(text, v)) throw Exception("'" + text + "' is not a valid integer value");
  return v;
}
