/*
 * Reads a whole source into memory, up to the largest size allowed for a font file. A size known
 * in advance is checked before anything is read, and the running total is checked again with each
 * chunk.
 */
#include "formats/input.h"

#include <array>

#include "formats/format_error.h"

namespace formats {

std::string readBounded(ByteSource& source, StopCheck* check) {
  static const std::string kTooLarge = pc::largerThanAnyFont();
  const std::optional<std::uint64_t> size = source.size();
  if (size && *size > kLargestFontFile) throw FormatError(kTooLarge);
  std::string bytes;
  if (size) bytes.reserve(static_cast<std::size_t>(*size));
  Pace pace(check);
  std::array<std::uint8_t, kStopCheckBytes> chunk{};
  for (;;) {
    const std::size_t got = source.read(chunk.data(), chunk.size());
    if (got == 0) {
      // A read of nothing means either the end or a failure; only the source's error tells them
      // apart, so a file cut short by a failure is not returned as complete.
      if (const int e = source.error(); e != 0) {
        throw FormatError("cannot read it: " + pc::readFailure(e));
      }
      return bytes;
    }
    // Checked before appending, so the limit holds even where the source gave no size or yields
    // more than it said.
    if (bytes.size() + got > kLargestFontFile) throw FormatError(kTooLarge);
    bytes.append(reinterpret_cast<const char*>(chunk.data()), got);
    pace.advance(got);
  }
}

}  // namespace formats
