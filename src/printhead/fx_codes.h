#pragma once
// Which codes the Epson FX prints as characters. Out of reset it prints 32-126 and 160-254 and
// takes the rest for controls; two switches widen that. ESC I 1 makes the codes 0-31 and
// 128-159 printable, but for the ones the printer acts on as controls (in the high half the
// same controls with bit 7 set, and 255, DEL with bit 7 set); ESC 6 makes every code 128-159
// printable, and 255. The editors' sample lines send only the codes this says print, and
// printview prints by the same table, so the two agree on every code.
#include <cstdint>

namespace printhead {

struct FxCodeSwitches {
  bool low_codes = false;   // ESC I 1
  bool high_codes = false;  // ESC 6
};

// The switches a download leaves on when every setting is taken (ESC 6 and ESC I 1).
inline constexpr FxCodeSwitches kFxDownloadSwitches{true, true};

// BEL, BS, HT, LF, VT, FF, CR, SO, SI, DC1-DC4, CAN and ESC: the FX acts on them whatever the
// switches say. NUL only ends a list of tab stops inside a command, so it prints.
constexpr bool isFxControl(int code) {
  return (code >= 7 && code <= 15) || (code >= 17 && code <= 20) || code == 24 || code == 27;
}

constexpr bool fxPrintsAsCharacter(int code, FxCodeSwitches on) {
  if (code < 0 || code > 255) return false;
  if (code < 32) return on.low_codes && !isFxControl(code);
  if (code < 127) return true;
  if (code == 127) return false;
  if (code < 160) return on.high_codes || (on.low_codes && !isFxControl(code - 128));
  if (code < 255) return true;
  return on.high_codes;
}

}  // namespace printhead
