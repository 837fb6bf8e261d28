/*
 * Recognises, unpacks and packs gzip streams held in memory. Unpacking goes chunk by chunk, so
 * that the size limit and the stop request are tested while the output grows; packing is done in
 * one call. Once zlib has started, its state must be released by hand before leaving.
 */
#include "formats/gzip.h"

#include <zlib.h>

#include <algorithm>

#include "formats/format_error.h"

namespace formats {

bool isGzip(std::string_view bytes) {
  return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1F &&
         static_cast<unsigned char>(bytes[1]) == 0x8B;
}

std::string gunzip(std::string_view bytes, std::size_t limit, bool prefix_only, StopCheck* check) {
  Pace pace(check);
  z_stream z{};
  // 15 + 16: a gzip wrapper, the largest window.
  if (inflateInit2(&z, 15 + 16) != Z_OK) throw FormatError("zlib cannot start");
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  std::string out;
  char chunk[16384];
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    // The output space is fresh each round, so Z_BUF_ERROR means the input ran out before the
    // stream's end; empty input ends here too.
    status = inflate(&z, Z_NO_FLUSH);
    try {
      pace.advance(sizeof chunk - z.avail_out);
    } catch (const Stopped&) {
      inflateEnd(&z);
      throw;
    }
    if (status != Z_OK && status != Z_STREAM_END) {
      inflateEnd(&z);
      throw FormatError(status == Z_BUF_ERROR ? "the gzip stream ends early"
                                              : "the gzip stream is damaged");
    }
    const std::size_t got = sizeof chunk - z.avail_out;
    if (out.size() + got > limit) {
      // What is already in out never passes limit, so the subtraction cannot wrap: with a limit of
      // 20,000, a second full chunk would make 32,768 and 3,616 of its bytes are kept.
      out.append(chunk, limit - out.size());
      inflateEnd(&z);
      if (prefix_only) return out;
      throw FormatError("the gzip stream unpacks to more than a font could hold");
    }
    out.append(chunk, got);
  }
  inflateEnd(&z);
  return out;
}

std::string gzip(std::string_view bytes) {
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw FormatError("zlib cannot start");
  }
  // deflateBound needs the initialised stream and allows for the worst case, so one deflate call
  // with Z_FINISH is enough.
  std::string out(deflateBound(&z, static_cast<uLong>(bytes.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&z, Z_FINISH);
  deflateEnd(&z);
  if (status != Z_STREAM_END) throw FormatError("zlib cannot compress");
  out.resize(z.total_out);
  return out;
}

}  // namespace formats
