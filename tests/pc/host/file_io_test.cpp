/*
 * Tries the path queries, the piecewise reader and the full writer on real files, links, a fifo
 * and devices, with each test's own files in a temporary directory. Failures are expected as errno
 * values handed back to the caller, from ReadFile through error() and from writeAll as its result,
 * with 0 for success.
 */
#include "pc/host/file_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "host_test_dir.h"

namespace {

TEST(FileIo, PathsAreToldApartAfterTheirLinks) {
  TempDir dir;
  std::ofstream(dir.path("file")) << "x";
  ASSERT_EQ(::mkfifo(dir.path("fifo").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("file", dir.path("link").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", dir.path("dangling").c_str()), 0);
  struct Case {
    const char* name;
    pc::PathKind kind;
    bool exists;
  };
  // The dangling link is the telling case: its kind is missing because the link is followed, yet
  // it exists because the name itself is taken.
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
  // 10000 bytes read 999 at a time leave a remainder of 10, so the last piece cannot fill the
  // buffer.
  for (int i = 0; i < 10000; ++i) text += static_cast<char>('a' + i % 26);
  std::ofstream(dir.path("file"), std::ios::binary) << text;
  pc::ReadFile file(dir.path("file"));
  ASSERT_EQ(file.error(), 0);
  EXPECT_TRUE(file.regular());
  std::string got;
  std::uint8_t piece[999];
  for (std::size_t n; (n = file.read(piece, sizeof piece)) > 0;) {
    got.append(reinterpret_cast<const char*>(piece), n);
  }
  // The loop ends at the first zero count; the error number shows that this was the end of the
  // file and not a failed read.
  EXPECT_EQ(file.error(), 0);
  EXPECT_EQ(got, text);
}

TEST(FileIo, WhatCannotBeReadSaysWhy) {
  TempDir dir;
  EXPECT_EQ(pc::ReadFile(dir.path("missing")).error(), ENOENT);
  EXPECT_EQ(pc::ReadFile(dir.path(".")).error(), EISDIR);
  pc::ReadFile device("/dev/null");
  EXPECT_EQ(device.error(), 0);
  EXPECT_FALSE(device.regular());
  std::uint8_t byte;
  EXPECT_EQ(device.read(&byte, 1), 0u);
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
  // Writing to a descriptor opened for reading fails with EBADF, a failure that needs no full
  // disk.
  const int read_only = ::open(dir.path("out").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(read_only, 0);
  EXPECT_EQ(pc::writeAll(read_only, "x"), EBADF);
  ::close(read_only);
}

}  // namespace
