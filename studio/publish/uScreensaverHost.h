#pragma once
// The desktop's screensaver host: XScreenSaver, present when "xscreensaver" is on PATH. It runs
// the programs of a per-user list (the "programs:" resource of ~/.xscreensaver) through
// /bin/sh, in a window that XSCREENSAVER_WINDOW names, and rereads the file when it changes.
// Installing a built screensaver makes it the one program the host runs.
#include <string>

// The file Name in the folders of PathList (":"-separated) that is an executable regular
// file; empty when there is none.
std::string FindProgramOnPath(const std::string& name, const std::string& pathList);
bool ScreensaverHostPresent();   // on the PATH of this process
std::string HostSettingsFile();  // $HOME/.xscreensaver

// A path the host's list can carry: absolute, without control characters or "\" (which the
// list's own escapes would change).
bool IsInstallablePath(const std::string& path);
// S as one /bin/sh word in single quotes; a quote inside becomes '"'"', so no backslash is
// needed.
std::string ShellQuote(const std::string& s);

// Settings text with the entry for Path (its file name without extension in double quotes,
// the quoted path, "/S") first in "programs:", in place of every line holding one entry that
// starts the same file (its program word read as /bin/sh reads it, whatever its arguments),
// "mode:" set to one and "selected:" to the entry's index, 0. Every other line stays as it
// was, byte for byte; a missing resource is added at the end.
std::string WithHostEntry(const std::string& settings, const std::string& path);

// Writes WithHostEntry into SettingsFile (made when missing) through a new file renamed over
// it, keeping its permissions. Raises an Exception with the system's message on failure; the
// old file is then unchanged.
void InstallIntoHost(const std::string& settingsFile, const std::string& path);
