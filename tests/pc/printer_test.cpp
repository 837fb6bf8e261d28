/*
 * Checks the bytes pc::Printer hands to a fake device and the pc::Error numbers it raises from the
 * device's status bits. Text and single bytes take different paths: text gets a line feed after a
 * carriage return, a sent byte does not.
 */
#include "pc/printer.h"

#include <gtest/gtest.h>

#include "fake_pc.h"
#include "pc/error.h"

namespace {

TEST(Printer, TextChannelFollowsEvery13WithA10) {
  fake::PrinterDevice dev;
  pc::Printer p(dev);
  p.text(std::string("A\rB", 3));
  p.endLine();
  EXPECT_EQ(dev.bytes, "A\r\nB\r\n");
}

TEST(Printer, SendByteSendsTheLow8BitsUnchanged) {
  struct Case {
    int value;
    char byte;
  };
  // 269 is 256 + 13, so its low 8 bits are 13 again; the lone 13 must arrive without a 10 behind
  // it.
  for (const Case c : {Case{13, '\r'}, Case{269, '\r'}, Case{0, '\0'}, Case{255, '\xff'}}) {
    fake::PrinterDevice dev;
    pc::Printer p(dev);
    p.sendByte(c.value);
    EXPECT_EQ(dev.bytes, std::string(1, c.byte)) << c.value;
  }
}

TEST(Printer, LongTextLineHasNoInsertedLineEnds) {
  fake::PrinterDevice dev;
  pc::Printer p(dev);
  p.text(std::string(300, 'x'));
  EXPECT_EQ(dev.bytes, std::string(300, 'x'));
}

TEST(Printer, StatusBitsBecomeErrorNumbers) {
  struct Case {
    std::uint8_t status;
    int error;
  };
  // With two bits set, out of paper wins over the I/O error: 27, not 25.
  for (const Case c :
       {Case{pc::PrinterDevice::kOutOfPaper | pc::PrinterDevice::kIoError, 27},
        Case{pc::PrinterDevice::kIoError, 25}, Case{pc::PrinterDevice::kTimeout, 24}}) {
    fake::PrinterDevice dev;
    dev.status_bits = c.status;
    pc::Printer p(dev);
    try {
      p.text("A");
      ADD_FAILURE() << "no error for status " << int(c.status);
    } catch (const pc::Error& e) {
      EXPECT_EQ(e.number(), c.error);
    }
  }
}

}  // namespace
