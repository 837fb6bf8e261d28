#pragma once
// The end mark of the editors' font files, read by one rule in every loader.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pc/files.h"

namespace font {

// A written file's end, as the PC marks it.
inline constexpr std::uint8_t kEndMark = pc::Files::kEndOfFile;

// The data bytes of a whole font file. A byte 26 that ends the file is its end mark, except in
// a file of exactly `full_size` data bytes (layouts of a fixed size; 0 for the others), where
// every byte is data; bytes past the full size are no data either.
inline std::string_view fontFileData(std::string_view file, std::size_t full_size = 0) {
  if (full_size != 0 && file.size() >= full_size) return file.substr(0, full_size);
  if (!file.empty() && static_cast<std::uint8_t>(file.back()) == kEndMark) file.remove_suffix(1);
  return file;
}

}  // namespace font
