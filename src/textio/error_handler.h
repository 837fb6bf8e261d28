#pragma once
// The message each editor's error handler writes for an error number.
#include <string>

namespace textio {

enum class HandlerStyle { kNormal, kTwoPass, kSideways, kLq };

std::string handlerMessage(HandlerStyle style, int error_number);

}  // namespace textio
