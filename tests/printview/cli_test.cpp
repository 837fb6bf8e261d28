#include "printview/cli.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>

#include "png_read.h"
#include "printview/interpreter.h"
#include "streams.h"

namespace printview {
namespace {

namespace fs = std::filesystem;
using namespace test;

// Gives each test a fresh folder and its own set of streams. The streams are reused by every run()
// within a test, so output has to be checked before the next run() replaces it.
class Command : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "printview-test-XXXXXX").string();
    // mkdtemp replaces the X's in the string itself, so dir_ can be taken from it only afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string file(const std::string& name) const { return (dir_ / name).string(); }

  // The stream is a temporary that closes at the end of its statement, so the bytes are in the
  // file before the path is returned. Returning the path lets a call stand directly in an argument
  // list.
  std::string write(const std::string& name, const Bytes& bytes) const {
    std::ofstream(file(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return file(name);
  }

  int run(const std::vector<std::string>& args, const Bytes& input = {}, bool terminal = false) {
    // An earlier run leaves the end-of-file state set, and new text alone would not remove it;
    // without clear() the next run would read nothing.
    in_.clear();
    in_.str(std::string(input.begin(), input.end()));
    out_.clear();
    out_.str("");
    err_.str("");
    return runCommand(args, {in_, out_, err_, terminal});
  }

  Bytes outBytes() const {
    const std::string s = out_.str();
    return Bytes(s.begin(), s.end());
  }

  // Two pages: a dot at the top of each.
  static Bytes twoPages() {
    return bitImage('L', Bytes{0x80}) << Bytes{'\f'} << bitImage('L', Bytes{0x80});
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
  // Pictures have 720 pixels an inch by default, so 180 is the quarter-inch margin, both across
  // and down.
  EXPECT_TRUE(readPng("lpt1.png").ink(180, 180));
  // Messages go to standard error only.
  EXPECT_NE(err_.str().find("printer fx (guessed: "), std::string::npos) << err_.str();
  EXPECT_NE(err_.str().find("wrote " + file("lpt1.png")), std::string::npos);
  EXPECT_EQ(out_.str(), "");
  // The picture must not leave a temporary file beside it.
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
  // The newline right after the name proves that no "(guessed: ...)" part follows when the printer
  // was given.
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
  // With more than one page the plain name is not used at all.
  EXPECT_FALSE(fs::exists(file("out.png")));
  // A page followed by another has its full length: 11 inches * 720 = 7920.
  EXPECT_EQ(readPng("out-1.png").height, 7920u);
}

TEST_F(Command, TruncatedStreamRendersWhatItCouldAndFails) {
  // The count bytes 11, 0 promise 11 columns, low byte first, but only two follow. The "A" takes
  // offset 0, so the message names offset 1.
  const std::string in = write("cut.prn", Bytes{'A', ESC, 'L', 11, 0, 0x80, 0x80});
  ASSERT_EQ(run({in, file("cut.png")}), 1);
  EXPECT_NE(err_.str().find("offset 1: truncated ESC L"), std::string::npos) << err_.str();
  EXPECT_NE(err_.str().find("malformed"), std::string::npos) << err_.str();
  const DecodedPng png = readPng("cut.png");
  // A character cell is 1/10 inch, 72 pixels, and a column of ESC L is 1/120 inch, 6 pixels; hence
  // 72, 78 and 84.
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

TEST_F(Command, SaysWhichCharactersLostDotsUnlessAskedToDrawThemAsDesigned) {
  // The normal editor's download and print of a character with a solid top bar, as it writes
  // it: the bar's 11 dots print as 6.
  NineColumns bar;
  // One dot at the same height in each column makes the solid bar. Of its 11 adjacent dots every
  // second one is lost, so columns 0, 2, 4 and so on print: 6 printed, 5 reported.
  bar.fill(0x80);
  Bytes s{ESC, '%', 1, 0, ESC, '6', ESC, ':', 0, 0, 0, ESC, 'I', '1'};
  s << fxDefine(65, 139, bar) << Bytes{CR, LF, 'A', CR, LF};
  const std::string in = write("bar.prn", s);
  ASSERT_EQ(run({in, file("printed.png")}), 0) << err_.str();
  EXPECT_NE(err_.str().find("printview: download character 65: 5 adjacent dots not printed "
                            "(draft) on printed line 1; --as-designed draws them\n"),
            std::string::npos)
      << err_.str();
  const DecodedPng printed = readPng("printed.png");
  // 720 dots an inch: columns 6 pixels apart from the quarter-inch margin, one line down.
  const int y = 180 + 120;
  // The "A" is on the second line, 1/6 inch or 120 pixels below the margin; the gap at the second
  // column is the lost dot.
  EXPECT_TRUE(printed.ink(180, y));
  EXPECT_FALSE(printed.ink(180 + 6, y));
  EXPECT_TRUE(printed.ink(180 + 12, y));

  ASSERT_EQ(run({"--as-designed", in, file("designed.png")}), 0) << err_.str();
  EXPECT_EQ(err_.str().find("adjacent"), std::string::npos) << err_.str();
  // The same pixel that was blank in the draft picture.
  EXPECT_TRUE(readPng("designed.png").ink(180 + 6, y));
}

TEST_F(Command, FileProblems) {
  EXPECT_EQ(run({file("missing.prn")}), 1);
  EXPECT_NE(err_.str().find("cannot read"), std::string::npos) << err_.str();
  // A folder opens as a stream but fails on the first read.
  fs::create_directory(file("capture"));
  EXPECT_EQ(run({file("capture"), file("c.png")}), 1);
  EXPECT_NE(err_.str().find("cannot read " + file("capture")), std::string::npos) << err_.str();
  // A failed read must not leave an empty picture behind.
  EXPECT_FALSE(fs::exists(file("c.png")));
  const std::string in = write("ok.prn", Bytes{'A'});
  EXPECT_EQ(run({in, file("no/such/dir/x.png")}), 1);
  EXPECT_NE(err_.str().find("cannot write " + file("no/such/dir/x.png") + ": No such file"),
            std::string::npos)
      << err_.str();
}

// A pipe that gives some bytes and then fails.
class FailingAfter : public std::streambuf {
 public:
  // The whole string is offered as the read area, so underflow() is reached only when every byte
  // has been taken. The area points into bytes_, which therefore must not change or move
  // afterwards.
  explicit FailingAfter(const Bytes& bytes) : bytes_(bytes.begin(), bytes.end()) {
    setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
  }

 protected:
  // The reading functions of std::istream catch this and set badbit, so a caller sees a failed
  // stream and not a plain end of file.
  int_type underflow() override { throw std::ios_base::failure("the pipe broke"); }

 private:
  std::string bytes_;
};

TEST_F(Command, AStreamThatFailsMidwayIsSaidAfterWhatCameBefore) {
  Bytes s = bitImage('L', Bytes{0x80});
  // Carriage returns move no paper and draw nothing, so they lengthen the stream without changing
  // the page.
  s.resize(s.size() + 200000, CR);  // more than one read takes
  FailingAfter pipe(s);
  std::istream in(&pipe);
  std::ostringstream out, err;
  // Calls runCommand directly, because run() can only supply a string stream that ends normally.
  EXPECT_EQ(runCommand({"--printer", "fx", "-", file("part.png")}, {in, out, err, false}), 1);
  EXPECT_NE(err.str().find("printview: cannot read standard input"), std::string::npos)
      << err.str();
  // The dot that arrived before the failure is on the page.
  const DecodedPng png = readPng("part.png");
  int ink = 0;
  // A pixel value of 0 is ink, so counting zeros counts black pixels.
  for (const auto& row : png.rows) ink += static_cast<int>(std::count(row.begin(), row.end(), 0));
  EXPECT_GT(ink, 0);
}

TEST_F(Command, BadArgumentsSayWhatIsWrong) {
  const std::string in = write("ok.prn", Bytes{'A'});
  struct Bad {
    std::vector<std::string> args;
    const char* message;
  };
  for (const Bad& bad :
       {Bad{{}, "no INPUT given"}, Bad{{"--printer"}, "--printer needs a value"},
        Bad{{"--printer", "epson", in}, "unknown printer \"epson\""},
        Bad{{"--bogus", in}, "unknown option --bogus"},
        Bad{{in, "a.png", "b.png"}, "more than INPUT and OUTPUT"},
        Bad{{"--format", "gif", in}, "unknown format \"gif\""},
        Bad{{"--dpi", "71", in}, "--dpi needs a number from 72 to 1440"},
        Bad{{"--dpi=1441", in}, "--dpi needs"}, Bad{{"--dpi", "300x", in}, "--dpi needs"},
        Bad{{"--pages", "3-2", in}, "--pages needs A-B"},
        Bad{{"--pages", "0", in}, "--pages needs"}, Bad{{"--pages", "-", in}, "--pages needs"},
        Bad{{"--compression", "10", in}, "--compression needs"},
        Bad{{"--paper", "2.9", in}, "--paper needs a width from 3 to 16 inches"},
        Bad{{"--paper", "16.5", in}, "--paper needs"},
        Bad{{"--paper", "wide", in}, "--paper needs"},
        Bad{{"--paper", "8.5in", in}, "--paper needs"}}) {
    EXPECT_EQ(run(bad.args), 2) << bad.message;
    EXPECT_NE(err_.str().find(std::string("printview: ") + bad.message), std::string::npos)
        << err_.str();
    EXPECT_NE(err_.str().find("Try 'printview --help' for more information.\n"), std::string::npos);
    EXPECT_EQ(out_.str(), "");
  }
  // Options may follow the files.
  EXPECT_EQ(run({in, file("late.png"), "--printer", "proprinter"}), 0) << err_.str();
  EXPECT_NE(err_.str().find("printer proprinter\n"), std::string::npos) << err_.str();
  // After "--" a name starting with "-" is a file.
  write("-x.prn", Bytes{'A'});
  const fs::path was = fs::current_path();
  fs::current_path(dir_);
  EXPECT_EQ(run({"--", "-x.prn"}), 0) << err_.str();
  fs::current_path(was);
  EXPECT_TRUE(fs::exists(file("-x.png")));
}

TEST_F(Command, AnswersHelpAndVersionWithoutAnInput) {
  EXPECT_EQ(run({"--help"}), 0);
  // rfind with position 0 matches only at the start of the text, so this is a "starts with" test.
  EXPECT_EQ(out_.str().rfind("Usage: printview [OPTION]... INPUT [OUTPUT]", 0), 0) << out_.str();
  EXPECT_EQ(run({"--version"}), 0) << err_.str();
  // PRINTVIEW_VERSION has to be a string literal, since it is joined to its neighbours at compile
  // time.
  EXPECT_EQ(out_.str(), "printview " PRINTVIEW_VERSION "\n");
  EXPECT_EQ(err_.str(), "");
}

TEST_F(Command, DashIsStandardInputAndOutput) {
  const Bytes stream = bitImage('L', Bytes{0x80}) << Bytes{CR, LF};
  // A lone "-" sends the picture to standard output as well, and "-" after "--" still means the
  // stream and not a file of that name.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-", "-"}, {"-"}, {"--", "-"}}) {
    ASSERT_EQ(run(args, stream), 0) << err_.str();
    const DecodedPng png = decodePng(outBytes());
    EXPECT_TRUE(png.ink(180, 180)) << args.size();
    EXPECT_NE(err_.str().find("standard input: printer fx"), std::string::npos) << err_.str();
  }
  EXPECT_TRUE(fs::is_empty(dir_));  // no file named "-" or "-.png"
  // A device named as INPUT has no name to derive an OUTPUT from: standard output.
  ASSERT_EQ(run({"/dev/null"}), 0) << err_.str();
  // 360 pixels are half an inch: with nothing printed, the last page is cropped this short.
  EXPECT_EQ(decodePng(outBytes()).height, 360u);  // blank paper
  // Pictures are never written to a terminal.
  EXPECT_EQ(run({"-"}, stream, true), 1);
  EXPECT_NE(err_.str().find("standard output is a terminal"), std::string::npos) << err_.str();
  // The refusal comes before any picture byte is written.
  EXPECT_EQ(out_.str(), "");
}

TEST_F(Command, StandardOutputTakesTheFirstPageAsked) {
  ASSERT_EQ(run({"-", "-"}, twoPages()), 0) << err_.str();
  // Standard output receives a single PNG, so only one of the pages can go there and the message
  // says which.
  EXPECT_EQ(decodePng(outBytes()).height, 7920u);  // page 1 of 2: a full page
  EXPECT_NE(err_.str().find("standard output holds page 1 of 2"), std::string::npos) << err_.str();
  ASSERT_EQ(run({"--pages", "2", "-", "-"}, twoPages()), 0) << err_.str();
  // Page 2 is now the first one asked for; nothing follows it, so it is cropped below the 7920 of
  // a full page.
  EXPECT_LT(decodePng(outBytes()).height, 7920u);  // the cropped last page
}

TEST_F(Command, WriteFailuresExitOne) {
  const std::string in = write("ok.prn", Bytes{'A'});
  // run() would clear this state again, so the streams are prepared by hand and runCommand is
  // called directly.
  out_.setstate(std::ios::badbit);
  in_.clear();
  err_.str("");
  EXPECT_EQ(runCommand({in, "-"}, {in_, out_, err_}), 1);
  EXPECT_NE(err_.str().find("cannot write to standard output"), std::string::npos) << err_.str();
  // A device, a FIFO or a folder as OUTPUT is refused before anything is read or written
  // (a FIFO would otherwise block or be replaced by a file).
  const std::string fifo = file("fifo.png");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(file("folder.png"));
  fs::create_symlink(fifo, file("link.png"));
  // The link is followed before the check: it is reported as a FIFO, though under the name the
  // user gave.
  for (const auto& [target, what] : {std::pair<std::string, std::string>{fifo, "a FIFO"},
                                     {file("folder.png"), "a folder"},
                                     {file("link.png"), "a FIFO"}}) {
    EXPECT_EQ(run({in, target}), 1) << target;
    EXPECT_NE(err_.str().find("cannot write " + target + ": it is " + what), std::string::npos)
        << err_.str();
  }
  // The refused targets are still what they were and have not been replaced by pictures.
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_directory(file("folder.png")));
  // A page name of a multi-page run that is a folder: the pages before it are written.
  fs::create_directory(file("multi-2.png"));
  EXPECT_EQ(run({write("two.prn", twoPages()), file("multi.png")}), 1);
  EXPECT_TRUE(fs::exists(file("multi-1.png")));
  // Here the folder is met only when page 2 is due, so page 1 already exists and the run still
  // ends with 1.
  EXPECT_NE(err_.str().find("cannot write " + file("multi-2.png") + ": a folder"),
            std::string::npos)
      << err_.str();
}

TEST_F(Command, InputOfAnyLengthIsReadAsItComes) {
  // Past 64 MiB of paper feeds and blanks, the dot at the very end is still drawn.
  const std::string big = file("big.prn");
  { std::ofstream(big, std::ios::binary).put('A'); }
  // Growing the file fills it with zero bytes: 64 * 1048576 of them after the "A".
  fs::resize_file(big, (std::uintmax_t{64} << 20) + 1);  // sparse: no disk space used
  {
    // app adds at the end; opening for output without it would cut the file to nothing. The block
    // closes the stream before the command reads the file.
    std::ofstream more(big, std::ios::binary | std::ios::app);
    const Bytes image = bitImage('L', Bytes{0x80});
    more.write(reinterpret_cast<const char*>(image.data()),
               static_cast<std::streamsize>(image.size()));
  }
  ASSERT_EQ(run({"--printer", "fx", big, file("big.png")}), 0) << err_.str();
  const DecodedPng png = readPng("big.png");
  int ink = 0;
  for (const auto& row : png.rows) ink += static_cast<int>(std::count(row.begin(), row.end(), 0));
  EXPECT_GT(ink, 0);
}

TEST_F(Command, AGuessFarIntoAPipeRendersAsTheSameFileDoes) {
  // The LQ mode command that decides comes after more than any one read of the stream, and
  // the dots before it are drawn at the LQ-1500's pitch all the same.
  Bytes s = bitImage('L', Bytes{0xFF, 0x81, 0xFF});
  // Each turn adds five spaces and a carriage return, 6 bytes, so the head returns to the margin
  // and the paper stays still. 40000 turns make 240000 bytes; with the few of the first image
  // before them, the deciding offset begins with 240.
  for (int i = 0; i < 40000; ++i) s << Bytes{' ', ' ', ' ', ' ', ' ', CR};
  s << Bytes{ESC, 'x', 1} << bitImage('L', Bytes{0xFF});
  const std::string in = write("far.prn", s);
  ASSERT_EQ(run({in, file("from-file.png")}), 0) << err_.str();
  EXPECT_NE(err_.str().find("printer lq1500 (guessed: an LQ mode command ESC x at offset 240"),
            std::string::npos)
      << err_.str();
  ASSERT_EQ(run({"-", "-"}, s), 0) << err_.str();
  std::ifstream kept(file("from-file.png"), std::ios::binary);
  const std::string from_file{std::istreambuf_iterator<char>(kept),
                              std::istreambuf_iterator<char>()};
  // Comparing inside EXPECT_TRUE keeps a failure from printing two whole binary pictures, as
  // EXPECT_EQ would.
  EXPECT_TRUE(out_.str() == from_file) << "the pictures differ";
}

// Drawn as it is read, each form is a page of its own length, in PNG and in PDF alike.
TEST_F(Command, PagesAreTheFormsTheStreamSets) {
  const std::string in =
      write("forms.prn", Bytes{ESC, 'C', 0, 3} << twoPages() << Bytes{'\f', ESC, '@', '\f'}
                                               << bitImage('L', Bytes{0x80}));
  ASSERT_EQ(run({in, file("forms.png")}), 0) << err_.str();
  EXPECT_EQ(readPng("forms-1.png").height, 3u * 720);
  EXPECT_EQ(readPng("forms-2.png").height, 3u * 720);
  EXPECT_EQ(readPng("forms-3.png").height, 11u * 720);
  EXPECT_TRUE(readPng("forms-4.png").ink(180, 180));
  ASSERT_EQ(run({in, file("forms.pdf")}), 0) << err_.str();
  std::ifstream pdf_file(file("forms.pdf"), std::ios::binary);
  const std::string pdf{std::istreambuf_iterator<char>(pdf_file), std::istreambuf_iterator<char>()};
  EXPECT_NE(pdf.find("/MediaBox [ 0 0 612 216 ]"), std::string::npos);
  EXPECT_NE(pdf.find("/MediaBox [ 0 0 612 792 ]"), std::string::npos);
}

// --paper gives the sheet's width: a wide carriage's 136 columns are drawn whole, and on
// narrow paper nothing past its edge.
TEST_F(Command, PaperWidthAndTheWideCarriage) {
  Bytes line;
  line << std::string(137, 'x');  // wraps after 136 columns on the wide carriage
  const std::string in = write("wide.prn", line);
  ASSERT_EQ(run({"--paper", "14.875", in, file("wide.png")}), 0) << err_.str();
  const DecodedPng wide = readPng("wide.png");
  EXPECT_EQ(wide.width, 10710u);  // 14 7/8 inches
  // Column 136's 'x' ends 13.6 inches in (the stop a quarter inch in), the next line's
  // starts at the left.
  auto inkIn = [](const DecodedPng& png, int x0, int x1, int y0, int y1) {
    for (int y = y0; y < y1 && y < static_cast<int>(png.height); ++y) {
      for (int x = x0; x < x1 && x < static_cast<int>(png.width); ++x) {
        if (png.ink(x, y)) return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(inkIn(wide, 180 + 135 * 72, 180 + 136 * 72, 150, 260));
  EXPECT_FALSE(inkIn(wide, 180 + 136 * 72, 10710, 0, static_cast<int>(wide.height)));
  EXPECT_TRUE(inkIn(wide, 180, 180 + 72, 150 + 120, 260 + 120));
  EXPECT_FALSE(inkIn(wide, 180 + 72, 180 + 136 * 72, 150 + 120, 260 + 120));
  // Narrow paper on the 80-column carriage: the line wraps at 80 and its end is off the paper.
  ASSERT_EQ(run({"--paper", "4", in, file("narrow.png")}), 0) << err_.str();
  const DecodedPng narrow = readPng("narrow.png");
  EXPECT_EQ(narrow.width, 4u * 720);
  EXPECT_TRUE(inkIn(narrow, 2880 - 72, 2880, 150, 260));
  // By default 8.5 inches, 80 columns.
  ASSERT_EQ(run({in, file("default.png")}), 0) << err_.str();
  const DecodedPng standard = readPng("default.png");
  EXPECT_EQ(standard.width, 6120u);
  EXPECT_FALSE(inkIn(standard, 180 + 80 * 72, 6120, 0, static_cast<int>(standard.height)));
}

TEST_F(Command, PdfHoldsEveryPageAtTrueSize) {
  const std::string in = write("two.prn", twoPages());
  ASSERT_EQ(run({"--format", "pdf", in}), 0) << err_.str();
  EXPECT_NE(err_.str().find("wrote " + file("two.pdf") + " (2 pages)"), std::string::npos)
      << err_.str();
  std::ifstream pdf_file(file("two.pdf"), std::ios::binary);
  const std::string pdf{std::istreambuf_iterator<char>(pdf_file), std::istreambuf_iterator<char>()};
  EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
  auto count = [&](const std::string& what) {
    int n = 0;
    // Searching on from at + 1 finds each occurrence once and ends at npos.
    for (std::size_t at = pdf.find(what); at != std::string::npos; at = pdf.find(what, at + 1)) {
      ++n;
    }
    return n;
  };
  // 8.5 by 11 inches, then the cropped last page; each an uninterpolated 1-bit mask.
  EXPECT_EQ(count("/MediaBox [ 0 0 612 792 ]"), 1) << pdf.substr(0, 2000);
  // The open-ended text matches both pages whatever their height: 8.5 inches * 72 points = 612.
  // Only the first page also has the full 792.
  EXPECT_EQ(count("/MediaBox [ 0 0 612 "), 2);
  EXPECT_EQ(count("/ImageMask true"), 2);
  EXPECT_EQ(count("/BitsPerComponent 1"), 2);
  // Both masks keep the full width of 8.5 * 720 = 6120 pixels, so cropping shortens a page but
  // does not narrow it.
  EXPECT_EQ(count("/Width 6120"), 2);
  // An OUTPUT ending in .pdf chooses the format; standard output takes the whole document.
  ASSERT_EQ(run({in, file("named.pdf")}), 0) << err_.str();
  EXPECT_TRUE(fs::exists(file("named.pdf")));
  ASSERT_EQ(run({"--format=pdf", "-", "-"}, twoPages()), 0) << err_.str();
  EXPECT_EQ(out_.str().rfind("%PDF-", 0), 0u);
  EXPECT_NE(out_.str().find("%%EOF"), std::string::npos);
}

// The pictures of a PDF file, inflated, in page order: each object that is an image mask
// and the number of the object that holds its length.
std::vector<std::string> pdfPictures(const std::string& pdf) {
  std::vector<std::string> pictures;
  for (std::size_t at = pdf.find("/ImageMask true"); at != std::string::npos;
       at = pdf.find("/ImageMask true", at + 1)) {
    // "/Length " is 8 characters long. What follows is a reference such as "7 0 R", and stoi stops
    // at the space, giving the object number and not the length itself.
    const std::size_t length_at = pdf.find("/Length ", at) + 8;
    const int length_object = std::stoi(pdf.substr(length_at));
    // Skips the object's heading to reach the number below it: a newline, the digits and the 7
    // characters of " 0 obj\n", so 8 plus the number of digits. The leading newline keeps object 7
    // from matching inside 17.
    const std::size_t value_at = pdf.find("\n" + std::to_string(length_object) + " 0 obj\n") +
                                 std::to_string(length_object).size() + 8;
    const auto length = static_cast<std::size_t>(std::stoul(pdf.substr(value_at)));
    // The 10 is the length of ">>\nstream\n"; the compressed bytes start right behind it.
    const std::size_t data = pdf.find(">>\nstream\n", at) + 10;
    std::string picture(std::size_t{8} << 20, '\0');
    // uncompress takes the room available in size and returns the length used. A full page at 720
    // dots an inch needs 765 * 7920 bytes, about 6 million, which fits in the 8 MiB; a larger
    // picture would fail the Z_OK check.
    uLongf size = static_cast<uLongf>(picture.size());
    EXPECT_EQ(
        uncompress(reinterpret_cast<Bytef*>(picture.data()), &size,
                   reinterpret_cast<const Bytef*>(pdf.data() + data), static_cast<uLong>(length)),
        Z_OK);
    picture.resize(size);
    pictures.push_back(picture);
  }
  return pictures;
}

TEST_F(Command, PdfPagesAreThePngPagesAtTheCompressionAsked) {
  Bytes s = twoPages();
  // The carriage return brings the head back to the margin, so this pattern is added to page 2 and
  // makes the two pages differ.
  s << Bytes{CR} << bitImage('K', Bytes{0xAA, 0x55, 0xFF});
  const std::string in = write("two.prn", s);
  // At 90 dots per inch a page is small enough to compare pixel by pixel.
  ASSERT_EQ(run({"--printer", "fx", "--dpi", "90", in, file("png.png")}), 0) << err_.str();
  auto read = [&](const std::string& name) {
    std::ifstream f(file(name), std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  };
  std::map<int, std::size_t> sizes;
  for (const int level : {0, 1, 9}) {
    const std::string name = "c" + std::to_string(level) + ".pdf";
    ASSERT_EQ(run({"--printer", "fx", "--dpi", "90", "--compression", std::to_string(level), in,
                   file(name)}),
              0)
        << err_.str();
    const std::string pdf = read(name);
    sizes[level] = pdf.size();
    const std::vector<std::string> pictures = pdfPictures(pdf);
    ASSERT_EQ(pictures.size(), 2u);
    for (int page = 0; page < 2; ++page) {
      const DecodedPng png = readPng("png-" + std::to_string(page + 1) + ".png");
      // A row is padded to whole bytes: a width of 765 takes 96 bytes, with 3 bits unused.
      const std::size_t stride = (png.width + 7) / 8;
      // An ASSERT, because the loops below index the picture by the PNG's size and would read past
      // a shorter one.
      ASSERT_EQ(pictures[page].size(), stride * png.height) << "page " << page + 1;
      // A mask paints its 0 bits: the ink of the PNG, pixel for pixel.
      int differ = 0;
      for (std::size_t y = 0; y < png.height; ++y) {
        for (std::size_t x = 0; x < png.width; ++x) {
          const auto byte = static_cast<std::uint8_t>(pictures[page][y * stride + x / 8]);
          // The leftmost pixel is the highest bit: x = 0 reads bit 7, and x = 9 reads bit 6 of the
          // second byte.
          const bool painted = ((byte >> (7 - x % 8)) & 1) == 0;
          if (painted != png.ink(static_cast<int>(x), static_cast<int>(y))) ++differ;
        }
      }
      EXPECT_EQ(differ, 0) << "page " << page + 1 << " at level " << level;
    }
  }
  // Level 0 stores the 1-bit pictures as they are; a higher level makes the file smaller.
  EXPECT_GT(sizes[0], std::size_t{(765 + 7) / 8 * 990});
  EXPECT_LT(sizes[9], sizes[1]);
  EXPECT_LT(sizes[1], sizes[0]);
}

TEST_F(Command, PagesDpiAndCompression) {
  Bytes three = twoPages();
  three << Bytes{'\f'} << bitImage('L', Bytes{0x80});
  const std::string in = write("three.prn", three);
  ASSERT_EQ(run({"--pages", "2-3", in, file("p.png")}), 0) << err_.str();
  // Files keep the page's number on the paper, so a selection of 2-3 starts at p-2 and not at p-1.
  EXPECT_FALSE(fs::exists(file("p-1.png")));
  EXPECT_TRUE(fs::exists(file("p-2.png")));
  EXPECT_TRUE(fs::exists(file("p-3.png")));
  ASSERT_EQ(run({"--pages", "-1", in, file("q.png")}), 0) << err_.str();
  // "-1" is a range open at its start, not an option. The name stays numbered although a single
  // page is written, because the paper has more.
  EXPECT_TRUE(fs::exists(file("q-1.png")));
  EXPECT_FALSE(fs::exists(file("q-2.png")));
  EXPECT_EQ(run({"--pages", "4-", in, file("r.png")}), 1);
  EXPECT_NE(err_.str().find("no page 4: the paper has 3 pages"), std::string::npos) << err_.str();

  // 72 dots per inch: the page is 612 pixels wide and a 1/72 inch dot one pixel.
  ASSERT_EQ(run({"--dpi", "72", in, file("low.png")}), 0) << err_.str();
  const DecodedPng low = readPng("low-1.png");
  EXPECT_EQ(low.width, 612u);
  EXPECT_EQ(low.height, 792u);
  // PNG stores its resolution per metre: 72 / 0.0254 is 2834.6, rounded to 2835.
  EXPECT_EQ(low.res_x, 2835u);
  // The quarter-inch margin is 72 / 4 = 18 pixels here, and the neighbours to the right and below
  // must be blank.
  EXPECT_TRUE(low.ink(18, 18));
  EXPECT_FALSE(low.ink(19, 18));
  EXPECT_FALSE(low.ink(18, 19));

  // The smallest files decode to the same pixels.
  std::array<TwoPassMatrix, 256> matrices{};
  // The shift by i % 3 gives three different dot patterns in turn, so the page holds enough detail
  // for the two compression settings to be compared.
  for (std::size_t i = 0; i < matrices.size(); ++i) matrices[i].fill(0x5A5A5Au >> (i % 3));
  const std::string font = write("font.prn", twoPassPrintFont(matrices));
  ASSERT_EQ(run({"--printer", "fx", font, file("fast.png")}), 0) << err_.str();
  ASSERT_EQ(run({"--compression", "9", "--printer", "fx", font, file("small.png")}), 0)
      << err_.str();
  // Compression may change the file size but not a single pixel.
  EXPECT_EQ(readPng("fast.png").rows, readPng("small.png").rows);
  EXPECT_LE(fs::file_size(file("small.png")), fs::file_size(file("fast.png")));
}

TEST_F(Command, OlderPagesAreLeftButSaid) {
  for (int i = 1; i <= 5; ++i) write("out-" + std::to_string(i) + ".png", Bytes{'o'});
  ASSERT_EQ(run({write("two.prn", twoPages()), file("out.png")}), 0) << err_.str();
  // Pages 1 and 2 of the five old files are overwritten by this run, so the message covers 3 to 5.
  EXPECT_NE(err_.str().find("older pages remain beyond the last one written: " + file("out-3.png") +
                            " to " + file("out-5.png") + " (not removed)"),
            std::string::npos)
      << err_.str();
  for (int i = 3; i <= 5; ++i) EXPECT_TRUE(fs::exists(file("out-" + std::to_string(i) + ".png")));
  // A one-page run beside them: all of them are older.
  ASSERT_EQ(run({write("one.prn", Bytes{'A'}), file("out.png")}), 0) << err_.str();
  // A lone page goes to out.png without a number, so even out-1.png, written by the run before,
  // now counts as older.
  EXPECT_NE(err_.str().find("remain beyond the last one written: " + file("out-1.png") + " to"),
            std::string::npos)
      << err_.str();
  ASSERT_EQ(run({write("lone.prn", Bytes{'A'}), file("alone.png")}), 0) << err_.str();
  // No numbered files share the name "alone", so nothing is said.
  EXPECT_EQ(err_.str().find("older pages"), std::string::npos) << err_.str();
}

TEST(OutputNames, FollowTheInputAndThePageCount) {
  EXPECT_EQ(defaultOutput("lpt1.prn"), "lpt1.png");
  // The dot belongs to the folder's name, so there is no extension to replace and ".png" is added.
  EXPECT_EQ(defaultOutput("dir.v2/capture"), "dir.v2/capture.png");
  // A leading dot does not start an extension either.
  EXPECT_EQ(defaultOutput(".hidden"), ".hidden.png");
  EXPECT_EQ(defaultOutput("lpt1.prn", ".pdf"), "lpt1.pdf");
  // The index counts from 0 and the name from 1; the last argument says that the page is the only
  // one, which leaves the name unnumbered.
  EXPECT_EQ(pageFileName("x.png", 0, true), "x.png");
  EXPECT_EQ(pageFileName("x.png", 0, false), "x-1.png");
  EXPECT_EQ(pageFileName("x.png", 2, false), "x-3.png");
  EXPECT_EQ(pageFileName("x", 1, false), "x-2.png");
}

// A page the user may not write is refused and left as it was (run as nobody when the tests run
// as root, who may write anything).
TEST_F(Command, APageTheUserMayNotWriteIsLeftWhole) {
  std::string prefix;
  // Root is not held back by mode bits, so the program has to run as another user. The folder is
  // opened to everyone so that only the mode of kept.png can cause the refusal.
  if (::geteuid() == 0) {
    if (std::system("command -v setpriv > /dev/null") != 0) GTEST_SKIP() << "no setpriv";
    prefix = "setpriv --reuid=nobody --regid=nogroup --clear-groups ";
    fs::permissions(dir_, fs::perms::all);
  }
  const std::string in = write("ok.prn", Bytes{'A'});
  const std::string kept = write("kept.png", Bytes{'o', 'l', 'd'});
  fs::permissions(kept, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string cmd =
      prefix + PRINTVIEW_BINARY + " " + in + " " + kept + " 2> " + file("err.txt");
  const int status = std::system(cmd.c_str());
  // system() returns a wait status, not an exit code; WEXITSTATUS means something only after a
  // normal exit.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::ifstream err(file("err.txt"));
  const std::string text{std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>()};
  EXPECT_NE(text.find("cannot write " + kept + ": Permission denied"), std::string::npos) << text;
  std::ifstream still(kept, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(still), std::istreambuf_iterator<char>()),
            "old");
  // Looks for leftovers whose names begin with ".glyphcraft"; a refused write must leave none.
  for (const auto& entry : fs::directory_iterator(dir_)) {
    EXPECT_EQ(entry.path().filename().string().rfind(".glyphcraft", 0), std::string::npos)
        << entry.path();
  }
}

// printview as a process of its own: its standard input a pipe the test writes, its messages
// and standard output files in the test's folder, TMPDIR as the test says. Ended by its id if
// a test gives up on it.
class PipedPrintview {
 public:
  // `file_limit`: the largest file it may write (RLIMIT_FSIZE), as on a full disk; 0: any.
  PipedPrintview(const std::vector<std::string>& args, const std::string& tmpdir,
                 const std::string& messages, rlim_t file_limit = 0) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      if (std::strncmp(*e, "TMPDIR=", 7) != 0) env.emplace_back(*e);
    }
    env.push_back("TMPDIR=" + tmpdir);
    std::vector<std::string> argv{PRINTVIEW_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argp, envp;
    for (std::string& a : argv) argp.push_back(a.data());
    for (std::string& e : env) envp.push_back(e.data());
    argp.push_back(nullptr);
    envp.push_back(nullptr);
    const std::string out = messages + ".out";
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    // A printview that ends early gives EPIPE to the test's writes, not SIGPIPE.
    old_pipe_ = std::signal(SIGPIPE, SIG_IGN);
    pid_ = ::fork();
    if (pid_ == 0) {
      const int err = ::open(messages.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int so = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (err < 0 || so < 0 || ::dup2(fds[0], 0) < 0 || ::dup2(so, 1) < 0 || ::dup2(err, 2) < 0) {
        ::_exit(127);
      }
      std::signal(SIGPIPE, SIG_DFL);
      if (file_limit != 0) {
        std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG
        const struct rlimit limit { file_limit, file_limit };
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(127);
      }
      ::execve(argp[0], argp.data(), envp.data());
      ::_exit(127);
    }
    ::close(fds[0]);
    in_ = fds[1];
  }
  ~PipedPrintview() {
    closeInput();
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    std::signal(SIGPIPE, old_pipe_);
  }
  PipedPrintview(const PipedPrintview&) = delete;
  PipedPrintview& operator=(const PipedPrintview&) = delete;

  pid_t pid() const { return pid_; }
  bool write(const Bytes& bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
      const ssize_t n = ::write(in_, bytes.data() + at, bytes.size() - at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      at += static_cast<std::size_t>(n);
    }
    return true;
  }
  void closeInput() {
    if (in_ >= 0) ::close(in_);
    in_ = -1;
  }
  // Its exit status (-1 when it did not exit), and in `usage` what it used.
  int finish(struct rusage& usage) {
    closeInput();
    int status = 0;
    if (pid_ <= 0 || ::wait4(pid_, &status, 0, &usage) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // The largest file under `folder` it has open now, in bytes; -1 when there is none.
  long long largestOpenFileIn(const std::string& folder) const {
    long long largest = -1;
    std::error_code ec;
    const fs::path fds = "/proc/" + std::to_string(pid_) + "/fd";
    for (const auto& fd : fs::directory_iterator(fds, ec)) {
      const fs::path target = fs::read_symlink(fd.path(), ec);
      if (ec || target.string().rfind(folder + "/", 0) != 0) continue;
      struct stat st {};
      if (::stat(fd.path().c_str(), &st) == 0) largest = std::max<long long>(largest, st.st_size);
    }
    return largest;
  }

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  void (*old_pipe_)(int) = SIG_DFL;
};

// Whether this build runs under AddressSanitizer (GCC says so one way, clang another).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// What this process holds in memory now.
long ownMemoryKib() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Waits, a bounded time, until `path` exists.
bool appears(const std::string& path, std::chrono::seconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!fs::exists(path)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

TEST_F(Command, APipeIsDrawnAsItComes) {
  // An FX capture (nothing decides the printer): the first page is written while the stream
  // is still coming, once the line on the second page has ended (CAN could still take it back
  // before).
  PipedPrintview pv({"--dpi", "72", "-", file("slow.png")}, dir_.string(), file("err.txt"));
  ASSERT_GT(pv.pid(), 0);
  ASSERT_TRUE(pv.write(twoPages() << Bytes{CR}));
  EXPECT_TRUE(appears(file("slow-1.png"), std::chrono::seconds(20)))
      << "page 1 was not written while the input was open";
  EXPECT_FALSE(fs::exists(file("slow-2.png")));
  ASSERT_TRUE(pv.write(Bytes{'\f'} << bitImage('L', Bytes{0x80})));
  struct rusage usage {};
  EXPECT_EQ(pv.finish(usage), 0) << readText(file("err.txt"));
  EXPECT_TRUE(fs::exists(file("slow-3.png")));
  EXPECT_NE(readText(file("err.txt"))
                .find("(guessed: no LQ-1500 or Proprinter command on the "
                      "first page;"),
            std::string::npos)
      << readText(file("err.txt"));
}

TEST_F(Command, AStreamPastTheLookAheadTakesBoundedDiskAndMemory) {
  // 64 MiB through the pipe, no command deciding the printer, nothing on it but a dot at each
  // end: what printview keeps in TMPDIR and its peak memory stay small.
  const std::string tmp = file("tmp");
  fs::create_directory(tmp);
  // A child's peak memory counts what its parent held when it forked: this process's, small
  // when the test runs alone, as ctest runs it, and what earlier tests freed is given back.
  ::malloc_trim(0);
  const long parent_kib = ownMemoryKib();
  PipedPrintview pv({"-", file("long.png")}, tmp, file("err.txt"));
  ASSERT_GT(pv.pid(), 0);
  ASSERT_TRUE(pv.write(bitImage('L', Bytes{0x80}) << Bytes{CR}));
  const Bytes blank(std::size_t{1} << 20, 0);
  long long scratch = -1;
  for (int mib = 0; mib < 64; ++mib) {
    ASSERT_TRUE(pv.write(blank)) << mib;
    scratch = std::max(scratch, pv.largestOpenFileIn(tmp));
  }
  ASSERT_TRUE(pv.write(Bytes{ESC, '$', 0, 1} << bitImage('L', Bytes{0x80})));
  struct rusage usage {};
  EXPECT_EQ(pv.finish(usage), 0) << readText(file("err.txt"));
  EXPECT_LE(scratch, static_cast<long long>(kGuessLookAhead));
  const DecodedPng png = readPng("long.png");
  EXPECT_TRUE(png.ink(180, 180));
  EXPECT_TRUE(png.ink(180 + 720 * 256 / 60, 180));  // 256/60 inch to the right
  // AddressSanitizer's shadow memory and quarantine are no measure of the program's own.
  if (kAddressSanitizer) {
    GTEST_SKIP() << "peak memory is not measured under AddressSanitizer (" << usage.ru_maxrss
                 << " KiB)";
  }
  constexpr long kBoundKib = 32L << 10;  // half the stream
  if (parent_kib < kBoundKib / 2) {
    EXPECT_LT(usage.ru_maxrss, kBoundKib) << "KiB";
  } else {
    ADD_FAILURE() << "this process holds " << parent_kib
                  << " KiB: run the test alone to measure printview's memory";
  }
}

TEST_F(Command, AScratchFileThatCannotBeMadeOrFillsUpIsNamed) {
  // A PDF file is put together in a scratch file: none, no PDF, and nothing read.
  const std::string missing = file("no-such-folder");
  {
    PipedPrintview pv({"-", file("out.pdf")}, missing, file("err.txt"));
    ASSERT_GT(pv.pid(), 0);
    pv.write(twoPages());
    struct rusage usage {};
    EXPECT_EQ(pv.finish(usage), 1);
  }
  EXPECT_NE(readText(file("err.txt"))
                .find("printview: cannot make a scratch file for " + file("out.pdf") + " in " +
                      missing + ": No such file or directory; nothing written"),
            std::string::npos)
      << readText(file("err.txt"));
  EXPECT_FALSE(fs::exists(file("out.pdf")));
  // A scratch file that fills up: no PDF either.
  Bytes dense;
  std::uint32_t noise = 1;
  for (int line = 0; line < 60; ++line) {
    Bytes columns(480);
    for (std::uint8_t& b : columns) {
      noise = noise * 1103515245u + 12345u;
      b = static_cast<std::uint8_t>(noise >> 24);
    }
    dense << bitImage('K', columns) << Bytes{CR, LF};
  }
  {
    PipedPrintview pv({"--printer", "fx", "-", file("full.pdf")}, dir_.string(), file("err.txt"),
                      64 << 10);
    ASSERT_GT(pv.pid(), 0);
    for (int page = 0; page < 4; ++page) pv.write(dense << Bytes{'\f'});
    struct rusage usage {};
    EXPECT_EQ(pv.finish(usage), 1);
  }
  EXPECT_NE(readText(file("err.txt"))
                .find("printview: cannot write the scratch file for " + file("full.pdf") + " in " +
                      dir_.string() + ": File too large; nothing written"),
            std::string::npos)
      << readText(file("err.txt"));
  EXPECT_FALSE(fs::exists(file("full.pdf")));
  // Pages from a pipe need no scratch file.
  PipedPrintview pv({"-", file("out.png")}, missing, file("err.txt"));
  ASSERT_GT(pv.pid(), 0);
  ASSERT_TRUE(pv.write(twoPages()));
  struct rusage usage {};
  EXPECT_EQ(pv.finish(usage), 0) << readText(file("err.txt"));
  EXPECT_TRUE(fs::exists(file("out-2.png")));
}

TEST(Program, RunsFromTheBuild) {
  const std::string cmd = std::string(PRINTVIEW_BINARY) + " --help > /dev/null";
  // A wait status of 0 means that the program was found, ran and exited with 0.
  EXPECT_EQ(std::system(cmd.c_str()), 0);
}

}  // namespace
}  // namespace printview
