#pragma once
// Ini files with the Windows profile rules: section and key names compared without regard to
// case, values trimmed, first of duplicates wins, missing keys give the default, integers read
// as StrToIntDef does, Booleans true when the integer is not 0, CR LF written. Lines that no
// write touches (comments, other sections, odd lines) are kept exactly as they were.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Reading trims values, so blanks at either end would be lost. A value with such blanks, or
// one that itself begins and ends with a double quote, is written inside double quotes, which
// reading removes again; every other value is written as it stands. So files written before
// read as ever, except a value wrapped whole in double quotes, which a Windows file or font
// name never is.
std::string QuoteIniValue(std::string_view value);
std::string UnquoteIniValue(std::string_view value);

// An ini text kept as its bytes, with an index of its section headers and key lines: lookups
// take a binary search, and the text costs a few times its size in memory. Lines are split at
// CR LF, LF or a lone CR; a write changes only the line it writes (new lines end in CR LF), so
// every other byte, line breaks included, stays as it was read.
class TIniDocument {
public:
  void SetText(std::string text);
  const std::string& Text() const { return FText; }

  bool ReadValue(std::string_view section, std::string_view key, std::string& value) const;
  // The edits answer whether the text changed: writing the value a key already has, or
  // deleting what is not there, leaves it as it was.
  bool WriteValue(std::string_view section, std::string_view key, std::string_view value);
  std::vector<std::string> SectionNames() const;
  std::vector<std::string> KeyNames(std::string_view section) const;
  bool SectionExists(std::string_view section) const;
  bool EraseSection(std::string_view section);
  bool DeleteKey(std::string_view section, std::string_view key);
  void Clear();
  // The section's lines as they stand in the text, from its header to the next one; empty
  // when there is no such section. A document of this text alone reads the section alike.
  std::string SectionText(std::string_view section) const;
  // Calls visit(key, value) for the section's keys in file order, each key once (its first
  // line, the one ReadValue reads).
  void ForEachValue(std::string_view section,
                    const std::function<void(std::string_view, std::string_view)>& visit) const;

private:
  static constexpr size_t NotFound = size_t(-1);
  // A header's name or a key line's key: where it stands in the text, trimmed.
  struct TMark {
    uint32_t Begin;
    uint32_t Length;
  };
  std::string FText;
  std::vector<TMark> FMarks;           // header and key lines in file order
  std::vector<uint32_t> FHeaders;      // the FMarks index of each header, in file order
  std::vector<uint32_t> FHeaderOrder;  // FHeaders positions by name, equal names in file order
  // FMarks indices; between two headers, that section's key lines by key, equal keys in
  // file order (the lines before the first header belong to no section).
  std::vector<uint32_t> FKeyOrder;

  void Index();
  size_t LineBegin(size_t mark) const;
  size_t LineEnd(size_t mark) const;  // before its line break
  std::string_view HeaderName(size_t header) const;
  std::string_view KeyOf(size_t mark) const;
  std::string_view ValueOf(size_t mark) const;
  size_t FindHeader(std::string_view section) const;          // an FHeaders position
  size_t FindKey(size_t header, std::string_view key) const;  // an FMarks index
  // The marks of the header's keys (FMarks indices first .. last - 1).
  std::pair<size_t, size_t> KeyMarks(size_t header) const;
  size_t SectionBegin(size_t header) const;
  size_t SectionEnd(size_t header) const;
  // Where a new key of the section goes: after its last line that is not blank.
  size_t InsertionPoint(size_t header) const;
  void Splice(size_t at, size_t length, const std::string& with);
};

// Reading and writing by type, on any document; the two files below differ only in when the
// document meets the disk.
class TCustomIniFile {
public:
  explicit TCustomIniFile(std::string fileName) : FFileName(std::move(fileName)) {}
  virtual ~TCustomIniFile() = default;

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view def) const;
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t def) const;
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int32_t value);
  void WriteBool(std::string_view section, std::string_view key, bool value);
  // Texts that come back exactly as written (QuoteIniValue); a missing key gives def as it is.
  std::string ReadExactString(std::string_view section, std::string_view key,
                              std::string_view def) const;
  void WriteExactString(std::string_view section, std::string_view key, std::string_view value);
  bool ValueExists(std::string_view section, std::string_view key) const;
  bool SectionExists(std::string_view section) const;
  std::vector<std::string> ReadSection(std::string_view section) const;  // key names
  std::vector<std::string> ReadSections() const;
  void EraseSection(std::string_view section);
  void DeleteKey(std::string_view section, std::string_view key);
  const std::string& FileName() const { return FFileName; }

protected:
  virtual const TIniDocument& Doc() const = 0;
  // Applies an edit that answers whether it changed the document.
  virtual void Change(const std::function<bool(TIniDocument&)>& edit) = 0;

private:
  std::string FFileName;
};

// The direct ini file: every read sees the file as it is on disk, every write that changes it
// reaches the disk at once ("Unable to write to <file>" when it cannot); a write that changes
// nothing leaves the file untouched.
class TIniFile : public TCustomIniFile {
public:
  explicit TIniFile(std::string fileName);

protected:
  const TIniDocument& Doc() const override;
  void Change(const std::function<bool(TIniDocument&)>& edit) override;

private:
  mutable TIniDocument FDoc;
};

// The in-memory ini file: read once, changed in memory, written back whole by UpdateFile.
class TMemIniFile : public TCustomIniFile {
public:
  explicit TMemIniFile(std::string fileName);  // a missing or unreadable file reads as empty
  TMemIniFile();                               // no file; filled through SetText
  void SetText(std::string text) { FDoc.SetText(std::move(text)); }
  const std::string& Text() const { return FDoc.Text(); }
  void Clear() { FDoc.Clear(); }
  void UpdateFile() const;  // raises the file error when the file cannot be written

protected:
  const TIniDocument& Doc() const override { return FDoc; }
  void Change(const std::function<bool(TIniDocument&)>& edit) override { edit(FDoc); }

private:
  TIniDocument FDoc;
};
