// The screen reaches the terminal before slow work: the first byte of each printing command,
// opening a file and putting a written file in place.
#include <gtest/gtest.h>

#include "fake_pc.h"
#include "pc/error.h"
#include "program/program.h"

namespace {

// Notes how many times the screen had been shown when each byte arrived.
class ShowCountingPrinter : public pc::PrinterDevice {
 public:
  explicit ShowCountingPrinter(const fake::Console& console) : console_(console) {}
  void write(std::string_view bytes, bool) override {
    if (fail) throw pc::Error(pc::ErrorNumber::kPrinterIoError);
    for (std::size_t i = 0; i < bytes.size(); ++i) shows_at_byte.push_back(console_.show_count);
  }
  void finish() override { shows_at_finish.push_back(console_.show_count); }

  std::vector<int> shows_at_byte;
  std::vector<int> shows_at_finish;
  bool fail = false;

 private:
  const fake::Console& console_;
};

TEST(ShowBeforeSlowWork, OnceAtTheFirstByteOfEachCommand) {
  fake::Console console;
  ShowCountingPrinter device(console);
  program::ShowingPrinter printer(device);
  printer.showOn(&console);
  printer.write("ab", true);
  printer.write("c", false);  // the same command: no refresh
  printer.finish();
  EXPECT_EQ(device.shows_at_byte, (std::vector<int>{1, 1, 1}));
  // The end is waited for with the screen as it was last shown (the editor's message).
  EXPECT_EQ(device.shows_at_finish, (std::vector<int>{1}));

  printer.write("d", true);  // the next command
  EXPECT_EQ(device.shows_at_byte.back(), 2);
  printer.finish();
  printer.finish();  // a command that printed nothing shows nothing
  EXPECT_EQ(console.show_count, 2);

  device.fail = true;  // a command stopped by an error: the next one shows again
  EXPECT_THROW(printer.write("x", true), pc::Error);
  device.fail = false;
  printer.write("y", true);
  EXPECT_EQ(device.shows_at_byte.back(), 4);
}

TEST(ShowBeforeSlowWork, BeforeOpeningAndBeforeCommitting) {
  fake::Console console;
  fake::FileSystem disk;
  program::ShowingFileSystem fs(disk);
  fs.showOn(&console);
  auto out = fs.openWrite("FONT.FNT");
  EXPECT_EQ(console.show_count, 1);
  out->write("bytes");
  EXPECT_EQ(console.show_count, 1);
  out->commit();
  EXPECT_EQ(console.show_count, 2);
  EXPECT_EQ(disk.files["FONT.FNT"], "bytes");
  fs.openRead("FONT.FNT");
  EXPECT_EQ(console.show_count, 3);
  // Rescue files are written when the terminal may be gone: nothing is shown.
  fs.writeRescue("rescue.fnt", "x");
  EXPECT_EQ(console.show_count, 3);
}

}  // namespace
