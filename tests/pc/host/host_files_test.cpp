#include "pc/host/host_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "host_test_dir.h"
#include "pc/error.h"

namespace pc {
namespace {

class HostFilesTest : public testing::Test {
 protected:
  std::string readAll(const std::string& name) {
    auto in = fs_.openRead(name);
    std::string bytes;
    while (auto b = in->next()) bytes.push_back(static_cast<char>(*b));
    return bytes;
  }

  TempDir dir_;
  HostFileSystem fs_;
};

int errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

TEST_F(HostFilesTest, CommitReplacesTheTargetAndKeepsItsMode) {
  const std::string target = dir_.path("FONT.FNT");
  writeWhole(target, "old contents that are longer");
  ::chmod(target.c_str(), 0640);

  auto out = fs_.openWrite(target);
  out->write("new");
  out->write(std::string(100000, 'x'));  // past the write buffer
  out->write(std::string("\0\x1a", 2));
  EXPECT_EQ(readWhole(target), "old contents that are longer");  // untouched until commit
  out->commit();

  EXPECT_EQ(readWhole(target), "new" + std::string(100000, 'x') + std::string("\0\x1a", 2));
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(dir_.entries(), std::vector<std::string>{"FONT.FNT"});
}

TEST_F(HostFilesTest, NewFileGetsTheUmaskMode) {
  const mode_t old = ::umask(022);
  auto out = fs_.openWrite(dir_.path("NEW.FNT"));
  out->write("A");
  out->commit();
  ::umask(old);
  struct stat st {};
  ASSERT_EQ(::stat(dir_.path("NEW.FNT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(readWhole(dir_.path("NEW.FNT")), "A");
}

TEST_F(HostFilesTest, DiscardedWriteLeavesTheOldFileAndNoTemporary) {
  const std::string target = dir_.path("KEEP.FNT");
  writeWhole(target, "earlier");
  {
    auto out = fs_.openWrite(target);
    out->write(std::string(200000, 'y'));
  }
  EXPECT_EQ(readWhole(target), "earlier");
  EXPECT_EQ(dir_.entries(), std::vector<std::string>{"KEEP.FNT"});

  { auto never = fs_.openWrite(dir_.path("NEVER.FNT")); }
  EXPECT_EQ(dir_.entries(), std::vector<std::string>{"KEEP.FNT"});
}

TEST_F(HostFilesTest, ReadStreamsEveryByteThenEnds) {
  std::string bytes;
  for (int i = 0; i < 20000; ++i) bytes.push_back(static_cast<char>(i * 7));
  writeWhole(dir_.path("IN.FNT"), bytes);
  EXPECT_EQ(readAll(dir_.path("IN.FNT")), bytes);

  writeWhole(dir_.path("EMPTY"), "");
  auto in = fs_.openRead(dir_.path("EMPTY"));
  EXPECT_EQ(in->next(), std::nullopt);
  EXPECT_EQ(in->next(), std::nullopt);
}

TEST_F(HostFilesTest, NamesAreRelativeToTheWorkingDirectory) {
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir_.root());
  auto out = fs_.openWrite("a-long-font-name.font");  // no 8.3 limit, no extension added
  out->write("xyz");
  out->commit();
  const std::string back = readAll("a-long-font-name.font");
  std::filesystem::current_path(cwd);
  EXPECT_EQ(back, "xyz");
  EXPECT_EQ(dir_.entries(), std::vector<std::string>{"a-long-font-name.font"});
}

TEST_F(HostFilesTest, HostErrorsBecomeDosNumbers) {
  std::filesystem::create_directory(dir_.path("folder"));
  writeWhole(dir_.path("plain"), "x");
  const std::string too_long(300, 'n');
  struct Case {
    const char* what;
    std::function<void()> op;
    int expected;
  };
  const Case cases[] = {
      {"missing file", [&] { fs_.openRead(dir_.path("MISSING.FNT")); }, 53},
      {"folder read", [&] { fs_.openRead(dir_.path("folder")); }, 64},
      {"folder written", [&] { fs_.openWrite(dir_.path("folder")); }, 64},
      {"missing folder", [&] { fs_.openWrite(dir_.path("nowhere/F.FNT")); }, 64},
      {"missing folder read", [&] { fs_.openRead(dir_.path("nowhere/F.FNT")); }, 53},
      {"file as folder read", [&] { fs_.openRead(dir_.path("plain/F.FNT")); }, 64},
      {"file as folder write", [&] { fs_.openWrite(dir_.path("plain/F.FNT")); }, 64},
      {"empty name read", [&] { fs_.openRead(""); }, 64},
      {"empty name write", [&] { fs_.openWrite(""); }, 64},
      {"name too long read", [&] { fs_.openRead(dir_.path(too_long)); }, 64},
      {"name too long write", [&] { fs_.openWrite(dir_.path(too_long)); }, 64},
      // sysfs takes no new files, not even from root.
      {"protected folder",
       [&] {
         auto out = fs_.openWrite("/sys/glyphcraft.fnt");
         out->write("x");
         out->commit();
       },
       70},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(errorOf(c.op), c.expected);
  }
  EXPECT_EQ(dir_.entries().size(), 2u);  // nothing left behind by the failures
}

TEST_F(HostFilesTest, ReadOnlyFolderIsWriteProtected) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write into a folder without write permission";
  std::filesystem::create_directory(dir_.path("ro"));
  ::chmod(dir_.path("ro").c_str(), 0555);
  EXPECT_EQ(errorOf([&] { fs_.openWrite(dir_.path("ro/F.FNT")); }), 70);
}

}  // namespace
}  // namespace pc
