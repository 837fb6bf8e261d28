// Any bytes as each editor's own font file: decoding stays within the editor's table, and
// every character decoded comes back the same through an import's glyph record.
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "lq/font_codec.h"
#include "normal/font_codec.h"
#include "sideways/font_codec.h"
#include "twopass/font_codec.h"

namespace {

// Codec supplies the record conversions, and most is the number of characters the table may hold.
// The characters go through records singly and then as one list, which must come back complete and
// in order.
template <typename Codec, typename Decoded>
void checkCommands(const Decoded& d, std::size_t most) {
  fuzz::check(d.characters.size() <= most);
  std::vector<pc::GlyphRecord> records;
  for (const auto& c : d.characters) {
    fuzz::check(Codec::fromRecord(Codec::toRecord(c)) == c);
    records.push_back(Codec::toRecord(c));
  }
  fuzz::check(Codec::fromRecords(records).characters == d.characters);
}

// A namespace cannot be a template argument, so this struct carries the codec's functions into
// checkCommands. Lq below does the same for its codec.
struct Normal {
  static auto toRecord(const normal::codec::Character& c) { return normal::codec::toRecord(c); }
  static auto fromRecord(const pc::GlyphRecord& r) { return normal::codec::fromRecord(r); }
  static auto fromRecords(const std::vector<pc::GlyphRecord>& r) {
    return normal::codec::fromRecords(r);
  }
};

struct Lq {
  static auto toRecord(const lq::codec::Character& c) { return lq::codec::toRecord(c); }
  static auto fromRecord(const pc::GlyphRecord& r) { return lq::codec::fromRecord(r); }
  static auto fromRecords(const std::vector<pc::GlyphRecord>& r) {
    return lq::codec::fromRecords(r);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte is read below, so an input without one ends here; a single byte gives an empty
  // file.
  if (size == 0) return 0;
  // The first byte picks the editor (and the sideways type, and whether the file is whole).
  const std::uint8_t pick = data[0];
  const std::string_view file(reinterpret_cast<const char*>(data) + 1, size - 1);
  const bool whole = (pick & 1) != 0;
  // Bit 0 is whole, bits 1 and 2 are the editor, and the bits from 3 up give the sideways width.
  // For example 0x26 gives whole false, 19 % 4 = 3 for sideways and 11 + 4 % 7 = 15 columns.
  switch ((pick >> 1) % 4) {
    case 0: {
      const normal::codec::Decoded d = normal::codec::decode(file, whole);
      checkCommands<Normal>(d, normal::codec::kMaxCharacters);
      for (const auto& c : d.characters) fuzz::check(c.code >= 0 && c.code <= 255);
      break;
    }
    case 1: {
      const lq::codec::Decoded d = lq::codec::decode(file, whole);
      checkCommands<Lq>(d, lq::codec::kMaxCharacters);
      for (const auto& c : d.characters)
        fuzz::check(c.width >= 0 && c.width <= lq::codec::kMaxWidth);
      break;
    }
    case 2: {
      const auto d = std::make_unique<twopass::codec::Decoded>(twopass::codec::decode(file));
      // The decoder may claim neither more bytes than the table holds nor more than the file gave.
      fuzz::check(d->data_bytes <= twopass::codec::kDataBytes && d->data_bytes <= file.size());
      fuzz::check(d->codesReached() >= 0 && d->codesReached() <= twopass::codec::kCodes);
      // Samples every 37th code among those the file reached. Each goes alone into a fresh font
      // and must land at its own index again.
      for (int code = 0; code < d->codesReached(); code += 37) {
        const pc::GlyphRecord r = twopass::codec::toRecord(code, d->font[code]);
        const auto back = std::make_unique<twopass::codec::Decoded>(
            twopass::codec::fromRecords(std::vector<pc::GlyphRecord>{r}));
        fuzz::check(back->font[code] == d->font[code]);
      }
      break;
    }
    default: {
      const int columns = 11 + (pick >> 3) % 7;
      const auto d =
          std::make_unique<sideways::codec::Decoded>(sideways::codec::decode(file, columns));
      fuzz::check(d->data_bytes <= sideways::codec::dataBytes(columns));
      fuzz::check(d->data_bytes <= file.size());
      // Samples the whole table, including codes a short file never reached. Only the first
      // entries, as many as there are columns, are compared.
      for (int code = 0; code < sideways::codec::kCodes; code += 37) {
        const pc::GlyphRecord r = sideways::codec::toRecord(code, d->font[code], columns);
        const auto back = std::make_unique<sideways::codec::Decoded>(
            sideways::codec::fromRecords(std::vector<pc::GlyphRecord>{r}, columns));
        for (int j = 0; j < columns; ++j) fuzz::check(back->font[code][j] == d->font[code][j]);
      }
      break;
    }
  }
  return 0;
}
