#include "pc/host/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

enum : int { kName = 256, kFlag };
constexpr pc::OptionSpec kSpecs[] = {
    {"help", false, 'h'}, {"name", true, kName}, {"flag", false, kFlag}};

// One word a read option: "id=value", or "?word"/":word" for problems; operands after "|".
std::string summary(const std::vector<std::string>& args) {
  const pc::GivenArguments given = pc::readOptions(args, kSpecs);
  std::string s;
  for (const pc::GivenOption& o : given.options) {
    if (o.id == pc::kMissingValue) {
      s += ":" + o.word;
    } else if (o.id == pc::kUnknownOption) {
      s += "?" + (o.letter != 0 ? std::string("-") + o.letter : o.word);
    } else {
      s += std::to_string(o.id) + "=" + o.value;
    }
    s += " ";
  }
  s += "|";
  for (const std::string& w : given.operands) s += " " + w;
  return s;
}

TEST(Options, ReadTheGnuWay) {
  struct Case {
    std::vector<std::string> args;
    std::string read;
  };
  const Case cases[] = {
      {{}, "|"},
      {{"--name", "x", "--flag"}, "256=x 257= |"},
      {{"--name=a=b"}, "256=a=b |"},
      {{"--na", "x"}, "256=x |"},  // a unique prefix
      {{"-h", "--help"}, "104= 104= |"},
      // Operands anywhere, in their order; "--" ends the options.
      {{"in", "--flag", "out"}, "257= | in out"},
      {{"--", "--flag", "-h"}, "| --flag -h"},
      {{"-"}, "| -"},
      // Problems in their place among the options, the word as typed.
      {{"--flag", "--name"}, "257= :--name |"},
      {{"--bogus", "--flag"}, "?--bogus 257= |"},
      {{"-x", "in"}, "?-x | in"},
      {{"--flag=1"}, "?--flag=1 |"},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& a : c.args) joined += a + " ";
    EXPECT_EQ(summary(c.args), c.read) << joined;
  }
}

TEST(Options, EachReadStartsAfresh) {
  // getopt keeps its place between calls unless told otherwise.
  EXPECT_EQ(summary({"--flag", "a", "b"}), "257= | a b");
  EXPECT_EQ(summary({"--flag", "a", "b"}), "257= | a b");
  EXPECT_EQ(summary({"c"}), "| c");
}

}  // namespace
