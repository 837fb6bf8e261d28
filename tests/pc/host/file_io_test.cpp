/*
 * Checks the low-level reading and writing of files against real files, links, pipes and devices
 * in a fresh directory. Readers report trouble through error() as an errno value instead of
 * throwing, and a read of 0 bytes means either the end or a failure, so the tests look at both.
 * The same contract is checked for a source that reads from a C++ stream.
 */
#include "pc/host/file_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <streambuf>
#include <string>

#include "host_test_dir.h"

namespace {

TEST(FileIo, PathsAreToldApartAfterTheirLinks) {
  TempDir dir;
  std::ofstream(dir.path("file")) << "x";
  ASSERT_EQ(::mkfifo(dir.path("fifo").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("file", dir.path("link").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", dir.path("dangling").c_str()), 0);
  // `kind` is what the name leads to, `exists` whether the name itself is taken. A dangling link
  // tells them apart: it leads to nothing, yet it exists.
  struct Case {
    const char* name;
    pc::PathKind kind;
    bool exists;
  };
  const Case cases[] = {
      {"file", pc::PathKind::kRegular, true},     {"link", pc::PathKind::kRegular, true},
      {".", pc::PathKind::kFolder, true},         {"fifo", pc::PathKind::kFifo, true},
      {"dangling", pc::PathKind::kMissing, true}, {"missing", pc::PathKind::kMissing, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pc::pathKind(dir.path(c.name)), c.kind) << c.name;
    EXPECT_EQ(pc::pathExists(dir.path(c.name)), c.exists) << c.name;
  }
  EXPECT_EQ(pc::pathKind("/dev/null"), pc::PathKind::kDevice);
}

TEST(FileIo, AFileIsReadInPiecesToItsEnd) {
  TempDir dir;
  std::string text;
  for (int i = 0; i < 10000; ++i) text += static_cast<char>('a' + i % 26);
  std::ofstream(dir.path("file"), std::ios::binary) << text;
  pc::ReadFile file(dir.path("file"));
  ASSERT_EQ(file.error(), 0);
  EXPECT_TRUE(file.regular());
  std::string got;
  // 999 does not divide 10000, so the last piece is a short one: ten full pieces make 9990 bytes
  // and the eleventh read gives 10.
  std::uint8_t piece[999];
  for (std::size_t n; (n = file.read(piece, sizeof piece)) > 0;) {
    got.append(reinterpret_cast<const char*>(piece), n);
  }
  EXPECT_EQ(file.error(), 0);
  EXPECT_EQ(got, text);
  EXPECT_EQ(file.size(), text.size());
}

TEST(FileIo, WhatCannotBeReadSaysWhy) {
  TempDir dir;
  EXPECT_EQ(pc::ReadFile(dir.path("missing")).error(), ENOENT);
  // The system lets a folder be opened for reading and fails only at the read, so ReadFile has to
  // find this out by itself before any read.
  EXPECT_EQ(pc::ReadFile(dir.path(".")).error(), EISDIR);
  pc::ReadFile device("/dev/null");
  EXPECT_EQ(device.error(), 0);
  EXPECT_FALSE(device.regular());
  EXPECT_EQ(device.size(), std::nullopt);
  std::uint8_t byte;
  // 0 bytes here is the plain end of the device, not a failure.
  EXPECT_EQ(device.read(&byte, 1), 0u);
  EXPECT_EQ(pc::readFailure(EISDIR), "it is a folder");
  EXPECT_EQ(pc::readFailure(ENOENT), "No such file or directory");
}

// An editor asks only for regular files: a pipe put where a file was must not hold it at the
// open until someone writes to the pipe.
TEST(FileIo, ARegularOnlyOpenDoesNotWaitForAPipe) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.path("fifo").c_str(), 0600), 0);
  pc::ReadFile fifo(dir.path("fifo"), pc::ReadFile::Opening::kRegularOnly);
  // The pipe is no error at this level: the caller has to ask regular() to refuse it.
  EXPECT_EQ(fifo.error(), 0);
  EXPECT_FALSE(fifo.regular());
  EXPECT_EQ(fifo.size(), std::nullopt);
}

// A stream that gives some bytes and then breaks.
class Breaking : public std::streambuf {
 public:
  explicit Breaking(std::string bytes) : bytes_(std::move(bytes)) {
    // The read area points into bytes_, so the string must stay unchanged while the stream is in
    // use.
    setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
  }

 protected:
  // Called only when the read area is used up, so the bytes given come out first.
  int_type underflow() override { throw std::ios_base::failure("broken"); }

 private:
  std::string bytes_;
};

TEST(FileIo, AStreamIsReadToItsEndOrItsFailure) {
  std::istringstream whole("abc");
  pc::StreamSource good(whole);
  std::uint8_t piece[2];
  EXPECT_EQ(good.read(piece, 2), 2u);
  // Three bytes in pieces of two come as 2, then 1, then 0 at the end.
  EXPECT_EQ(good.read(piece, 2), 1u);
  EXPECT_EQ(good.read(piece, 2), 0u);
  EXPECT_EQ(good.error(), 0);

  Breaking breaking("xyz");
  std::istream in(&breaking);
  pc::StreamSource bad(in);
  std::uint8_t more[8];
  // Exactly the three bytes held are asked for, so the failure is not met until the next read.
  EXPECT_EQ(bad.read(more, 3), 3u);  // what came before the failure
  EXPECT_EQ(bad.error(), 0);
  EXPECT_EQ(bad.read(more, sizeof more), 0u);
  EXPECT_NE(bad.error(), 0);
  EXPECT_EQ(bad.read(more, sizeof more), 0u);  // and it stays failed
}

TEST(FileIo, WriteAllWritesEverythingOrGivesTheErrorNumber) {
  TempDir dir;
  const std::string big(1 << 20, 'z');
  const int fd = ::open(dir.path("out").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(pc::writeAll(fd, big), 0);
  ::close(fd);
  std::ifstream in(dir.path("out"), std::ios::binary);
  const std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(back, big);
  const int read_only = ::open(dir.path("out").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(read_only, 0);
  // The descriptor was opened for reading only, so the write fails whatever the file's mode
  // allows.
  EXPECT_EQ(pc::writeAll(read_only, "x"), EBADF);
  ::close(read_only);
}

}  // namespace
