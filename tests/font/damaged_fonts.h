#pragma once
// Files that begin like foreign fonts and are none, on the host's disk in a folder of the
// test's own, for an editor's Load Font From Disk with the real import: each must leave the
// font in memory as it was and say why on row 25.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fake_pc.h"
#include "formats/foreign_fonts.h"
#include "pc/host/host_files.h"

namespace damaged {

struct File {
  std::string name;
  std::string said;  // the reason on row 25, after "NAME: "
};

// A BDF of one 8x2 glyph; `chars` is what its CHARS line says.
inline std::string bdf(int chars) {
  return "STARTFONT 2.1\nFONT t\nSIZE 8 75 75\nFONTBOUNDINGBOX 8 8 0 0\nCHARS " +
         std::to_string(chars) +
         "\nSTARTCHAR A\nENCODING 65\nBBX 8 2 0 0\nBITMAP\nFF\n81\nENDCHAR\nENDFONT\n";
}

// A PSF2 header for two 8x8 glyphs, and `glyph_bytes` bytes of glyphs after it (16 in full).
inline std::string psf2(std::size_t glyph_bytes) {
  const std::array<std::uint32_t, 8> header = {0x864ab572, 0, 32, 0, 2, 8, 8, 8};
  std::string s;
  for (const std::uint32_t v : header) {
    for (int b = 0; b < 4; ++b) s.push_back(static_cast<char>((v >> (8 * b)) & 0xFF));
  }
  return s + std::string(glyph_bytes, '\x18');
}

// `head` and then `zeros` zero bytes as a gzip stream, compressed at `level` as they are made:
// at level 9 a small file that unpacks to far more than any font, at level 0 one that holds
// `head` as it is.
inline std::string gzipOf(const std::string& head, std::size_t zeros, int level) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) std::abort();
  static const std::array<char, 1 << 16> kZeros{};
  std::array<char, 1 << 16> chunk{};
  std::string out;
  auto pump = [&](const char* in, std::size_t n, int flush) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
    z.avail_in = static_cast<uInt>(n);
    do {
      z.next_out = reinterpret_cast<Bytef*>(chunk.data());
      z.avail_out = static_cast<uInt>(chunk.size());
      deflate(&z, flush);
      out.append(chunk.data(), chunk.size() - z.avail_out);
    } while (z.avail_out == 0);
  };
  pump(head.data(), head.size(), Z_NO_FLUSH);
  for (std::size_t left = zeros; left > 0;) {
    const std::size_t n = std::min(left, kZeros.size());
    pump(kZeros.data(), n, Z_NO_FLUSH);
    left -= n;
  }
  pump(nullptr, 0, Z_FINISH);
  deflateEnd(&z);
  return out;
}

// A fresh folder, the working directory while it lives (typed file names are relative to it),
// removed with everything in it afterwards.
class WorkingFolder {
 public:
  WorkingFolder() : before_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "gc-load-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
    std::filesystem::current_path(path_);
  }
  ~WorkingFolder() {
    std::error_code ec;
    std::filesystem::current_path(before_, ec);
    std::filesystem::remove_all(path_, ec);
  }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ / name, std::ios::binary) << bytes;
  }
  // `head`, then a hole up to `size` bytes that takes no room on the disk.
  void writeSparse(const std::string& name, const std::string& head, off_t size) const {
    write(name, head);
    const int fd = ::open((path_ / name).c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
  }

 private:
  std::filesystem::path before_;
  std::filesystem::path path_;
};

// The fake PC's screen, keys and printer with the host's disk and the real import.
struct HostPc {
  HostPc() { machine.fonts = &fonts; }
  fake::Pc pc;
  pc::HostFileSystem fs;
  pc::Files files{fs};
  formats::ForeignFonts fonts;
  pc::Machine machine{pc.screen, pc.console, pc.printer, files};
};

// Writes the damaged files into `folder` and gives their names and reasons. None has the
// length of an editor's file.
inline std::vector<File> writeFiles(const WorkingFolder& folder) {
  const std::string sound_bdf = bdf(1);
  const std::string packed = gzipOf(sound_bdf, 0, Z_BEST_COMPRESSION);
  // A printer's define command as it stands inside the stream (ESC "&" 0, code 65 twice,
  // attribute 139, 11 columns), the stream's end cut off.
  const std::string command = "\x1b&\x00AA\x8b" + std::string(11, '\x55');
  const std::string stored = gzipOf(command + command, 0, Z_NO_COMPRESSION);
  const std::vector<std::pair<File, std::string>> files = {
      {{"CUT.BDF", "BDF LINE 10: THE FILE ENDS INSIDE A BITMAP"},
       sound_bdf.substr(0, sound_bdf.find("81"))},
      {{"CHARS.BDF", "BDF LINE 13: CHARS 2 BUT 1 GLYPH"}, bdf(2)},
      {{"SHORT.PSF", "PSF GLYPHS CUT SHORT"}, psf2(12)},
      {{"LONG.PSF", "PSF FILE IS 5 BYTES LONGER THAN ITS HEADER"}, psf2(21)},
      {{"CUT.GZ", "THE GZIP STREAM ENDS EARLY"}, packed.substr(0, packed.size() - 12)},
      {{"FX.GZ", "THE GZIP STREAM ENDS EARLY"}, stored.substr(0, stored.size() - 8 - 17)},
      {{"BROKEN.GZ", "THE GZIP STREAM IS DAMAGED"}, packed.substr(0, 10) + std::string(60, '\xff')},
      {{"BOMB.GZ", "THE GZIP STREAM UNPACKS TO MORE THAN A FONT COULD HOLD"},
       gzipOf("", std::size_t{40} << 20, Z_BEST_COMPRESSION)},
  };
  std::vector<File> out;
  for (const auto& [file, bytes] : files) {
    folder.write(file.name, bytes);
    out.push_back(file);
  }
  // 3 GiB that cost nothing on the disk: one that begins like a font, one of zeros.
  const std::string too_large = "LARGER THAN 32 MIB, MORE THAN ANY FONT";
  folder.writeSparse("HUGE.BDF", "STARTFONT 2.1\n", off_t{3} << 30);
  folder.writeSparse("HUGE.FNT", "", off_t{3} << 30);
  out.push_back({"HUGE.BDF", too_large});
  out.push_back({"HUGE.FNT", too_large});
  return out;
}

// Row 25 begins with the file's name and the reason (what follows it is the refusal's mark).
inline void expectSaid(const fake::Pc& pc, const File& file) {
  const std::string row = pc.row(25);
  EXPECT_EQ(row.rfind(file.name + ": " + file.said, 0), 0U) << row;
}

template <typename Table>
std::vector<typename Table::Record> recordsOf(const Table& table) {
  std::vector<typename Table::Record> records;
  for (int s = 0; s < Table::kSlots; ++s) records.push_back(table.record(s));
  return records;
}

// Loads each of `files` with F3 into `editor`, whose font `table()` holds characters not yet
// saved: each is refused with its reason, and the font, its last slot and its unsaved state
// (which a rescue goes by) stay as they were.
template <typename Editor, typename Table>
void expectEachKeepsTheFont(HostPc& host, Editor& editor, Table&& table,
                            const std::vector<File>& files) {
  const auto before = recordsOf(table());
  const int last_slot = editor.state().last_slot;
  ASSERT_TRUE(editor.fontChanged());
  for (const File& file : files) {
    SCOPED_TRACE(file.name);
    host.pc.key(pc::keys::f(3)).line(file.name);
    ASSERT_TRUE(fake::runUntilKeysRunOut([&] { editor.run(); }));
    expectSaid(host.pc, file);
    EXPECT_TRUE(recordsOf(table()) == before);
    EXPECT_EQ(editor.state().last_slot, last_slot);
    EXPECT_TRUE(editor.fontChanged());
  }
}

}  // namespace damaged
