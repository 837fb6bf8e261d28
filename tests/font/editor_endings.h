#pragma once
// Test support for the ways an editor's run can end from outside, and for fonts of other
// formats: a console whose keys end with a chosen exception instead of running out, a machine
// with it, and a font import that knows a few named files.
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

// Converts the files it was given; asked about any other, it says it does not know the format.
class FakeImport : public pc::FontImport {
 public:
  std::optional<std::string> convert(pc::FileSystem&, const std::string& name,
                                     std::string_view layout) override {
    asked.push_back({name, std::string(layout)});
    const auto it = fonts.find(name);
    if (it == fonts.end()) return std::nullopt;
    return it->second;
  }
  std::map<std::string, std::string> fonts;                // name -> the converted file's bytes
  std::vector<std::pair<std::string, std::string>> asked;  // name and layout of each call
};

}  // namespace editor_endings
