#pragma once
// The text forms that screens, files and printer lines are built from.
#include <string>
#include <string_view>

namespace textio {

// Sign position (blank or "-"), digits, one trailing blank: 65 -> " 65 ".
std::string printForm(int value);
// A print-form number without its trailing blank: 9 -> " 9".
std::string numberText(int value);
// Write-form records of one item, each ending in 13, 10: 27 -> "27\r\n"; "I" -> "\"I\"\r\n".
std::string writeForm(int value);
std::string writeForm(std::string_view text);
// One byte item; a value outside 0-255 is error 5.
std::string byteItem(int value);

// Number reply conversion: signs, decimals, exponents, &H and &O; blanks, tabs and line feeds
// ignored; no number gives 0; rounded halves away from zero; outside -32768..32767 error 6.
int numberReply(std::string_view reply);

// Question prompt text answer: leading blanks skipped; a quoted text or the text up to a comma.
// Returns false when anything but blanks follows the answer ("?Redo from start").
bool questionText(std::string_view line, std::string& answer);
// Question prompt integer answer; false when the line holds no single number.
bool questionInteger(std::string_view line, int& answer);

}  // namespace textio
