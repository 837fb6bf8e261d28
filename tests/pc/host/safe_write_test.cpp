#include "pc/host/safe_write.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>

#include "error_of.h"
#include "host_test_dir.h"
#include "pc/error.h"
#include "pc/host/file_io.h"
#include "pc/host/host_files.h"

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

// --- Saves that fail part way, and saves that are killed ---------------------------------

// Old and new contents of a size like a font's, differing in every byte; the new is longer,
// so that a reservation has something to reserve.
std::string contents(std::size_t size, int seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + seed) % 251);
  return bytes;
}
const std::string kOldBytes = contents(3841, 1);
const std::string kNewBytes = contents(4353, 2);

// The ways of the careful writer, by what the target is.
enum class Way {
  kNew,         // no file yet: made and linked into place
  kReplace,     // the user's own file with one link: replaced by rename
  kHardLinked,  // in place: another name shares the file
  kOtherOwner,  // in place: another user's file (root only: written as nobody)
  kOtherGroup,  // in place: the user's file of another group (root only)
  kShutFolder,  // in place: a folder the user may not write (root only: written as nobody)
};

const char* nameOf(Way way) {
  switch (way) {
    case Way::kNew:
      return "new file";
    case Way::kReplace:
      return "replaced by rename";
    case Way::kHardLinked:
      return "hard-linked";
    case Way::kOtherOwner:
      return "another owner";
    case Way::kOtherGroup:
      return "another group";
    case Way::kShutFolder:
      return "folder not writable";
  }
  return "?";
}

bool inPlace(Way way) {
  return way != Way::kNew && way != Way::kReplace;
}

// A target of one way with its folder, and a home and a temporary folder of its own, where a
// copy of the old contents may go.
class Scene {
 public:
  explicit Scene(Way way) : way_(way) {
    for (const char* sub : {"work", "home", "tmp"}) ::mkdir(dir_.path(sub).c_str(), 0777);
    for (const char* sub : {"work", "home", "tmp"}) ::chmod(dir_.path(sub).c_str(), 0777);
    ::chmod(dir_.root().c_str(), 0755);
    if (way == Way::kShutFolder) ::chmod(work().c_str(), 0755);
    target_ = work() + "/font.fnt";
    if (way == Way::kNew) return;
    writeWhole(target_, kOldBytes);
    ::chmod(target_.c_str(), 0666);
    if (way == Way::kHardLinked) ::link(target_.c_str(), (work() + "/other.fnt").c_str());
    if (way == Way::kOtherGroup) ::chown(target_.c_str(), 0, groupOfNobody());
  }
  static bool needsRoot(Way way) {
    return way == Way::kOtherOwner || way == Way::kOtherGroup || way == Way::kShutFolder;
  }
  bool asNobody() const { return way_ == Way::kOtherOwner || way_ == Way::kShutFolder; }

  const std::string& target() const { return target_; }
  std::string work() const { return dir_.path("work"); }
  std::string home() const { return dir_.path("home"); }
  std::string tmp() const { return dir_.path("tmp"); }
  // The entries of the target's folder as they were made.
  std::vector<std::string> original() const {
    if (way_ == Way::kNew) return {};
    if (way_ == Way::kHardLinked) return {"font.fnt", "other.fnt"};
    return {"font.fnt"};
  }
  // Every entry that is not part of the scene, in the three folders, with its folder.
  std::vector<std::string> strays() const {
    std::vector<std::string> found;
    std::vector<std::string> known = original();
    known.emplace_back("font.fnt");
    for (const std::string& folder : {work(), home(), tmp()}) {
      for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        const bool part =
            folder == work() && std::find(known.begin(), known.end(), name) != known.end();
        if (!part) found.push_back(e.path().string());
      }
    }
    return found;
  }

  // Runs `body` in a child process in the scene (as nobody where the way needs it, with the
  // scene's $HOME and $TMPDIR); what it prints, and how it ended.
  struct Ended {
    std::string out;
    int status = 0;
  };
  Ended inChild(const std::function<std::string()>& body) const {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return {"pipe failed", -1};
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(pipe_fds[0]);
      ::setenv("HOME", home().c_str(), 1);
      ::setenv("TMPDIR", tmp().c_str(), 1);
      const passwd* pw = ::getpwnam("nobody");
      if (asNobody() && (pw == nullptr || ::setgroups(0, nullptr) != 0 ||
                         ::setgid(pw->pw_gid) != 0 || ::setuid(pw->pw_uid) != 0)) {
        ::_exit(99);
      }
      std::string out = "exception";
      try {
        out = body();
      } catch (...) {
      }
      if (!out.empty() && ::write(pipe_fds[1], out.data(), out.size()) < 0) ::_exit(98);
      ::_exit(0);
    }
    ::close(pipe_fds[1]);
    Ended ended;
    char buf[512];
    for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) != 0;) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      ended.out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(pipe_fds[0]);
    ::waitpid(pid, &ended.status, 0);
    return ended;
  }

 private:
  static gid_t groupOfNobody() {
    const passwd* pw = ::getpwnam("nobody");
    return pw != nullptr ? pw->pw_gid : 65534;
  }

  TempDir dir_;
  Way way_;
  std::string target_;
};

// What a result says, in one line a test can compare.
std::string describe(const pc::WriteResult& r) {
  std::ostringstream out;
  out << "error " << r.error << (r.put_back ? " put back" : "");
  if (!r.old_copy.empty()) out << " copy " << r.old_copy;
  return out.str();
}

std::vector<Way> waysHere() {
  std::vector<Way> ways;
  for (Way way : {Way::kNew, Way::kReplace, Way::kHardLinked, Way::kOtherOwner, Way::kOtherGroup,
                  Way::kShutFolder}) {
    if (!Scene::needsRoot(way) || ::geteuid() == 0) ways.push_back(way);
  }
  return ways;
}

// A file-size limit stops every write after `limit` bytes, reservations included; SIGXFSZ is
// left as it comes, so the writer must not die of it. Every way ends in EFBIG with the
// original bytes and nothing beside them.
TEST(SafeWriteFailure, AWriteThatStopsAfterNBytesLeavesTheOriginalAndNoStrayFile) {
  const rlim_t limits[] = {0, 1, 1024, kOldBytes.size() - 1, kNewBytes.size() - 1};
  for (Way way : waysHere()) {
    for (const bool unnamed : {true, false}) {
      for (const rlim_t limit : limits) {
        SCOPED_TRACE(std::string(nameOf(way)) + (unnamed ? "" : ", named temporary") + ", limit " +
                     std::to_string(limit));
        const Scene scene(way);
        const Scene::Ended ended = scene.inChild([&] {
          ::signal(SIGXFSZ, SIG_DFL);
          const rlimit lim{limit, limit};
          if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) return std::string("setrlimit failed");
          return describe(pc::writeFileSafely(scene.target(), kNewBytes, [&](pc::WriteStep step) {
            return !unnamed && step == pc::WriteStep::kOpenUnnamed ? EOPNOTSUPP : 0;
          }));
        });
        ASSERT_TRUE(WIFEXITED(ended.status) && WEXITSTATUS(ended.status) == 0)
            << "status " << ended.status;
        EXPECT_EQ(ended.out, "error " + std::to_string(EFBIG));
        if (way == Way::kNew) {
          EXPECT_FALSE(pc::pathExists(scene.target()));
        } else {
          EXPECT_TRUE(readWhole(scene.target()) == kOldBytes) << "the original changed";
        }
        EXPECT_EQ(scene.strays(), std::vector<std::string>{});
      }
    }
  }
}

// Failures an in-place write may meet after its first byte changed (an I/O error, a file
// system that could not reserve), given by the step hook: the old contents are written back
// from the copy; when even that fails, the copy is kept and named, and it is the only stray.
TEST(SafeWriteFailure, AnInPlaceWriteThatFailsAfterTheFileChangedPutsTheOldContentsBack) {
  struct Case {
    const char* what;
    pc::WriteStep step;
    int error;
    bool reserve_unsupported;
    bool put_back_fails;
  };
  const Case cases[] = {
      {"an I/O error after the first piece", pc::WriteStep::kWriteMore, EIO, false, false},
      {"no reservation, the disk full after the first piece", pc::WriteStep::kWriteMore, ENOSPC,
       true, false},
      {"the sync fails", pc::WriteStep::kCut, EIO, false, false},
      {"the reservation is refused", pc::WriteStep::kReserve, ENOSPC, false, false},
      {"putting back fails too", pc::WriteStep::kWriteMore, EIO, false, true},
  };
  for (Way way : waysHere()) {
    if (!inPlace(way)) continue;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(nameOf(way)) + ": " + c.what);
      const Scene scene(way);
      const Scene::Ended ended = scene.inChild([&] {
        return describe(pc::writeFileSafely(scene.target(), kNewBytes, [&](pc::WriteStep step) {
          if (step == c.step) return c.error;
          if (c.reserve_unsupported && step == pc::WriteStep::kReserve) return EOPNOTSUPP;
          if (c.put_back_fails && step == pc::WriteStep::kPutBack) return EIO;
          return 0;
        }));
      });
      ASSERT_TRUE(WIFEXITED(ended.status) && WEXITSTATUS(ended.status) == 0);
      const std::string error = "error " + std::to_string(c.error);
      if (!c.put_back_fails) {
        // A refused reservation changed nothing: there was nothing to put back.
        EXPECT_EQ(ended.out, c.step == pc::WriteStep::kReserve ? error : error + " put back");
        EXPECT_TRUE(readWhole(scene.target()) == kOldBytes) << "the original changed";
        EXPECT_EQ(scene.strays(), std::vector<std::string>{});
        continue;
      }
      const std::vector<std::string> strays = scene.strays();
      ASSERT_EQ(strays.size(), 1u);
      EXPECT_EQ(ended.out, error + " copy " + strays[0]);
      EXPECT_TRUE(readWhole(strays[0]) == kOldBytes) << "the copy is not the old contents";
      // Beside the file where its folder may be written, else at home.
      const std::string folder = way == Way::kShutFolder ? scene.home() : scene.work();
      EXPECT_EQ(strays[0].rfind(folder + "/font.fnt.glyphcraft-old-", 0), 0u) << strays[0];
    }
  }
}

// What a SIGKILL at a step leaves: the target and what is beside it.
enum class Target { kAbsent, kOld, kNew, kAny };
enum class Beside {
  kNothing,
  kHiddenNew,   // a .glyphcraft-XXXXXX holding the whole new contents
  kHiddenPart,  // a .glyphcraft-XXXXXX being written
  kCopyOfOld,   // a font.fnt.glyphcraft-old-XXXXXX holding the whole old contents
};

TEST(SafeWriteKill, AKillAtEachStepLeavesTheOldOrTheNewFileWhole) {
  using S = pc::WriteStep;
  struct Case {
    Way way;
    bool unnamed;  // the file system makes files without a name
    S step;
    Target target;
    Beside beside;
  };
  const Case cases[] = {
      {Way::kNew, true, S::kOpenUnnamed, Target::kAbsent, Beside::kNothing},
      {Way::kNew, true, S::kWriteNew, Target::kAbsent, Beside::kNothing},
      {Way::kNew, true, S::kNameNew, Target::kAbsent, Beside::kNothing},
      {Way::kNew, true, S::kSyncFolder, Target::kNew, Beside::kNothing},
      {Way::kNew, false, S::kOpenNamed, Target::kAbsent, Beside::kNothing},
      {Way::kNew, false, S::kWriteNew, Target::kAbsent, Beside::kHiddenPart},
      {Way::kNew, false, S::kRename, Target::kAbsent, Beside::kHiddenNew},
      {Way::kNew, false, S::kSyncFolder, Target::kNew, Beside::kNothing},
      {Way::kReplace, true, S::kOpenUnnamed, Target::kOld, Beside::kNothing},
      {Way::kReplace, true, S::kWriteNew, Target::kOld, Beside::kNothing},
      {Way::kReplace, true, S::kNameNew, Target::kOld, Beside::kNothing},
      {Way::kReplace, true, S::kRename, Target::kOld, Beside::kHiddenNew},
      {Way::kReplace, true, S::kSyncFolder, Target::kNew, Beside::kNothing},
      {Way::kReplace, false, S::kOpenNamed, Target::kOld, Beside::kNothing},
      {Way::kReplace, false, S::kWriteNew, Target::kOld, Beside::kHiddenPart},
      {Way::kReplace, false, S::kRename, Target::kOld, Beside::kHiddenNew},
      {Way::kReplace, false, S::kSyncFolder, Target::kNew, Beside::kNothing},
      {Way::kHardLinked, true, S::kCopyOld, Target::kOld, Beside::kNothing},
      {Way::kHardLinked, true, S::kReserve, Target::kOld, Beside::kCopyOfOld},
      {Way::kHardLinked, true, S::kWriteFirst, Target::kOld, Beside::kCopyOfOld},
      {Way::kHardLinked, true, S::kWriteMore, Target::kAny, Beside::kCopyOfOld},
      {Way::kHardLinked, true, S::kCut, Target::kNew, Beside::kCopyOfOld},
      {Way::kHardLinked, true, S::kRemoveCopy, Target::kNew, Beside::kCopyOfOld},
      {Way::kHardLinked, false, S::kReserve, Target::kOld, Beside::kCopyOfOld},
      {Way::kHardLinked, false, S::kWriteMore, Target::kAny, Beside::kCopyOfOld},
      {Way::kShutFolder, true, S::kCopyOld, Target::kOld, Beside::kNothing},
      {Way::kShutFolder, true, S::kWriteMore, Target::kAny, Beside::kCopyOfOld},
      {Way::kShutFolder, true, S::kRemoveCopy, Target::kNew, Beside::kCopyOfOld},
  };
  for (const Case& c : cases) {
    if (Scene::needsRoot(c.way) && ::geteuid() != 0) continue;
    SCOPED_TRACE(std::string(nameOf(c.way)) + (c.unnamed ? "" : ", named temporary") +
                 ", killed before step " + std::to_string(static_cast<int>(c.step)));
    const Scene scene(c.way);
    const Scene::Ended ended = scene.inChild([&] {
      return describe(pc::writeFileSafely(scene.target(), kNewBytes, [&](pc::WriteStep step) {
        if (step == c.step) ::kill(::getpid(), SIGKILL);
        return !c.unnamed && step == pc::WriteStep::kOpenUnnamed ? EOPNOTSUPP : 0;
      }));
    });
    ASSERT_TRUE(WIFSIGNALED(ended.status) && WTERMSIG(ended.status) == SIGKILL)
        << "the writer never came to the step: " << ended.out;
    switch (c.target) {
      case Target::kAbsent:
        EXPECT_FALSE(pc::pathExists(scene.target()));
        break;
      case Target::kOld:
        EXPECT_TRUE(readWhole(scene.target()) == kOldBytes) << "not the old contents";
        // The room for the new contents is there before their first byte is written.
        if (c.step == S::kWriteFirst) {
          EXPECT_GE(statOf(scene.target()).st_blocks * 512, static_cast<off_t>(kNewBytes.size()));
        }
        break;
      case Target::kNew:
        EXPECT_TRUE(readWhole(scene.target()) == kNewBytes) << "not the new contents";
        break;
      case Target::kAny:
        EXPECT_TRUE(pc::pathExists(scene.target()));
        break;
    }
    const std::vector<std::string> strays = scene.strays();
    if (c.beside == Beside::kNothing) {
      EXPECT_EQ(strays, std::vector<std::string>{});
      continue;
    }
    ASSERT_EQ(strays.size(), 1u);
    const std::string base = strays[0].substr(strays[0].rfind('/') + 1);
    if (c.beside == Beside::kCopyOfOld) {
      EXPECT_EQ(base.rfind("font.fnt.glyphcraft-old-", 0), 0u) << base;
      EXPECT_TRUE(readWhole(strays[0]) == kOldBytes) << "the copy is not the old contents";
    } else {
      EXPECT_EQ(strays[0].rfind(scene.work() + "/.glyphcraft-", 0), 0u) << strays[0];
      if (c.beside == Beside::kHiddenNew) {
        EXPECT_TRUE(readWhole(strays[0]) == kNewBytes) << "not the whole new contents";
      }
    }
  }
}

// A save through the host's files names the copy on the notes for standard error when the old
// contents could not be written back, and says so when they were.
TEST(SafeWriteFailure, TheFileSystemNotesWhatBecameOfTheOldContents) {
  const Scene scene(Way::kHardLinked);
  const Scene::Ended ended = scene.inChild([&] {
    std::string out;
    for (const bool put_back_fails : {false, true}) {
      pc::HostFileSystem fs([&](pc::WriteStep step) {
        if (step == pc::WriteStep::kWriteMore) return EIO;
        return put_back_fails && step == pc::WriteStep::kPutBack ? EIO : 0;
      });
      auto file = fs.openWrite(scene.target());
      file->write(kNewBytes);
      out += std::to_string(test_support::errorOf([&] { file->commit(); })) + ": ";
      for (const std::string& note : fs.saveNotes()) out += note + "\n";
    }
    return out;
  });
  const std::vector<std::string> strays = scene.strays();
  ASSERT_EQ(strays.size(), 1u);
  EXPECT_EQ(ended.out, "57: saving " + scene.target() +
                           " failed after the file had begun to change; its old contents were "
                           "written back\n57: saving " +
                           scene.target() +
                           " failed and its old contents could not be written back: they are "
                           "in " +
                           strays[0] + "\n");
}

}  // namespace
