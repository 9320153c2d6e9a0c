#pragma once
// The binary project file: identifier "BV060697", title, description, thumbnail JPEG, layers
// 1 to 4, coded mask, picture JPEG, old sound name, weather, then (newer files) sound slots,
// objects text, build options text and layers 5 to 8. Little-endian, 32-bit counts.
#include <array>
#include <cstdint>
#include <string>

#include "engine/uCommonConst.h"
#include "platform/Bitmap32.h"
#include "platform/FileStream.h"
#include "platform/PictureIO.h"

inline constexpr char ProjectFileId[] = "BV060697";
inline constexpr int ThumbnailWidth = 80;
inline constexpr int ThumbnailHeight = 60;
inline constexpr int ThumbnailQuality = 80;
inline constexpr int PictureQuality = 90;

// The file of one save or load. Every operation but ReadInt raises on a failure or a short
// read or write.
class TMyStream {
public:
  // Mode 0 creates (or empties) the file for writing; mode 1 opens it for reading only. Errors
  // name ShownName when one is given (the file a part file stands in for).
  TMyStream(const std::string& fileName, uint16_t mode, const std::string& shownName = {});

  void WriteBuffer(const void* buffer, int64_t size);
  void ReadBuffer(void* buffer, int64_t size);
  void WriteInt(int32_t value);
  // 0 instead of an error when four bytes cannot be read.
  int32_t ReadInt();
  void WriteString(const std::string& value);  // the bytes, no count
  std::string ReadString(int length);          // at most 8 bytes
  void WriteFromStream(const std::string& stream, int64_t size);
  // The stream becomes the next size bytes of the file. A size beyond what is left of the
  // file fails before anything is allocated.
  void ReadToStream(std::string& stream, int64_t size);
  // Raises the read error unless size bytes are left: counts read from the file are checked
  // with it before they allocate.
  void CheckAvailable(int64_t size) const;
  bool AtEnd() const { return FFile.Remaining() <= 0; }
  // Reads what is there, up to size bytes; never raises.
  int64_t ReadSome(void* buffer, int64_t size) { return FFile.Read(buffer, size); }

private:
  TFileStream FFile;
};

// The 80 × 60 thumbnail of a picture: the whole picture stretched over it.
TBitmap32 MakeThumbnail(const TBitmap32& picture);

class TFileSaver {
public:
  void SetMask(const TBitmap32& mask);
  // Compresses the picture and a fresh thumbnail of it; raises for an empty picture.
  void SetImage(const TBitmap32& image);
  // The same, but the picture item is jpeg as it stands (the stream that image was read from),
  // so an unchanged picture is not compressed once more at every save.
  void SetImage(const TBitmap32& image, const std::string& jpeg);
  void SetParam(const TArrWaveParam& param);  // keeps the references
  void SetWeather(const TWeatherParam& weather);
  void SetSoundEffect(const TArrSound& soundEffect);
  void SetObjectsText(const std::string& text);
  void SetOtherInfo(const std::string& info);

  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& v) { FTitle = v; }
  const std::string& Description() const { return FDescription; }
  void SetDescription(const std::string& v) { FDescription = v; }
  const std::string& SoundFileName() const { return FSoundFile; }
  void SetSoundFileName(const std::string& v) { FSoundFile = v; }

  void SaveToFile(const std::string& fileName);

private:
  void WriteLayers(TMyStream& stream, size_t first) const;

  TDynIntArray FMaskData;
  TJPEGImage FJPEGImage;
  TJPEGImage FThumbnail;
  TArrWaveParam FParam{};
  TWeatherParamRec FWeatherParam{};
  TArrSound FSoundEffect{};
  std::string FObjectsText;
  std::string FTitle;
  std::string FDescription;
  std::string FSoundFile;
  std::string FExtraInfo;
};

class TFileLoader {
public:
  // Raises on a missing or unreadable file, a wrong identifier ("Incorrect Project File!") or
  // a file that ends before the weather; what follows the weather is read as far as it goes.
  void LoadFromFile(const std::string& fileName);
  // Title, description and thumbnail only; the identifier is not checked.
  void LoadHeader(const std::string& fileName);

  // Raises "Invalid mask size" when the mask announces another size than the picture's.
  void GetMask(TBitmap32& mask) const;
  void GetImage(TBitmap32& image) const;
  void GetThumbnail(TBitmap32& thumbnail) const;
  void GetParam(const TArrWaveParam& param) const;  // copies the records into the objects
  void GetWeather(TWeatherParam& weather) const;
  void GetSoundEffect(TArrSound& soundEffect) const;

  // The picture's JPEG stream as read.
  const std::string& ImageBytes() const { return FJPEGImage.Bytes(); }
  // Whether the file began with the project identifier: a later failure means a damaged or
  // incomplete project rather than some other file.
  bool Identified() const { return FIdentified; }
  const std::string& ObjData() const { return FObjData; }
  const std::string& Title() const { return FTitle; }
  const std::string& Description() const { return FDescription; }
  const std::string& SoundFileName() const { return FSoundFile; }
  const std::string& ExtraInfo() const { return FExtraInfo; }

private:
  void ReadHeader(TMyStream& stream, bool checkId);
  void ReadTail(TMyStream& stream);

  TDynIntArray FMaskData;
  TJPEGImage FJPEGImage;
  TJPEGImage FThumbnail;
  TWeatherParamRec FWeatherParam{};
  std::array<TWaveParam, 8> FParam{};
  TArrSound FSoundEffect{};
  std::string FObjData;
  std::string FTitle;
  std::string FDescription;
  std::string FSoundFile;
  std::string FExtraInfo;
  bool FIdentified = false;
};
