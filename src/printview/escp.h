#pragma once
// What the two Epson families read alike: line spacing, the head's position, the character
// set switches, the bit image commands and the commands stepped over. The FX and the LQ-1500
// each add their character definitions and their images, and say what differs in units.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "printview/printer.h"

namespace printview {

class EscpPrinter : public Printer {
 protected:
  // ESC 3 and ESC J count in `fine` steps, ESC A in `coarse` ones.
  struct LineUnits {
    std::int64_t fine;
    std::int64_t coarse;
  };
  struct CodeRange {
    int first;
    int last;
  };

  EscpPrinter(ByteSource& source, Family family, DotSink& sink, const ReadOptions& options,
              LineUnits units);

  // The shared commands: a family acts on its own first and hands the rest over to this.
  bool command(std::uint8_t c) override;

  // An 8-dot image in mode 0-6, sent as command c (ESC K, L, Y, Z or ESC *).
  virtual void eightPinImage(std::uint8_t c, std::uint8_t mode) = 0;
  // ESC * in a mode past 6; false when the family has no such mode.
  virtual bool otherImage(std::uint8_t /*mode*/) { return false; }
  // ESC : has copied the printer's own shapes into the download set.
  virtual void forgetDefinitions() = 0;
  // The step of ESC \.
  virtual std::int64_t relativeStep() const { return k120th; }

  // ESC & 0 n m: the codes n to m that follow, or nothing when the head of the command is
  // truncated or malformed (the reading then has stopped).
  std::optional<CodeRange> defineRange();

  // The unit of ESC SP.
  virtual std::int64_t characterSpaceUnit() const { return k120th; }
  // The modes resolved by the precedence of the Epson printers, in `face`.
  PrintStyle style(rom::Face face) const;
  // A ROM character: its code through the international set and the code table.
  void printEpsonRom(std::uint8_t code, const PrintStyle& style) {
    const rom::EpsonCharacter c = rom::epsonCharacter(code, country_, graphics_);
    printRom(c.character, c.italic, style);
  }

  static constexpr std::size_t kChannels = 8;
  std::array<std::vector<std::int64_t>, kChannels> channels_{};  // ESC b: vertical tab channels
  std::size_t channel_ = 0;                                      // ESC /: the one VT uses
  int country_ = 0;                                              // ESC R n
  bool graphics_ = false;  // ESC t 1: the upper half prints code page 437's graphics

 private:
  bool modeCommand(std::uint8_t c);
  std::vector<std::int64_t> lineStops(std::uint8_t c);
  void setChannel(std::size_t channel, std::vector<std::int64_t> stops);
  void masterSelect(std::uint8_t n);
  void imageMode();
  void margin(std::uint8_t c);

  LineUnits units_;
};

}  // namespace printview
