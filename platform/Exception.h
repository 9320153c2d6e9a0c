#pragma once
// The one exception type of the engine: a message for the user, as the class library's
// exceptions carried. Edges (load routines, slots, the player's handlers) turn it into results.
#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};
