/*
 * Words a failed read and serves bytes from memory, front to back.
 */
#include "pc/byte_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pc {

std::string readFailure(int error) {
  return error == EISDIR ? std::string("it is a folder") : std::strerror(error);
}

std::size_t SpanSource::read(std::uint8_t* into, std::size_t size) {
  const std::size_t n = std::min(size, bytes_.size());
  // An empty span may hold a null pointer, which memcpy must not get.
  if (n > 0) std::memcpy(into, bytes_.data(), n);
  bytes_ = bytes_.subspan(n);
  return n;
}

}  // namespace pc
