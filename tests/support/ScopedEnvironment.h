#pragma once
// An environment variable set (or, for nullptr, unset) for the life of the object.
#include <cstdlib>
#include <optional>
#include <string>

class TScopedEnvironment {
public:
  TScopedEnvironment(const char* name, const char* value) : FName(name) {
    if (const char* old = std::getenv(name)) FOld = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~TScopedEnvironment() {
    if (FOld)
      setenv(FName, FOld->c_str(), 1);
    else
      unsetenv(FName);
  }
  TScopedEnvironment(const TScopedEnvironment&) = delete;
  TScopedEnvironment& operator=(const TScopedEnvironment&) = delete;

private:
  const char* FName;
  std::optional<std::string> FOld;
};
