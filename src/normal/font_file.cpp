// F5 Save Font To Disk and F3 Load Font From Disk: the printer-format font file, which is the
// download stream followed by the byte 26.
#include <optional>
#include <string>

#include "normal/commands.h"
#include "pc/error.h"
#include "textio/forms.h"

namespace normal {
namespace {

namespace rec = font::record;

constexpr int kFile = 1;

// A fault in the file, reported with its number after the typed name.
struct ReadError {
  int number;
};

class FontReader {
 public:
  FontReader(NormalEditor& editor, pc::Files& files)
      : table_(editor.font()), state_(editor.state()), files_(files) {}

  // Fills the font from the file's character commands; everything else is passed over.
  void scan() {
    state_.last_slot = -1;
    for (;;) {
      const std::uint8_t b = files_.byteRead(kFile);
      if (b == pc::Files::kEndOfFile) return;
      if (b != 27) continue;
      const std::uint8_t kind = files_.byteRead(kFile);
      if (kind == 38) {
        fxCommand();
      } else if (kind == 61) {
        proprinterCommand();
      } else if (kind == pc::Files::kEndOfFile) {
        return;
      }
    }
  }

 private:
  // Inside a command every byte is data, 26 included; only the file's physical end is not.
  int commandByte() {
    const auto b = files_.rawByte(kFile);
    if (!b) throw ReadError{5};
    return *b;
  }
  void store(int position, int value) {
    table_.at(state_.last_slot, position) = static_cast<std::int16_t>(value);
  }
  int newSlot() {
    ++state_.last_slot;
    store(rec::kEscape, 27);
    store(rec::kAmpersand, 38);
    return state_.last_slot;
  }
  void checkLoadLimit(int slot) const {
    if (slot == state_.load_limit) throw ReadError{4};
  }

  void fxCommand() {
    const int slot = newSlot();
    const int zero = commandByte();
    store(rec::kZero, zero);
    if (zero != 0) throw ReadError{2};
    const int first = commandByte();
    store(rec::kCode, first);
    const int last = commandByte();
    store(rec::kCodeAgain, last);
    if (first != last) throw ReadError{3};
    const int attribute = commandByte();
    store(rec::kAttribute, attribute);
    const int width = font::recordWidth(attribute);
    if (width > rec::kColumns) throw ReadError{1};
    // No columns of the slot's earlier character may reappear beside a narrow one.
    for (int j = width; j < rec::kColumns; ++j) store(rec::kFirstColumn + j, 0);
    for (int j = 0; j < width; ++j) store(rec::kFirstColumn + j, commandByte());
    checkLoadLimit(slot);
  }

  void proprinterCommand() {
    int b = commandByte();
    if (b == 0) {
      if (commandByte() == 0) return;  // the clear setting 27, 61, 0, 0
      throw ReadError{0};
    }
    // The count 15, 0 and the command byte 20 of a define command.
    if (b != 15) throw ReadError{b};
    b = commandByte();
    if (b != 0) throw ReadError{b};
    b = commandByte();
    if (b != 20) throw ReadError{b};
    const int slot = newSlot();
    store(rec::kZero, 0);
    const int code = commandByte();
    store(rec::kCode, code);
    store(rec::kCodeAgain, code);
    int attribute = commandByte();
    // Only the top bit means anything to the Proprinter; a wider FX width could not be sent.
    if (font::recordWidth(attribute) > rec::kColumns) attribute &= rec::kNotShifted;
    store(rec::kAttribute, attribute);
    commandByte();  // the 0 after the attribute
    for (int j = 0; j < rec::kColumns; ++j) store(rec::kFirstColumn + j, commandByte());
    checkLoadLimit(slot);
  }

  font::FontStorage& table_;
  matrix::EditorState& state_;
  pc::Files& files_;
};

}  // namespace

void saveFontToDisk(NormalEditor& editor) {
  if (editor.state().last_slot < 0) {
    editor.clearPromptLine();
    editor.dialog().say("   NO FONT");
    return;
  }
  font::sortFont(editor, editor.font());
  std::string name;
  if (!editor.askOrCancel("FILE NAME FOR SAVE?", name)) return;
  pc::Files& files = editor.machine().files;
  files.openForWriting(kFile, name);
  font::FileDownload out(files, kFile);
  downloadFont(editor, out);
  files.close(kFile);
  editor.clearPromptLine();
}

void loadFontFromDisk(NormalEditor& editor) {
  std::string name;
  if (!editor.askOrCancel("PRINTER FORMAT.....FILE NAME FOR LOAD?", name)) return;
  pc::Files& files = editor.machine().files;
  files.openForReading(kFile, name);
  FontReader reader(editor, files);
  try {
    reader.scan();
  } catch (const ReadError& e) {
    files.close(kFile);
    editor.dialog().say("   FONT FILE READ ERROR " + textio::printForm(e.number));
    return;
  }
  files.close(kFile);
  editor.clearPromptLine();
}

}  // namespace normal
