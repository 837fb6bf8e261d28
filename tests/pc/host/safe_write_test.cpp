/*
 * Checks pc::writeFileSafely against real files in a temporary folder: the bytes, mode, owner,
 * links and folder listing after a write, and the error that comes back when a write is refused.
 * Each test builds its own TempDir, prepares the target with plain system calls, writes through
 * the function and looks at the outcome with readWhole or statOf. The last test runs only as root,
 * because it makes files owned by root and then writes to them as another user.
 */
#include "pc/host/safe_write.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "host_test_dir.h"

namespace {

// Uses lstat, so a symlink is described itself and not the file it names; with stat the S_ISLNK
// checks below would fail.
struct stat statOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

TEST(SafeWrite, NewAndReplacedFilesLeaveNoTemporaryAndKeepTheMode) {
  TempDir dir;
  const std::string target = dir.path("font.fnt");
  ASSERT_TRUE(pc::writeFileSafely(target, "first").ok());
  ::chmod(target.c_str(), 0640);
  ASSERT_TRUE(pc::writeFileSafely(target, "second, longer").ok());
  EXPECT_EQ(readWhole(target), "second, longer");
  // The mask drops the file type bits and leaves the permissions that chmod set between the two
  // writes.
  EXPECT_EQ(statOf(target).st_mode & 07777, 0640u);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"font.fnt"});
}

TEST(SafeWrite, LinksAreKept) {
  TempDir dir;
  // A hard link: both names still share one file, which has the new bytes.
  writeWhole(dir.path("a"), "old");
  ASSERT_EQ(::link(dir.path("a").c_str(), dir.path("b").c_str()), 0);
  ASSERT_TRUE(pc::writeFileSafely(dir.path("a"), "new").ok());
  EXPECT_EQ(readWhole(dir.path("b")), "new");
  // Renaming a new file over "a" would leave its link count at 1 and the old bytes in "b".
  EXPECT_EQ(statOf(dir.path("a")).st_nlink, 2u);

  // A symlink stays a symlink; its target gets the bytes.
  writeWhole(dir.path("real"), "old");
  ASSERT_EQ(::symlink("real", dir.path("link").c_str()), 0);
  ASSERT_TRUE(pc::writeFileSafely(dir.path("link"), "via link").ok());
  EXPECT_TRUE(S_ISLNK(statOf(dir.path("link")).st_mode));
  EXPECT_EQ(readWhole(dir.path("real")), "via link");

  // A dangling symlink creates the file it names.
  ASSERT_EQ(::symlink("made", dir.path("dangling").c_str()), 0);
  ASSERT_TRUE(pc::writeFileSafely(dir.path("dangling"), "created").ok());
  EXPECT_TRUE(S_ISLNK(statOf(dir.path("dangling")).st_mode));
  EXPECT_EQ(readWhole(dir.path("made")), "created");
}

TEST(SafeWrite, TargetsThatAreNotRegularFilesAreRefused) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.path("fifo").c_str(), 0600), 0);
  ASSERT_EQ(::mkdir(dir.path("folder").c_str(), 0700), 0);
  // Opening a FIFO for writing normally blocks until a reader comes, so a plain open of the target
  // would hang here.
  for (const char* name : {"fifo", "folder"}) {
    const pc::WriteResult r = pc::writeFileSafely(dir.path(name), "x");
    EXPECT_TRUE(r.not_regular) << name;
    EXPECT_FALSE(r.ok()) << name;
  }
  EXPECT_TRUE(S_ISFIFO(statOf(dir.path("fifo")).st_mode));
  EXPECT_EQ(pc::writeFileSafely(dir.path("missing/x"), "x").error, ENOENT);
}

TEST(SafeWrite, PermissionsDecideBetweenRefusingAndWritingInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to create files of another owner";
  TempDir dir;
  ::chmod(dir.root().c_str(), 0777);
  const std::string locked = dir.path("locked.fnt");  // root's, read-only
  writeWhole(locked, "keep me");
  ::chmod(locked.c_str(), 0444);
  // The folder is open to everyone, so a new file could be renamed over this one; the refusal has
  // to come from the file's own mode, 0444.
  EXPECT_EQ(asNobody([&] { return pc::writeFileSafely(locked, "clobbered").error; }), EACCES);
  EXPECT_EQ(readWhole(locked), "keep me");
  EXPECT_EQ(statOf(locked).st_uid, 0u);

  // A writable file in a folder nobody may not write: written in place, owner kept.
  ASSERT_EQ(::mkdir(dir.path("shut").c_str(), 0755), 0);
  const std::string shared = dir.path("shut/shared.fnt");
  writeWhole(shared, "old contents");
  ::chmod(shared.c_str(), 0666);
  EXPECT_EQ(asNobody([&] { return pc::writeFileSafely(shared, "new").error; }), 0);
  // "new" is shorter than "old contents", so writing in place without cutting the file would leave
  // a visible tail.
  EXPECT_EQ(readWhole(shared), "new");
  EXPECT_EQ(statOf(shared).st_uid, 0u);

  // Nothing may be created there.
  EXPECT_EQ(asNobody([&] { return pc::writeFileSafely(dir.path("shut/new.fnt"), "x").error; }),
            EACCES);
}

}  // namespace
