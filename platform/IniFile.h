#pragma once
// Ini files with the Windows profile rules: section and key names compared without regard to
// case, values trimmed, first of duplicates wins, missing keys give the default, integers read
// as StrToIntDef does, Booleans true when the integer is not 0, CR LF written. Lines that no
// write touches (comments, other sections, odd lines) are kept exactly as they were.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Reading trims values, so blanks at either end would be lost. A value with such blanks, or
// one that itself begins and ends with a double quote, is written inside double quotes, which
// reading removes again; every other value is written as it stands. So files written before
// read as ever, except a value wrapped whole in double quotes, which a Windows file or font
// name never is.
std::string QuoteIniValue(std::string_view value);
std::string UnquoteIniValue(std::string_view value);

class TIniDocument {
public:
  void SetText(std::string_view text);
  std::string Text() const;

  bool ReadValue(std::string_view section, std::string_view key, std::string& value) const;
  void WriteValue(std::string_view section, std::string_view key, std::string_view value);
  std::vector<std::string> SectionNames() const;
  std::vector<std::string> KeyNames(std::string_view section) const;
  bool SectionExists(std::string_view section) const;
  void EraseSection(std::string_view section);
  void DeleteKey(std::string_view section, std::string_view key);
  void Clear();

private:
  struct TLine {
    std::string Raw;
    std::string Key;  // empty when the line is not "key=value"
    std::string Value;
  };
  struct TSection {
    std::string Name;
    std::string Header;  // raw header line; empty for the lines before the first section
    std::vector<TLine> Lines;
  };
  std::vector<TSection> FSections;  // FSections[0]: lines before the first header

  const TSection* Find(std::string_view section) const;
  TSection* Find(std::string_view section);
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
  virtual void Change(const std::function<void(TIniDocument&)>& edit) = 0;

private:
  std::string FFileName;
};

// The direct ini file: every read sees the file as it is on disk, every write reaches the
// disk at once ("Unable to write to <file>" when it cannot).
class TIniFile : public TCustomIniFile {
public:
  explicit TIniFile(std::string fileName);

protected:
  const TIniDocument& Doc() const override;
  void Change(const std::function<void(TIniDocument&)>& edit) override;

private:
  mutable TIniDocument FDoc;
};

// The in-memory ini file: read once, changed in memory, written back whole by UpdateFile.
class TMemIniFile : public TCustomIniFile {
public:
  explicit TMemIniFile(std::string fileName);  // a missing or unreadable file reads as empty
  TMemIniFile();                               // no file; filled through SetText
  void SetText(std::string_view text) { FDoc.SetText(text); }
  std::string Text() const { return FDoc.Text(); }
  void Clear() { FDoc.Clear(); }
  void UpdateFile() const;  // raises the file error when the file cannot be written

protected:
  const TIniDocument& Doc() const override { return FDoc; }
  void Change(const std::function<void(TIniDocument&)>& edit) override { edit(FDoc); }

private:
  TIniDocument FDoc;
};
