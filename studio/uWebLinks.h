#pragma once
// The addresses that the help and link commands open: only an http or https URL with a host,
// so that a variable naming a program, a local file or a script opens nothing.
#include <string>

// Value when it is such a URL, else empty.
std::string WebAddress(const std::string& value);
// Opens Value through the modal seam when it is such a URL; anything else opens nothing.
void OpenWebAddress(const std::string& value);
// The environment variable's value, empty when unset.
std::string EnvironmentText(const char* name);
