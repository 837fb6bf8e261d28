#pragma once
// Test support for the ways an editor's run can end from outside, and for fonts of other
// formats: a console whose keys end with a chosen exception instead of running out, a machine
// with it, and a font import that knows a few files.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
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
// `signature` (every file by default), and of the others it knows nothing. A file it reads
// and does not know is the editor's own, with `why`; one in `refused` is refused with it.
class FakeImport : public pc::FontImport {
 public:
  bool mayRead(std::string_view head) const override {
    return head.substr(0, signature.size()) == signature;
  }
  pc::ImportResult import(pc::InputFile& file, const pc::FontLayout& layout,
                          pc::Console&) override {
    std::string bytes;
    while (const auto b = file.next()) bytes.push_back(static_cast<char>(*b));
    asked.push_back({bytes, layout});
    pc::ImportResult r;
    const auto it = fonts.find(bytes);
    if (it != fonts.end()) {
      r.kind = pc::ImportResult::Kind::kImported;
      r.font = it->second;
    } else {
      r.why = why;
      if (refused.count(bytes) != 0) r.kind = pc::ImportResult::Kind::kRefused;
    }
    return r;
  }
  std::string signature;
  std::map<std::string, pc::ImportedFont> fonts;  // a file's bytes -> its characters
  std::set<std::string> refused;
  std::string why;
  std::vector<std::pair<std::string, pc::FontLayout>> asked;  // the file and layout of each call
};

}  // namespace editor_endings
