#pragma once
// 8-bit text helpers. Text is a std::string of bytes; case rules touch ASCII letters only.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b);
std::string Trim(std::string_view s);
std::string IntToStr(int64_t v);
// The class library's StrToIntDef: optional sign, decimal or "$"/"0x"/"x" hexadecimal;
// anything else, trailing characters or a value beyond 32 bits gives Default.
int32_t StrToIntDef(std::string_view s, int32_t Default);
bool TryStrToInt(std::string_view s, int32_t& value);
// The class library's StrToInt: StrToIntDef's syntax, raising
// "'<text>' is not a valid integer value" on anything else.
int32_t StrToInt(const std::string& text);
// Lines split at CR LF, LF or a lone CR, as a string list's Text does.
std::vector<std::string> SplitLines(std::string_view text);
// Joins with CR LF after every line.
std::string JoinLines(const std::vector<std::string>& lines);
// Replaces CR and LF with blanks, so a value cannot add lines to a line-based file.
std::string SingleLine(std::string_view s);
