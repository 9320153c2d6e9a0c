#pragma once
// Finds the scene package in a player file: the first occurrence of the marker as a package
// stores it, and the file count behind it. The player's package reader and the studio's build
// dialog share it; the file is read block by block, never loaded whole.
#include <cstdint>
#include <string>

class TBufferedReader;

// A 32-bit signed little-endian value, as the package stores counts and sizes; false when the
// file ends first.
bool ReadPackageInt32(TBufferedReader& s, int32_t& v);

// Scans S from its start for the first marker. On success Offset is the position just behind
// it, Count the value stored there and S stands behind that value. False when there is no
// marker or no count behind it.
bool ScanForMarker(TBufferedReader& s, int64_t& offset, int32_t& count);

// True when FileName holds the marker: Offset is then the position just behind its first
// occurrence and Count the file count stored there. False when there is no marker (or no count
// behind it) or the file cannot be opened; Offset and Count are then left as they were.
bool FindMarker(const std::string& fileName, int32_t& offset, int32_t& count);

// The package header's largest size that ReadPackageHeader takes: a header names a few dozen
// files.
inline constexpr int32_t MaxPackageHeaderSize = 65536;

// The first file of FileName's package, its header, when the package reads back whole: a
// marker, at least one file, and every file's size not negative and within the file. Count is
// then the package's file count. False otherwise, when the header is larger than
// MaxPackageHeaderSize, or when the file cannot be read.
bool ReadPackageHeader(const std::string& fileName, std::string& header, int32_t& count);
