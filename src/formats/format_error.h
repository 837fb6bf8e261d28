#pragma once
// A font that cannot be read or written in the format asked for, with the reason in words.
#include <stdexcept>
#include <string>

namespace formats {

class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace formats
