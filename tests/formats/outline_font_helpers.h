#pragma once
// What the outline font tests share: FreeType over a font in memory, the ink of a glyph, and
// programs run as children within a time bound.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace outline_tests {

// Pixels as (x right, y up) from the glyph's origin on its baseline, or from a picture's corner.
using Ink = std::set<std::pair<int, int>>;

class FreeTypeFace {
 public:
  explicit FreeTypeFace(const std::string& bytes) : bytes_(bytes) {
    if (FT_Init_FreeType(&lib_) != 0) throw std::runtime_error("FreeType did not start");
    if (FT_New_Memory_Face(lib_, reinterpret_cast<const FT_Byte*>(bytes_.data()),
                           static_cast<FT_Long>(bytes_.size()), 0, &face_) != 0) {
      FT_Done_FreeType(lib_);
      throw std::runtime_error("FreeType cannot read the font");
    }
  }
  ~FreeTypeFace() {
    FT_Done_Face(face_);
    FT_Done_FreeType(lib_);
  }
  FreeTypeFace(const FreeTypeFace&) = delete;
  FreeTypeFace& operator=(const FreeTypeFace&) = delete;
  FT_Face face() const { return face_; }

  // The glyph of `c` at `ppem`, filled in one bit a pixel by the outline as it stands (no
  // hinting); nullopt when the font has no glyph for it. `advance` gets its width in pixels.
  std::optional<Ink> ink(char32_t c, int ppem, int* advance = nullptr) const {
    const FT_UInt index = FT_Get_Char_Index(face_, c);
    if (index == 0) return std::nullopt;
    return inkOfIndex(index, ppem, advance);
  }
  Ink inkOfIndex(FT_UInt index, int ppem, int* advance = nullptr) const {
    if (FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(ppem)) != 0 ||
        FT_Load_Glyph(face_, index, FT_LOAD_NO_HINTING | FT_LOAD_TARGET_MONO) != 0 ||
        FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_MONO) != 0) {
      throw std::runtime_error("FreeType cannot draw glyph " + std::to_string(index));
    }
    const FT_GlyphSlot slot = face_->glyph;
    if (advance) *advance = static_cast<int>(slot->advance.x >> 6);
    Ink out;
    const FT_Bitmap& b = slot->bitmap;
    for (unsigned y = 0; y < b.rows; ++y) {
      const unsigned char* row = b.buffer + static_cast<std::ptrdiff_t>(y) * b.pitch;
      for (unsigned x = 0; x < b.width; ++x) {
        if (row[x / 8] & (0x80 >> (x % 8))) {
          out.emplace(slot->bitmap_left + static_cast<int>(x),
                      slot->bitmap_top - 1 - static_cast<int>(y));
        }
      }
    }
    return out;
  }

 private:
  std::string bytes_;
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
};

inline std::optional<std::filesystem::path> tool(std::string_view name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::filesystem::path p = std::filesystem::path(dir) / name;
    if (::access(p.c_str(), X_OK) == 0) return p;
  }
  return std::nullopt;
}

// Runs the program in a process group of its own, with its output in `log` and HOME and the
// XDG folders in `home`; its exit status, or -1 when it did not end within `seconds` (its
// group is then killed). Whatever of the group is left once it ends is killed too.
inline int run(const std::filesystem::path& program, const std::vector<std::string>& args,
               const std::string& log, const std::string& home, int seconds = 60) {
  std::vector<std::string> words = {program.string()};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
    }
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    ::setenv("XDG_CACHE_HOME", home.c_str(), 1);
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  if (pid < 0) return -1;
  ::setpgid(pid, pid);  // as the child does, so that the group is there before either goes on
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  bool timed_out = false;
  // Seen ended but not yet reaped, so that the group's id is still this program's.
  siginfo_t info{};
  while (true) {
    info.si_pid = 0;
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) break;
    if (info.si_pid == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      timed_out = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(-pid, SIGKILL);  // on time out, and helpers the program started and left behind
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (timed_out) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace outline_tests
