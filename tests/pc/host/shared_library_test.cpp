// The loading of a library on first use: a table filled from the library and kept, and a
// library that is missing or too old refused with the loader's words, tried again next time.
#include "pc/host/shared_library.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

// Declared only, for a table that asks the library for a function it does not have.
extern "C" double glyphcraft_absent_function(double);

namespace {

// clang-format off
#define MATHS_FUNCTIONS(X) X(cos) X(sqrt)
#define TOO_NEW_FUNCTIONS(X) X(cos) X(glyphcraft_absent_function)
// clang-format on

struct Maths {
  GLYPHCRAFT_LIBRARY_TABLE(MATHS_FUNCTIONS)
};
struct TooNew {
  GLYPHCRAFT_LIBRARY_TABLE(TOO_NEW_FUNCTIONS)
};

TEST(SharedLibrary, FilledOnceAndKept) {
  std::string why = "untouched";
  const Maths* maths = pc::sharedLibrary<Maths>("libm.so.6", &why);
  ASSERT_NE(maths, nullptr) << why;
  EXPECT_EQ(why, "untouched");
  EXPECT_EQ(maths->sqrt(16.0), 4.0);
  EXPECT_EQ(maths->cos(0.0), 1.0);
  EXPECT_EQ(pc::sharedLibrary<Maths>("libm.so.6"), maths);
}

TEST(SharedLibrary, MissingOrTooOldIsRefusedWithTheLoadersWordsEachTime) {
  const struct {
    const char* name;
    std::function<const void*(std::string*)> load;
    std::string why;
  } cases[] = {
      {"not installed",
       [](std::string* why) -> const void* {
         return pc::sharedLibrary<Maths>("libglyphcraft-not-installed.so.1", why);
       },
       "libglyphcraft-not-installed.so.1: cannot open shared object file"},
      {"without a function",
       [](std::string* why) -> const void* { return pc::sharedLibrary<TooNew>("libm.so.6", why); },
       "libm.so.6: no function glyphcraft_absent_function"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Not kept: each call tries again and says why again.
    for (int attempt = 0; attempt < 2; ++attempt) {
      std::string why;
      EXPECT_EQ(c.load(&why), nullptr);
      EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
    }
    EXPECT_EQ(c.load(nullptr), nullptr);
  }
}

}  // namespace
