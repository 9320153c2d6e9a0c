#pragma once
// The studio's version record and its reading. The record is an ELF note of ours in the
// program file (owner "Corvalis", type 1) whose description holds the file version as two
// little-endian 32-bit values, the most significant first: major << 16 | minor, then
// release << 16 | build.
#include <cstdint>
#include <string>

inline constexpr char VersionNoteOwner[] = "Corvalis";
inline constexpr uint32_t VersionNoteType = 1;

// The most significant half of the file version recorded in FileName, or all bits set when
// the file is no 64-bit little-endian ELF file or holds no such record.
uint32_t FileVersionMS(const std::string& fileName);

// "major.minor" from the upper and lower 16 bits, both unsigned.
std::string VersionText(uint32_t versionMS);
