#pragma once
// The addresses that the help and link commands open. The web site is only an http or https
// URL with a host, so that a variable naming a program, a local file or a script opens
// nothing; the help page may also be a local document.
#include <string>

// Value when it is such a URL, else empty.
std::string WebAddress(const std::string& value);
// Opens Value through the modal seam when it is such a URL; anything else opens nothing.
void OpenWebAddress(const std::string& value);
// Value when it names a web address as above, or an existing file or folder by its path or
// as a file: URL; else empty.
std::string HelpDocument(const std::string& value);
// The environment variable's value, empty when unset.
std::string EnvironmentText(const char* name);
