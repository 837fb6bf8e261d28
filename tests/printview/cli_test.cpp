#include "printview/cli.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "png_read.h"
#include "streams.h"

namespace printview {
namespace {

namespace fs = std::filesystem;
using namespace test;

class Command : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("printview-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string file(const std::string& name) const { return (dir_ / name).string(); }

  std::string write(const std::string& name, const Bytes& bytes) const {
    std::ofstream(file(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return file(name);
  }

  int run(const std::vector<std::string>& args, const std::string& input = "") {
    in_.clear();
    in_.str(input);
    out_.str("");
    err_.str("");
    return runCommand(args, {in_, out_, err_});
  }

  DecodedPng readPng(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    return decodePng(Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
  }

  fs::path dir_;
  std::istringstream in_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(Command, RendersTheCaptureBesideItByDefault) {
  const std::string in = write("lpt1.prn", bitImage('L', Bytes{0x80}) << Bytes{CR, LF});
  ASSERT_EQ(run({in}), 0) << err_.str();
  EXPECT_TRUE(readPng("lpt1.png").ink(180, 180));
  // Messages go to standard error only.
  EXPECT_NE(err_.str().find("printer fx (guessed: "), std::string::npos) << err_.str();
  EXPECT_NE(err_.str().find("wrote " + file("lpt1.png")), std::string::npos);
  EXPECT_EQ(out_.str(), "");
  for (const auto& entry : fs::directory_iterator(dir_)) {
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
  }
}

TEST_F(Command, SaysWhichPrinterItGuessedOrWasTold) {
  const std::string in = write("lq.prn", Bytes{ESC, 'x', 1, 'A', CR, LF});
  ASSERT_EQ(run({in, file("a.png")}), 0) << err_.str();
  EXPECT_NE(err_.str().find("printer lq1500 (guessed: an LQ mode command ESC x at offset 0"),
            std::string::npos)
      << err_.str();
  ASSERT_EQ(run({"--printer", "proprinter", in, file("b.png")}), 0) << err_.str();
  EXPECT_NE(err_.str().find("printer proprinter\n"), std::string::npos) << err_.str();
  ASSERT_EQ(run({"--printer=fx", in, file("c.png")}), 0) << err_.str();
  EXPECT_NE(err_.str().find("printer fx\n"), std::string::npos) << err_.str();
}

TEST_F(Command, SeveralPagesAreNumbered) {
  const std::string in =
      write("two.prn", bitImage('L', Bytes{0x80}) << Bytes{'\f'} << bitImage('L', Bytes{0x80}));
  ASSERT_EQ(run({in, file("out.png")}), 0) << err_.str();
  EXPECT_TRUE(fs::exists(file("out-1.png")));
  EXPECT_TRUE(fs::exists(file("out-2.png")));
  EXPECT_FALSE(fs::exists(file("out.png")));
  EXPECT_EQ(readPng("out-1.png").height, 7920u);
}

TEST_F(Command, TruncatedStreamRendersWhatItCouldAndFails) {
  const std::string in = write("cut.prn", Bytes{'A', ESC, 'L', 11, 0, 0x80, 0x80});
  ASSERT_EQ(run({in, file("cut.png")}), 1);
  EXPECT_NE(err_.str().find("offset 1: truncated ESC L"), std::string::npos) << err_.str();
  EXPECT_NE(err_.str().find("malformed"), std::string::npos) << err_.str();
  const DecodedPng png = readPng("cut.png");
  EXPECT_TRUE(png.ink(180 + 72, 180));   // the image's first column, one cell after the "A"
  EXPECT_TRUE(png.ink(180 + 78, 180));   // its second column, 1/120 inch on
  EXPECT_FALSE(png.ink(180 + 84, 180));  // and no third
}

TEST_F(Command, UnknownCommandIsAWarningOnly) {
  const std::string in = write("w.prn", Bytes{ESC, '~', 'A'});
  ASSERT_EQ(run({in, file("w.png")}), 0);
  EXPECT_NE(err_.str().find("offset 0: unknown command ESC ~, skipped"), std::string::npos)
      << err_.str();
}

TEST_F(Command, FileProblems) {
  EXPECT_EQ(run({file("missing.prn")}), 1);
  EXPECT_NE(err_.str().find("cannot read"), std::string::npos) << err_.str();
  // A folder opens as a stream but fails on the first read.
  fs::create_directory(file("capture"));
  EXPECT_EQ(run({file("capture"), file("c.png")}), 1);
  EXPECT_NE(err_.str().find("cannot read " + file("capture")), std::string::npos) << err_.str();
  EXPECT_FALSE(fs::exists(file("c.png")));
  const std::string in = write("ok.prn", Bytes{'A'});
  EXPECT_EQ(run({in, file("no/such/dir/x.png")}), 1);
  EXPECT_NE(err_.str().find("cannot write " + file("no/such/dir/x.png") + ": No such file"),
            std::string::npos)
      << err_.str();
}

TEST_F(Command, BadArgumentsShowTheUsage) {
  const std::string in = write("ok.prn", Bytes{'A'});
  for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                               {"--printer"},
                                               {"--printer", "epson", in},
                                               {"--bogus", in},
                                               {in, "a.png", "b.png"}}) {
    EXPECT_EQ(run(args), 2) << (args.empty() ? "" : args[0]);
    EXPECT_NE(err_.str().find("printview"), std::string::npos);
  }
}

TEST_F(Command, AnswersHelpAndVersionWithoutAnInput) {
  EXPECT_EQ(run({"--help"}), 0);
  EXPECT_EQ(out_.str().rfind("Usage: printview [OPTION]... INPUT [OUTPUT]", 0), 0) << out_.str();
  EXPECT_EQ(run({"--version"}), 0) << err_.str();
  EXPECT_EQ(out_.str(), "printview " PRINTVIEW_VERSION "\n");
  EXPECT_EQ(err_.str(), "");
}

TEST(OutputNames, FollowTheInputAndThePageCount) {
  EXPECT_EQ(defaultOutput("lpt1.prn"), "lpt1.png");
  EXPECT_EQ(defaultOutput("dir.v2/capture"), "dir.v2/capture.png");
  EXPECT_EQ(defaultOutput(".hidden"), ".hidden.png");
  EXPECT_EQ(defaultOutput("lpt1.prn", ".pdf"), "lpt1.pdf");
  EXPECT_EQ(pageFileName("x.png", 0, true), "x.png");
  EXPECT_EQ(pageFileName("x.png", 0, false), "x-1.png");
  EXPECT_EQ(pageFileName("x.png", 2, false), "x-3.png");
  EXPECT_EQ(pageFileName("x", 1, false), "x-2.png");
}

TEST(Program, RunsFromTheBuild) {
  const std::string cmd = std::string(PRINTVIEW_BINARY) + " --help > /dev/null";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
}

}  // namespace
}  // namespace printview
