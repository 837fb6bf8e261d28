#pragma once
// The error number a call stops with, or 0 when it ends without one.
#include "pc/error.h"

namespace test_support {

int errorOf(auto&& f) {
  try {
    f();
  } catch (const pc::Error& e) {
    return e.number();
  }
  return 0;
}

}  // namespace test_support
