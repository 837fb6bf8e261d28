#pragma once
// Test support for the ways an editor's run can end from outside, and for fonts of other
// formats: a console whose keys end with a chosen exception instead of running out, a machine
// with it, and a font import that knows a few files.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fake_pc.h"
#include "pc/error.h"
#include "pc/font_import.h"

namespace editor_endings {

// Delegates to the fake PC's console; once its keys are used up, `end` runs (it throws).
class EndingConsole : public pc::Console {
 public:
  EndingConsole(fake::Console& keys, std::function<void()> end)
      : keys_(keys), end_(std::move(end)) {}
  std::optional<pc::Key> readKey(int timeout_ms) override {
    if (keys_.keys.empty()) end_();
    return keys_.readKey(timeout_ms);
  }
  void checkInterrupt() override {
    ++interrupt_checks;
    if (break_at_check && interrupt_checks == *break_at_check) throw pc::Break();
  }

  int interrupt_checks = 0;
  std::optional<int> break_at_check;  // the check that finds Ctrl-C

 private:
  fake::Console& keys_;
  std::function<void()> end_;
};

// A fake PC whose run ends with `end` when the typed keys are used up.
struct EndingPc {
  explicit EndingPc(std::function<void()> end) : console(pc.console, std::move(end)) {}
  fake::Pc pc;
  EndingConsole console;
  pc::Machine machine{pc.screen, console, pc.printer, pc.files, nullptr};
};

inline void hangUp() {
  throw pc::Hangup(1);
}

// Runs `run`, which must end by a hang-up; the rescue file it names ("" for none).
template <typename Run>
std::string rescuedByHangup(Run&& run) {
  try {
    run();
  } catch (const pc::Hangup& h) {
    return h.rescued();
  }
  ADD_FAILURE() << "the run did not end by the hang-up";
  return {};
}

// Imports the files whose bytes it was given; it may read any file that begins with
// `signature` (every file by default), and of the others it knows nothing.
class FakeImport : public pc::FontImport {
 public:
  bool mayRead(std::string_view head) const override {
    return head.substr(0, signature.size()) == signature;
  }
  std::optional<std::vector<pc::GlyphRecord>> import(std::string_view file,
                                                     const pc::FontLayout& layout) override {
    asked.push_back({std::string(file), layout});
    const auto it = fonts.find(std::string(file));
    if (it == fonts.end()) return std::nullopt;
    return it->second;
  }
  std::string signature;
  std::map<std::string, std::vector<pc::GlyphRecord>> fonts;  // a file's bytes -> its characters
  std::vector<std::pair<std::string, pc::FontLayout>> asked;  // the file and layout of each call
};

}  // namespace editor_endings
