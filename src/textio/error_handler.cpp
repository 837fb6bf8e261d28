/*
 * Builds the text for an error number in the wording and spacing of the given style, with a
 * message of its own for number 53.
 */
#include "textio/error_handler.h"

#include "textio/forms.h"

namespace textio {

std::string handlerMessage(HandlerStyle style, int error_number) {
  constexpr int kFileNotFound = 53;
  switch (style) {
    case HandlerStyle::kNormal:
      if (error_number == kFileNotFound) return "   FILE NOT FOUND";
      return "   ERROR " + printForm(error_number);
    case HandlerStyle::kSideways:
      if (error_number == kFileNotFound) return "   FILE NOT FOUND   ERROR " + printForm(53);
      return "   ERROR " + printForm(error_number);
    case HandlerStyle::kTwoPass:
    case HandlerStyle::kLq:
      if (error_number == kFileNotFound) return "   NO CHARACTERS IN FONT";
      // No blank after ERROR, as printForm() brings one: 5 gives "ERROR 5 " here, but two blanks
      // in the other styles.
      return "    ERROR" + printForm(error_number);
  }
  return {};
}

}  // namespace textio
