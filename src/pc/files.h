#pragma once
// Disk files the way the editors use them: file numbers 1 and 2, a byte 26 at the close of
// a written file, byte read, end test and item read.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "pc/byte_source.h"

namespace pc {

// A file an editor reads: a byte source that is also read a byte at a time (byte read, item
// read). Throws pc::Error on a device failure, where other sources give error().
class InputFile : public ByteSource {
 public:
  // The next byte, or nothing at the physical end.
  virtual std::optional<std::uint8_t> next() = 0;
  // By next(), for a file that is no faster read in pieces.
  std::size_t read(std::uint8_t* into, std::size_t size) override;
};

// Written beside its target; the target is replaced only by commit(), so a failed save
// leaves the earlier file whole. Destroyed without commit, it leaves nothing behind.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual void write(std::string_view bytes) = 0;
  virtual void commit() = 0;
};

// Host file names as typed, relative to the working directory. Errors as DOS numbers:
// missing 53, a name the host refuses 64, read-only 70, disk full 61, I/O 57, other 72.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual std::unique_ptr<InputFile> openRead(const std::string& name) = 0;
  virtual std::unique_ptr<OutputFile> openWrite(const std::string& name) = 0;
  // Writes `bytes` to a new rescue file named after `stem` (e.g. "glyphcraft-rescue-normal.fnt")
  // and gives the name it was written under; throws pc::Error when it cannot be written.
  virtual std::string writeRescue(const std::string& stem, std::string_view bytes) = 0;
  // The name of a rescue file left for `stem`, if there is one.
  virtual std::optional<std::string> findRescue(const std::string& stem) = 0;
};

class Files {
 public:
  static constexpr std::uint8_t kEndOfFile = 26;
  static constexpr int kMaxNumber = 2;

  explicit Files(FileSystem& fs) : fs_(fs) {}

  // Blanks before and after `name` are not part of it.
  void openForWriting(int number, const std::string& name);
  void openForReading(int number, const std::string& name);
  // Written file: appends the byte 26 and puts the file in place. Read file: releases it.
  void close(int number);
  // A written file whose bytes already end with their own end mark (a font file, whole from its
  // codec): puts it in place as it stands.
  void closeEnded(int number);
  // Drops every open file; written files are discarded, so no partial file is left.
  void abandonAll();
  bool isOpen(int number) const;
  FileSystem& fileSystem() { return fs_; }

  // Output items, exactly as given.
  void write(int number, std::string_view bytes);
  // Byte read: 26 at the physical end, and 26 ever after once a 26 was given.
  std::uint8_t byteRead(int number);
  // End test: no more bytes, or the next byte is 26.
  bool endTest(int number);
  // The next byte as it stands, 26 included; nothing at the physical end.
  std::optional<std::uint8_t> rawByte(int number);
  // A read file's whole length, where its file system knows it.
  std::optional<std::uint64_t> size(int number) const;
  // Item read of a number (error 62 on an ended file).
  int readNumberItem(int number);

 private:
  struct Slot {
    std::unique_ptr<InputFile> in;
    std::unique_ptr<OutputFile> out;
    std::optional<std::uint8_t> peeked;
    bool peek_valid = false;
    bool ended = false;
  };
  Slot& slot(int number);
  const Slot& slot(int number) const;
  std::optional<std::uint8_t> peek(Slot& s);
  std::optional<std::uint8_t> take(Slot& s);
  void finish(int number, bool add_end_mark);

  FileSystem& fs_;
  std::array<Slot, kMaxNumber> slots_;
};

}  // namespace pc
