/*
 * Keeps wave presets in an ini file, one section each, and copies them to and from a TWaveParam.
 * Saving, loading, deleting and the existence check all trim the name and pass it through
 * StoredSection, so they reach the same section whatever the case of the name. WaveSettingKeys
 * ties saving to loading: a value's index picks its key, so both must use the same order.
 * SetDefault touches no file.
 */
#include "engine/uWaveSettingManager.h"

#include <array>

#include "engine/uConfig.h"
#include "platform/AnsiText.h"
#include "platform/Exception.h"
#include "platform/QtText.h"

namespace {
// Param1 to Param3 hold the Booleans, Param4 to Param9 the integers, in this order.
constexpr std::array<const char*, 9> WaveSettingKeys = {
    "Param1", "Param2", "Param3", "Param4", "Param5", "Param6", "Param7", "Param8", "Param9"};

std::string BoolText(bool v) { return v ? "TRUE" : "FALSE"; }

std::string SectionName(const std::string& Name) {
  const std::string name = Trim(Name);
  if (name.empty() || name.find_first_of("\r\n[]") != std::string::npos)
    throw Exception("'" + SingleLine(name) +
                    "' cannot name a water setting: the name must not be empty or hold a line "
                    "break, \"[\" or \"]\"");
  return name;
}

// Case folded over all of Unicode when both are UTF-8; other bytes by the ASCII rule only.
bool SameName(const std::string& a, const std::string& b) {
  // The ASCII rule comes first because it also covers names that are not valid UTF-8.
  if (SameText(a, b)) return true;
  const QString qa = ToQ(a), qb = ToQ(b);
  // Converting back must give the same bytes, which proves that the text was valid UTF-8. Without
  // this check, different invalid bytes could decode to the same replacement character and two
  // distinct names would match.
  return FromQ(qa) == a && FromQ(qb) == b && qa.toCaseFolded() == qb.toCaseFolded();
}
}  // namespace

TWaveSettingManager::TWaveSettingManager() : TWaveSettingManager(GetStudioFolder()) {}

TWaveSettingManager::TWaveSettingManager(const std::string& folder)
    : FIniFile(folder + "WaveSetting.ini") {}

// The ini file matches section names by the ASCII rule; a stored name that matches Name by
// the wider rule is used as it is stored.
std::string TWaveSettingManager::StoredSection(const std::string& Name) const {
  // The first match in file order wins. With "été" stored, "ÉTÉ" fails the ASCII rule but matches
  // once folded, so "été" is returned.
  for (const std::string& s : FIniFile.ReadSections())
    if (SameName(s, Name)) return s;
  // A name without a match comes back unchanged, so saving starts a new section under it.
  return Name;
}

bool TWaveSettingManager::SettingExists(const std::string& Name) const {
  return FIniFile.SectionExists(StoredSection(Trim(Name)));
}

void TWaveSettingManager::SaveSetting(const std::string& Name, const TWaveParam& Param) {
  const std::string section = StoredSection(SectionName(Name));
  const std::array<std::string, 9> values = {
      BoolText(Param.Vertical()),  BoolText(Param.Perspective()), BoolText(Param.Horizontal()),
      IntToStr(Param.Remainder()), IntToStr(Param.Speed()),       IntToStr(Param.Freq()),
      IntToStr(Param.Amp()),       IntToStr(Param.Direction()),   IntToStr(Param.Distortion())};
  for (size_t i = 0; i < values.size(); ++i)
    FIniFile.WriteString(section, WaveSettingKeys[i], values[i]);
}

void TWaveSettingManager::LoadSetting(const std::string& Name, TWaveParam& Param) const {
  const std::string name = Trim(Name);
  const std::string section = StoredSection(name);
  // A missing key reads as empty text, which makes a Boolean false but an integer raise.
  const auto text = [&](size_t i) { return FIniFile.ReadString(section, WaveSettingKeys[i], ""); };
  const auto integer = [&](size_t i) {
    try {
      return StrToInt(text(i));
    } catch (const Exception& e) {
      throw Exception("Cannot load the water setting '" + SingleLine(name) +
                      "': " + WaveSettingKeys[i] + ": " + e.Message());
    }
  };
  // The Booleans cannot fail: any text other than TRUE, in whatever case, counts as false. For a
  // name that is not stored, all three are therefore already cleared when Param4 raises.
  Param.SetVertical(UpperCase(text(0)) == "TRUE");
  Param.SetPerspective(UpperCase(text(1)) == "TRUE");
  Param.SetHorizontal(UpperCase(text(2)) == "TRUE");
  Param.SetRemainder(integer(3));
  Param.SetSpeed(integer(4));
  Param.SetFreq(integer(5));
  Param.SetAmp(integer(6));
  Param.SetDirection(integer(7));
  Param.SetDistortion(integer(8));
}

std::vector<std::string> TWaveSettingManager::GetSettings() const {
  return FIniFile.ReadSections();
}

void TWaveSettingManager::DeleteSetting(const std::string& Name) {
  // A name that is not stored leaves the file as it is (not even rewritten).
  const std::string section = StoredSection(Trim(Name));
  if (FIniFile.SectionExists(section)) FIniFile.EraseSection(section);
}

void TWaveSettingManager::SetDefault(TWaveParam& Param) {
  const TWaveParamRec d = DefaultWaveParamRec();
  Param.SetVertical(d.FVertical != 0);
  Param.SetPerspective(d.FPerspective != 0);
  Param.SetHorizontal(d.FHorizontal != 0);
  Param.SetRemainder(d.FRemainder);
  Param.SetSpeed(d.FSpeed);
  Param.SetFreq(d.FFreq);
  Param.SetAmp(d.FAmp);
  Param.SetDirection(d.FDirection);
  Param.SetDistortion(d.FDistortion);
}
