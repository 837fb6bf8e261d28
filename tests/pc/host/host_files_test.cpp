/*
 * Checks the file system that the editor sees on the host: reading, saving, typed names and rescue
 * files, with failures given as DOS error numbers. A save goes through openWrite, write and
 * commit, and the target changes only at the commit; a writer dropped before that leaves things as
 * they were. Several tests change state that belongs to the whole process, such as the working
 * directory, the umask, HOME or the locale, and put it back before the next test. Where
 * permissions matter and the tests run as root, the work is done in a child process as nobody,
 * because root is not held back by them.
 */
#include "pc/host/host_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <functional>
#include <string>

#include "error_of.h"
#include "host_test_dir.h"
#include "pc/error.h"

namespace pc {
namespace {

class HostFilesTest : public testing::Test {
 protected:
  // Reads through next() alone, one byte a call, until it gives nothing.
  std::string readAll(const std::string& name) {
    auto in = fs_.openRead(name);
    std::string bytes;
    while (auto b = in->next()) bytes.push_back(static_cast<char>(*b));
    return bytes;
  }

  TempDir dir_;
  HostFileSystem fs_;
};

using test_support::errorOf;

TEST_F(HostFilesTest, CommitReplacesTheTargetAndKeepsItsMode) {
  const std::string target = dir_.path("FONT.FNT");
  // The old contents differ in length from the new, and the mode set next, 0640, is not the 0644 a
  // new file gets under the common umask of 022, so a mode that was not carried over shows.
  writeWhole(target, "old contents that are longer");
  ::chmod(target.c_str(), 0640);

  auto out = fs_.openWrite(target);
  out->write("new");
  out->write(std::string(100000, 'x'));  // past the write buffer
  // The length is given because the string would otherwise stop at its leading zero byte. Zero and
  // 26 must pass through as plain data.
  out->write(std::string("\0\x1a", 2));
  // Nothing on the disk until commit, not even a temporary.
  EXPECT_EQ(readWhole(target), "old contents that are longer");
  EXPECT_EQ(dir_.entries(), std::vector<std::string>{"FONT.FNT"});
  out->commit();

  EXPECT_EQ(readWhole(target), "new" + std::string(100000, 'x') + std::string("\0\x1a", 2));
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(dir_.entries(), std::vector<std::string>{"FONT.FNT"});
}

TEST_F(HostFilesTest, NewFileGetsTheUmaskMode) {
  // The umask belongs to the process, so it is put back before any check can leave the test. 0666
  // without the bits of 022 is 0644.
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
    // The block ends without a commit, so the destructor of `out` has to discard what was written.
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
  // Since 7 is odd, i * 7 runs through all 256 byte values, among them 0, 26 and 255, which a
  // reader might take for an end.
  for (int i = 0; i < 20000; ++i) bytes.push_back(static_cast<char>(i * 7));
  writeWhole(dir_.path("IN.FNT"), bytes);
  EXPECT_EQ(readAll(dir_.path("IN.FNT")), bytes);

  writeWhole(dir_.path("EMPTY"), "");
  auto in = fs_.openRead(dir_.path("EMPTY"));
  EXPECT_EQ(in->next(), std::nullopt);
  // Asked again on purpose: the end must hold for later calls too.
  EXPECT_EQ(in->next(), std::nullopt);
}

// The editor reads a signature a byte at a time and hands the file to an import that reads in
// pieces: the bytes already held come first, none twice and none lost.
TEST_F(HostFilesTest, BytesAndPiecesReadOnFromEachOther) {
  std::string bytes;
  // i * 13 alone would repeat every 256 bytes, and a block lost or read twice could pass unseen in
  // the middle. Adding i / 256 shifts each run of 256, so the pattern does not repeat within the
  // 30000 bytes.
  for (int i = 0; i < 30000; ++i) bytes.push_back(static_cast<char>(i * 13 + i / 256));
  writeWhole(dir_.path("IN.FNT"), bytes);
  auto in = fs_.openRead(dir_.path("IN.FNT"));
  std::string got;
  std::uint8_t piece[5000];
  for (int turn = 0;; ++turn) {
    // Even turns take three single bytes before the piece and odd turns take none, so a piece is
    // read both after single bytes and straight after another piece.
    if (turn % 2 == 0) {
      for (int i = 0; i < 3; ++i) {
        if (auto b = in->next()) got.push_back(static_cast<char>(*b));
      }
    }
    const std::size_t n = in->read(piece, sizeof piece);
    if (n == 0) break;
    got.append(reinterpret_cast<const char*>(piece), n);
  }
  EXPECT_EQ(got, bytes);
  EXPECT_EQ(in->next(), std::nullopt);
}

TEST_F(HostFilesTest, NamesAreRelativeToTheWorkingDirectory) {
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir_.root());
  auto out = fs_.openWrite("a-long-font-name.font");  // no 8.3 limit, no extension added
  out->write("xyz");
  out->commit();
  const std::string back = readAll("a-long-font-name.font");
  // Put back before the checks; the directory is also about to be removed, and later tests need a
  // working directory that exists.
  std::filesystem::current_path(cwd);
  EXPECT_EQ(back, "xyz");
  EXPECT_EQ(dir_.entries(), std::vector<std::string>{"a-long-font-name.font"});
}

TEST_F(HostFilesTest, HostErrorsBecomeDosNumbers) {
  std::filesystem::create_directory(dir_.path("folder"));
  writeWhole(dir_.path("plain"), "x");
  // Longer than the 255 bytes that common Linux file systems allow for one name.
  const std::string too_long(300, 'n');
  struct Case {
    const char* what;
    std::function<void()> op;
    int expected;
  };
  // A missing file or folder gives 53 on reading, but a missing folder gives 64 on writing. A
  // plain file used as a folder gives 64 both ways.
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(errorOf(c.op), c.expected);
  }
  // The two are "folder" and "plain", made above.
  EXPECT_EQ(dir_.entries().size(), 2u);  // nothing left behind by the failures
}

// Refused when the save starts, before its questions. Root may write anywhere, so as root the
// save is made by nobody.
TEST_F(HostFilesTest, ReadOnlyFolderIsWriteProtected) {
  ::chmod(dir_.root().c_str(), 0777);
  std::filesystem::create_directory(dir_.path("ro"));
  ::chmod(dir_.path("ro").c_str(), 0555);
  // Only openWrite is called, with no write or commit, so the refusal has to come from the opening
  // itself.
  auto open = [&] { return errorOf([&] { fs_.openWrite(dir_.path("ro/F.FNT")); }); };
  EXPECT_EQ(::geteuid() == 0 ? asNobody(open) : open(), 70);
}

TEST_F(HostFilesTest, OnlyRegularFilesAreReadOrWritten) {
  ASSERT_EQ(::mkfifo(dir_.path("fifo").c_str(), 0600), 0);
  struct Case {
    const char* what;
    std::function<void()> op;
  };
  const Case cases[] = {
      {"pipe nobody writes, read", [&] { fs_.openRead(dir_.path("fifo")); }},
      {"pipe, written", [&] { fs_.openWrite(dir_.path("fifo")); }},
      {"endless device, read", [&] { fs_.openRead("/dev/zero"); }},
      {"device, written", [&] { fs_.openWrite("/dev/null"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A plain open of a pipe waits for its other end, and reading /dev/zero has no end, so the
    // refusal must come without either. The time bound catches a slow refusal.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(errorOf(c.op), 64);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  }
  struct stat st {};
  // lstat does not follow links, so this sees the entry itself: the refused writes must not have
  // put a regular file in place of the pipe.
  ASSERT_EQ(::lstat(dir_.path("fifo").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// As root, the files belong to root and the saving is done by nobody; otherwise the user's own
// files are made read-only.
TEST_F(HostFilesTest, PermissionsDecideBetweenRefusingAndSavingInPlace) {
  const bool root = ::geteuid() == 0;
  ::chmod(dir_.root().c_str(), 0777);
  const std::string locked = dir_.path("locked.fnt");
  writeWhole(locked, "keep me");
  ::chmod(locked.c_str(), 0444);
  // The folder starts out writable so that shared.fnt can be made in it, and is shut only
  // afterwards.
  ASSERT_EQ(::mkdir(dir_.path("shut").c_str(), 0777), 0);
  const std::string shared = dir_.path("shut/shared.fnt");
  writeWhole(shared, "old contents");
  ::chmod(shared.c_str(), 0666);
  ::chmod(dir_.path("shut").c_str(), 0555);

  auto save = [&](const std::string& path, const std::string& bytes) {
    return errorOf([&] {
      // Each save makes its own HostFileSystem, so that opening, writing and committing all happen
      // under the user that runs the body.
      HostFileSystem fs;
      auto out = fs.openWrite(path);
      out->write(bytes);
      out->commit();
    });
  };
  // The body returns its result as a number because only an exit status comes back from the child;
  // a check that failed in there would not be counted here.
  auto as_user = [&](const std::function<int()>& body) { return root ? asNobody(body) : body(); };
  EXPECT_EQ(as_user([&] { return save(locked, "clobbered"); }), 70);
  EXPECT_EQ(readWhole(locked), "keep me");
  // The file may be written but its folder may not, so no temporary can be made beside it and
  // renamed over it. The save has to write into the file itself.
  EXPECT_EQ(as_user([&] { return save(shared, "new"); }), 0);
  EXPECT_EQ(readWhole(shared), "new");
  // A new name needs an entry in the shut folder, so there is no file to fall back on and the save
  // is refused.
  EXPECT_EQ(as_user([&] { return save(dir_.path("shut/other.fnt"), "x"); }), 70);
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(dir_.path("shut"))) {
    left.push_back(e.path().filename().string());
  }
  EXPECT_EQ(left, std::vector<std::string>{"shared.fnt"});
  if (root) {
    struct stat st {};
    ASSERT_EQ(::stat(shared.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);  // written in place: still root's
  }
}

// Sets LC_CTYPE for one test.
class CtypeLocale {
 public:
  // With a null name setlocale only tells the current locale. The answer is copied into a string
  // because a later setlocale call may overwrite it.
  explicit CtypeLocale(const char* name) : old_(std::setlocale(LC_CTYPE, nullptr)) {
    // setlocale gives null for a locale that is not installed and then changes nothing.
    ok_ = std::setlocale(LC_CTYPE, name) != nullptr;
  }
  ~CtypeLocale() { std::setlocale(LC_CTYPE, old_.c_str()); }
  bool ok() const { return ok_; }

 private:
  std::string old_;
  bool ok_ = false;
};

TEST_F(HostFilesTest, TypedNamesAreInTheLocalesEncoding) {
  struct Case {
    const char* locale;
    std::string typed;  // PC characters
    std::string path;   // host bytes; empty: refused with 64
  };
  // The byte 0x82 is é on the PC: two bytes, C3 A9, in UTF-8 and the single byte E9 in the C
  // locale. A character that the locale cannot express is refused instead of replaced.
  const Case cases[] = {
      {"C.UTF-8", "caf\x82.fnt", "caf\xc3\xa9.fnt"},
      {"C.UTF-8", "na\x8bve.fnt", "na\xc3\xafve.fnt"},
      {"C.UTF-8", "\xe0\xe1.fnt", "\xce\xb1\xc3\x9f.fnt"},  // Greek alpha, sharp s
      {"C.UTF-8", "plain name.fnt", "plain name.fnt"},
      {"C.UTF-8", "\x01\x7f", "\xe2\x98\xba\xe2\x8c\x82"},  // the PC's glyphs, not controls
      {"C", "caf\x82.fnt", "caf\xe9.fnt"},                  // as the keyboard read it: Latin-1
      {"C", "\xe0.fnt", ""},                                // no alpha in the C locale
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.path);
    // Lives for one row; its destructor puts the old locale back before the next row sets its own.
    CtypeLocale locale(c.locale);
    // The skip leaves the whole test, not just this row.
    if (!locale.ok()) GTEST_SKIP() << "no locale " << c.locale;
    if (c.path.empty()) {
      EXPECT_EQ(errorOf([&] { hostPathFor(c.typed); }), 64);
    } else {
      EXPECT_EQ(hostPathFor(c.typed), c.path);
    }
  }
  // The file the shell shows as "café.fnt" is the one the editor opens and creates.
  CtypeLocale utf8("C.UTF-8");
  writeWhole(dir_.path("caf\xc3\xa9.fnt"), "shell's");
  // The name on the disk has the bytes C3 A9 while the name asked for has 82, so the file is found
  // only if openRead converts the name.
  EXPECT_EQ(readAll(dir_.path("caf\x82.fnt")), "shell's");
  auto out = fs_.openWrite(dir_.path("na\x8bve.fnt"));
  out->write("editor's");
  out->commit();
  EXPECT_EQ(readWhole(dir_.path("na\xc3\xafve.fnt")), "editor's");
}

TEST_F(HostFilesTest, AFileSaysItsLengthBeforeItIsRead) {
  // A sparse file of 3 GiB costs nothing to make and says its length at once.
  const std::string big = dir_.path("big.fnt");
  writeWhole(big, "STARTFONT 2.1\n");
  // truncate extends the file with a hole and keeps its first bytes. 3 << 30 is 3221225472, too
  // large for a signed 32-bit number, hence the wide types here and below.
  ASSERT_EQ(::truncate(big.c_str(), off_t{3} << 30), 0);
  const auto in = fs_.openRead(big);
  EXPECT_EQ(in->size(), std::uint64_t{3} << 30);
  EXPECT_EQ(in->next(), 'S');
}

TEST_F(HostFilesTest, RescueFilesNeverReplaceAnythingAndTheNewestIsFound) {
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir_.root());
  // A home of the test's own: rescues the user's editors left in the real one must not count.
  const char* real_home = std::getenv("HOME");
  const std::string saved_home = real_home ? real_home : "";
  ASSERT_EQ(::mkdir(dir_.path("home").c_str(), 0700), 0);
  ::setenv("HOME", dir_.path("home").c_str(), 1);
  const std::string stem = "glyphcraft-rescue-normal.fnt";
  writeWhole("elsewhere", "not mine");
  // The link takes the first numbered name. It must not count as a rescue in the search that
  // follows, and writing through it would change "elsewhere".
  ASSERT_EQ(::symlink("elsewhere", "glyphcraft-rescue-normal-1.fnt"), 0);
  EXPECT_EQ(fs_.findRescue(stem), std::nullopt);
  EXPECT_EQ(fs_.writeRescue(stem, "first"), stem);
  // The name comes back without a folder, as the file is in the working directory.
  EXPECT_EQ(fs_.findRescue(stem), stem);
  // The next free name: the link is neither followed nor replaced.
  EXPECT_EQ(fs_.writeRescue(stem, "second"), "glyphcraft-rescue-normal-2.fnt");
  // These names are relative, so everything is read while the working directory is still the
  // test's. The checks wait until the directory and HOME are restored.
  const std::string first = readWhole(stem), second = readWhole("glyphcraft-rescue-normal-2.fnt");
  const std::string untouched = readWhole("elsewhere");
  const auto found = fs_.findRescue(stem);
  std::filesystem::current_path(cwd);
  ::setenv("HOME", saved_home.c_str(), 1);
  EXPECT_EQ(first, "first");
  EXPECT_EQ(second, "second");
  EXPECT_EQ(untouched, "not mine");
  // Both rescues exist by now; the one written later wins over the bare name.
  EXPECT_EQ(found, "glyphcraft-rescue-normal-2.fnt");
}

TEST_F(HostFilesTest, RescueGoesHomeWhenTheWorkingFolderIsShutAndNamesBothWhenBothAre) {
  const bool root = ::geteuid() == 0;
  ::chmod(dir_.root().c_str(), 0777);
  ASSERT_EQ(::mkdir(dir_.path("shut").c_str(), 0555), 0);
  // mkdir's mode has no write bits here, so neither this folder nor "shut" takes a new file,
  // whatever the umask.
  ASSERT_EQ(::mkdir(dir_.path("shut-home").c_str(), 0555), 0);
  ASSERT_EQ(::mkdir(dir_.path("home").c_str(), 0777), 0);
  ::chmod(dir_.path("home").c_str(), 0777);  // whatever the umask
  const std::string home = dir_.path("home");
  // The result tells where it went wrong: 98 for a step of the setup, 1 for the rescue into the
  // home folder, 2 when no error was thrown with both folders shut, 3 when the message lacks one
  // of them, and 0 when all went well.
  auto body = [&] {
    if (::chdir(dir_.path("shut").c_str()) != 0 || ::setenv("HOME", home.c_str(), 1) != 0) {
      return 98;
    }
    HostFileSystem fs;
    const std::string written = fs.writeRescue("glyphcraft-rescue-lq.lq", "font");
    const auto found = fs.findRescue("glyphcraft-rescue-lq.lq");
    // A rescue in the home folder is told with its full path, and the shut working folder is no
    // failure as long as the home folder took the file.
    const bool ok = written == home + "/glyphcraft-rescue-lq.lq" && found == written &&
                    fs.rescueFailure().empty();
    if (!ok) return 1;
    // HOME changes while `fs` lives on, so writeRescue has to look it up at each call and not keep
    // the earlier folder.
    if (::setenv("HOME", dir_.path("shut-home").c_str(), 1) != 0) return 98;
    try {
      fs.writeRescue("glyphcraft-rescue-lq.lq", "font");
      return 2;
    } catch (const Error&) {
    }
    const std::string& said = fs.rescueFailure();
    const bool both = said.find(dir_.path("shut")) != std::string::npos &&
                      said.find(dir_.path("shut-home")) != std::string::npos;
    return both ? 0 : 3;
  };
  if (root) {
    // The child's working directory and HOME end with it, so nothing has to be put back here,
    // unlike in the other branch.
    EXPECT_EQ(asNobody(body), 0);
  } else {
    const auto cwd = std::filesystem::current_path();
    const char* old_home = std::getenv("HOME");
    const std::string saved_home = old_home ? old_home : "";
    EXPECT_EQ(body(), 0);
    std::filesystem::current_path(cwd);
    ::setenv("HOME", saved_home.c_str(), 1);
  }
  // The second, failed rescue must not have touched the file from the first.
  EXPECT_EQ(readWhole(dir_.path("home/glyphcraft-rescue-lq.lq")), "font");
}

}  // namespace
}  // namespace pc
