#pragma once
// gzip streams through zlib: console fonts are shipped compressed.
#include <cstddef>
#include <string>
#include <string_view>

#include "formats/input.h"

namespace formats {

bool isGzip(std::string_view bytes);
// The uncompressed bytes, at most `limit` of them: more is a FormatError unless `prefix_only`,
// which gives just the first `limit` bytes (enough to look at a signature). Throws FormatError
// for a damaged stream; Stopped when `check` asks.
std::string gunzip(std::string_view bytes, std::size_t limit, bool prefix_only = false,
                   StopCheck* check = nullptr);
std::string gzip(std::string_view bytes);

}  // namespace formats
