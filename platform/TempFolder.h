#pragma once
// The private per-user folder for temporary files: $XDG_RUNTIME_DIR, else
// ${TMPDIR:-/tmp}/vantaplay-<uid>/. Folders are made with mode 0700 and checked before use (a
// directory, owned by us, not a link); files inside are created without following a link.
#include <memory>
#include <string>

#include "platform/FileStream.h"

// The private folder, ending in "/"; raises an Exception when it cannot be made or is not ours.
std::string PrivateTempFolder();
// Parent + Name + "/", made when missing and checked like the private folder. Name must be a
// plain file name.
std::string MakePrivateFolder(const std::string& parent, const std::string& name);
// Creates FileName empty for writing, replacing what was there: a link of that name is
// removed, never followed. Raises the file error when it cannot.
std::unique_ptr<TFileStream> CreatePrivateFile(const std::string& fileName);
// Deletes the files of Folder (links themselves, not what they point to) and then the folder.
// False when something remains.
bool RemoveFolder(const std::string& folder);

// A new empty file in the private folder, named Prefix + six random characters + Ext and made
// exclusively (never one that exists), removed again with the object. Raises an Exception
// when the folder cannot be used or the file cannot be made.
class TPrivateTempFile {
public:
  TPrivateTempFile(const std::string& prefix, const std::string& ext);
  ~TPrivateTempFile();
  TPrivateTempFile(const TPrivateTempFile&) = delete;
  TPrivateTempFile& operator=(const TPrivateTempFile&) = delete;
  const std::string& Name() const { return FName; }

private:
  std::string FName;
};
