/*
 * Checks font conversion at two levels: the library calls that recognise, read and write fonts,
 * and the `glyphcraft convert` command built on them. The library tests feed readFont with byte
 * strings and look at the Source it returns. The command tests go through runConvert with string
 * streams and a temporary folder, then check the exit status, the messages and the files left
 * behind. Status 0 means success, 1 that the work failed and 2 that the command line was unusable.
 * Special stream buffers stand in for a broken pipe and a full disk.
 */
#include "formats/convert.h"

#include <gtest/gtest.h>

#include <sstream>

#include "font_fixtures.h"
#include "formats/bdf.h"
#include "formats/format_error.h"
#include "formats/gzip.h"
#include "launcher/convert_command.h"
#include "lq/font_codec.h"
#include "normal/font_codec.h"
#include "sideways/font_codec.h"
#include "twopass/font_codec.h"

namespace {

using formats::Layout;

// Used to build the sample BDF and to work out the bytes expected from the command, which is run
// there without --codepage; that comparison therefore holds only while the command's default page
// agrees with this one.
const formats::CodePage kPc(formats::CodePage::Kind::kCp437);

// A BDF of two glyphs: A (8 wide, 8 high) and U+2554 (code 201 of the PC, absent in Latin-1);
// or only the second.
std::string smallBdf(bool with_a = true) {
  formats::GlyphSet set;
  set.ascent = 6;
  set.descent = 2;
  // Both glyphs touch the ascent: A has 8 rows from offset -2 and ends at 6, the box has 4 rows
  // from offset 2 and ends at 6 as well. Later checks on rows and clipping depend on these
  // offsets.
  set.glyphs = {fixtures::glyph(65,
                                {"..##....", ".#..#...", "#....#..", "######..", "#....#..",
                                 "#....#..", "........", "........"},
                                0, -2, 8),
                fixtures::glyph(201, {"########", "#.......", "#.######", "#.#....."}, 0, 2, 8)};
  // What is left is a font whose single glyph has no place in the proprinter layout, as the
  // failure test below needs.
  if (!with_a) set.glyphs.erase(set.glyphs.begin());
  return formats::writeBdf(set, kPc);
}

// Overwrites the first bytes and leaves the length as it was, provided the file is at least as
// long as `start`. The rest of the file remains what the editor's encoder wrote.
std::string withStart(std::string file, std::string_view start) {
  file.replace(0, start.size(), start);
  return file;
}

TEST(ReadFont, EditorFilesWithForeignLookingStartsAreTheEditors) {
  const std::string two = twopass::codec::encode({});
  const std::string tiny = sideways::codec::encode({}, 11);
  // `type` is the number expected in sideways_type. It is 0 for the layouts that have no types.
  const struct {
    std::string name, file;
    Layout layout;
    int type;
  } cases[] = {
      {"two-pass starting STARTFONT", withStart(two, "STARTFONT 2.1\n"), Layout::kTwoPass, 0},
      {"two-pass starting with gzip's magic", withStart(two, "\x1F\x8B\x08"), Layout::kTwoPass, 0},
      {"two-pass starting with PNG's", withStart(two, "\x89PNG\r\n\x1A\n"), Layout::kTwoPass, 0},
      {"TINY starting with PSF1's", withStart(tiny, "\x36\x04\x00\x02"), Layout::kSideways, 1},
      {"LARGE starting with PSF2's", withStart(sideways::codec::encode({}, 15), "\x72\xB5\x4A\x86"),
       Layout::kSideways, 5},
      {"LQ", lq::codec::encode(std::vector<lq::codec::Character>(1), {}), Layout::kLq, 0},
      {"FX", normal::codec::encodeFx(std::vector<normal::codec::Character>(1), {}), Layout::kFx, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const formats::Source s = formats::readFont(c.file, {});
    // The next two checks dereference the layout, so a file taken for a foreign font has to end
    // the test here.
    ASSERT_TRUE(s.layout);
    EXPECT_EQ(s.layout->layout, c.layout);
    EXPECT_EQ(s.layout->sideways_type, c.type);
  }
}

TEST(ReadFont, ForeignFontsByContent) {
  const std::string bdf = smallBdf();
  const formats::Source plain = formats::readFont(bdf, {});
  EXPECT_EQ(plain.format, "BDF font");
  EXPECT_EQ(plain.set.glyphs.size(), 2u);
  EXPECT_EQ(plain.missing, 253);
  // The wrapper is removed before the font is recognised, and the reported format name keeps a
  // mark of it.
  const formats::Source packed = formats::readFont(formats::gzip(bdf), {});
  EXPECT_EQ(packed.format, "gzip'd BDF font");
  ASSERT_EQ(packed.set.glyphs.size(), 2u);
  EXPECT_EQ(packed.set.glyphs[1].bitmap, plain.set.glyphs[1].bitmap);

  // Latin-1 has no U+2554, so the box leaves the set and is counted as out of range, while A
  // stays.
  formats::ReadOptions latin1;
  latin1.page = formats::CodePage(formats::CodePage::Kind::kLatin1);
  const formats::Source mapped = formats::readFont(bdf, latin1);
  EXPECT_EQ(mapped.set.glyphs.size(), 1u);
  EXPECT_EQ(mapped.out_of_range, 1);

  // Four ways to fail: text of no known format, a PSF1 header with no glyphs after it, gzip around
  // something that is no font, and a BDF cut off halfway. The explicit length 4 fixes how many
  // bytes the PSF1 string takes.
  for (const std::string& bad : {std::string("hello"), std::string("\x36\x04\x02\x08", 4),
                                 formats::gzip("not a font"), bdf.substr(0, bdf.size() / 2)}) {
    EXPECT_THROW(formats::readFont(bad, {}), formats::FormatError) << bad.substr(0, 8);
  }
}

TEST(Targets, NamesAndExtensions) {
  EXPECT_EQ(formats::targetNamed("lq-proportional")->editor.layout, Layout::kLqProportional);
  EXPECT_EQ(formats::targetNamed("psf1")->format, formats::Format::kPsf1);
  // PCF can be read but is not offered as a target, so the name yields an empty optional.
  EXPECT_FALSE(formats::targetNamed("pcf"));
  // An empty `format` means the name gives no target. Among those, `psf` is a bare name without a
  // dot, and .gz is accepted after .psf and .psfu but not after .bdf.
  const struct {
    std::string_view name;
    std::optional<formats::Format> format;
    bool gzip;
  } cases[] = {
      {"a.bdf", formats::Format::kBdf, false},
      {"a.psf", formats::Format::kPsf, false},
      {"a.psfu.gz", formats::Format::kPsf, true},
      {"a.psf.gz", formats::Format::kPsf, true},
      {"a.png", formats::Format::kPng, false},
      {"a.bdf.gz", std::nullopt, false},
      {"a.fnt", std::nullopt, false},
      {"psf", std::nullopt, false},
  };
  for (const auto& c : cases) {
    const auto t = formats::targetForName(c.name);
    // Once both sides are known to agree, skipping an empty `t` also guarantees that `c.format`
    // holds a value when it is dereferenced below.
    ASSERT_EQ(t.has_value(), c.format.has_value()) << c.name;
    if (!t) continue;
    EXPECT_EQ(t->format, *c.format) << c.name;
    EXPECT_EQ(t->gzip, c.gzip) << c.name;
  }
}

class ConvertCommand : public ::testing::Test {
 protected:
  // Puts the command's own name first, as runConvert expects, and empties both outputs so that a
  // check sees the text of the latest run alone. `input` is not reset: a test that reads it twice
  // has to do that itself.
  int run(std::vector<std::string> args) {
    args.insert(args.begin(), "convert");
    out.str("");
    err.str("");
    return launcher::runConvert(args, input, out, err);
  }
  std::string file(std::string_view name) { return dir.file(name); }

  fixtures::TempDir dir;
  std::istringstream input;  // standard input
  std::ostringstream out;
  std::ostringstream err;
};

TEST_F(ConvertCommand, UnusableCommandLinesExitTwoWithAHint) {
  fixtures::writeFile(file("a.bdf"), smallBdf());
  // The input is a real, sound font, so a status of 2 can only come from the command line.
  const std::string in = file("a.bdf");
  const std::string fnt = file("a.fnt");
  const struct {
    std::vector<std::string> args;
    std::string_view says;
  } cases[] = {
      {{"--bogus", in, fnt}, "unknown option '--bogus'"},
      {{"--to"}, "option '--to' needs a value"},
      {{in}, "give one INPUT and one OUTPUT"},
      {{"--to", "pcf", in, fnt}, "the formats are fx, proprinter,"},
      {{in, fnt}, "name it .bdf, .psf, .psf.gz, .hex, .otb, .png, .ttf or .woff2, or give --to"},
      {{"--help=x"}, "option '--help' takes no value"},
      {{"--version=2"}, "option '--version' takes no value"},
      {{"--settings", "YYYY", in, file("b.bdf")}, "--settings is for the editors' formats"},
      {{"--to", "fx", "--settings", "YYN", in, fnt}, "the fx layout takes 4 replies"},
      {{"--to", "fx", "--spacing", "1,1", in, fnt}, "--spacing is for lq-draft"},
      {{"--to", "lq", "--spacing", "1", in, fnt}, "--spacing takes L,R"},
      {{"--to", "sideways", "--type", "8", in, fnt}, "--type must be a whole number from 1 to 7"},
      {{"--size", "0", in, fnt}, "--size must be a whole number from 1 to 1024"},
      {{"--codepage", "cp850", in, fnt}, "unknown code page 'cp850'"},
      {{"--to", "sideways", in, fnt}, "--to sideways needs --type 1 to 7"},
      {{"--to", "fx", "--aspect", "round", in, fnt}, "--aspect is printer or square"},
      {{"--aspect", "square", in, file("b.bdf")}, "--aspect is for the editors' formats"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.args), 2) << c.says;
    EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("Try 'glyphcraft convert --help'"), std::string::npos);
  }
  // No refused command line may leave its output file behind, not even an empty one.
  EXPECT_FALSE(std::filesystem::exists(fnt));
}

TEST_F(ConvertCommand, NothingWrittenExitsOne) {
  fixtures::writeFile(file("a.bdf"), smallBdf());
  fixtures::writeFile(file("box.bdf"), smallBdf(false));
  fixtures::writeFile(file("junk"), "hello");
  std::filesystem::create_directory(file("folder.bdf"));
  const struct {
    std::vector<std::string> args;
    // An owning string, not a view: one message is joined from the temporary folder's path, and a
    // view of that temporary would dangle.
    std::string says;
  } cases[] = {
      {{file("missing.bdf"), file("o.png")}, "cannot open it: No such file or directory"},
      {{file("folder.bdf"), file("o.png")},
       file("folder.bdf") + ": cannot read it: it is a folder; nothing written"},
      {{file("junk"), file("o.png")}, "the format cannot be told from the content"},
      {{"--to", "proprinter", file("box.bdf"), file("o.fnt")},
       "no glyph of the font fits the proprinter layout"},
      {{file("a.bdf"), file("folder.bdf")}, "is not a regular file; nothing written"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.args), 1) << c.says;
    EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
  }
  EXPECT_FALSE(std::filesystem::exists(file("o.png")));
  EXPECT_FALSE(std::filesystem::exists(file("o.fnt")));
}

// Standard input that breaks after a part of a font.
class BreakingInput : public std::streambuf {
 public:
  explicit BreakingInput(std::string bytes) : bytes_(std::move(bytes)) {
    // The read area points into the object's own copy of the bytes, so it stays valid as long as
    // the buffer lives.
    setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
  }

 protected:
  // Called once the given bytes are used up. The istream's own read functions catch the exception
  // and set badbit, which differs from the eofbit of an input that simply ends.
  int_type underflow() override { throw std::ios_base::failure("the pipe broke"); }

 private:
  std::string bytes_;
};

TEST_F(ConvertCommand, AStandardInputThatBreaksIsSaidAndNothingIsWritten) {
  // Forty bytes reach past the STARTFONT line but stop well before the end, so there is a
  // believable start of a font and then the failure.
  BreakingInput breaking(smallBdf().substr(0, 40));
  std::istream broken(&breaking);
  // Calls the command directly, because run() would hand it the fixture's `input`.
  EXPECT_EQ(launcher::runConvert({"convert", "--to", "bdf", "-", file("o.bdf")}, broken, out, err),
            1);
  EXPECT_NE(err.str().find("glyphcraft convert: standard input: cannot read it: "),
            std::string::npos)
      << err.str();
  EXPECT_FALSE(std::filesystem::exists(file("o.bdf")));
}

TEST_F(ConvertCommand, WritesTheFormatAskedForAndReports) {
  fixtures::writeFile(file("a.bdf"), smallBdf());
  // The runs in this test build on each other: a.fnt made here is read again for b.psf.gz and
  // l.bdf, and b.psf.gz in turn for c.font. ASSERT stops the test at the first link that fails.
  ASSERT_EQ(
      run({"--to", "fx", "--settings", "NNNN", "--aspect", "square", file("a.bdf"), file("a.fnt")}),
      0)
      << err.str();
  EXPECT_EQ(err.str(), "glyphcraft convert: " + file("a.fnt") +
                           ": 2 glyphs as fx (read as BDF font); 0 clipped, 0 narrowed, 253 "
                           "missing, 0 out of range\n");
  const std::string fx = fixtures::readFile(file("a.fnt"));
  // A's box reaches two rows below the baseline: shifted down, 8 wide.
  EXPECT_EQ(fx.substr(0, 6), std::string("\x1b&\x00\x41\x41\x08", 6));
  const normal::codec::Decoded d = normal::codec::decode(fx);
  ASSERT_EQ(d.characters.size(), 2u);
  EXPECT_EQ(d.characters[1].code, 201);
  // Six rows above the baseline: the box's top row is row 1 of the seven.
  EXPECT_EQ(d.characters[1].columns[1], 0x40);

  // Fitted to the FX's columns, the box drawing is too wide for them.
  ASSERT_EQ(run({"--to", "fx", file("a.bdf"), file("w.fnt")}), 0) << err.str();
  EXPECT_NE(err.str().find("0 clipped, 1 narrowed, 253 missing"), std::string::npos) << err.str();

  ASSERT_EQ(run({file("a.fnt"), file("b.psf.gz")}), 0) << err.str();
  const std::string psf = formats::gunzip(fixtures::readFile(file("b.psf.gz")), 1 << 20);
  EXPECT_EQ(psf.substr(0, 4), "\x72\xB5\x4A\x86");
  // The extension .font names no target, so --to is needed here; the gzipped PSF is recognised by
  // its content.
  ASSERT_EQ(run({"--to", "psf1", file("b.psf.gz"), file("c.font")}), 0) << err.str();
  EXPECT_EQ(fixtures::readFile(file("c.font")).substr(0, 2), "\x36\x04");

  // The FX file holds codes, not characters, so the page chosen on reading decides the meaning of
  // 201. In Latin-1 it is U+00C9, which is 201 in decimal; in code page 437 it would be U+2554,
  // which is 9556.
  ASSERT_EQ(run({"--codepage", "latin1", file("a.fnt"), file("l.bdf")}), 0) << err.str();
  const std::string bdf = fixtures::readFile(file("l.bdf"));
  EXPECT_NE(bdf.find("ENCODING 201\n"), std::string::npos);
  EXPECT_EQ(bdf.find("ENCODING 9556\n"), std::string::npos);

  ASSERT_EQ(run({"--to", "sideways", "--type", "1", file("a.bdf"), file("s.fnt")}), 0);
  EXPECT_NE(err.str().find("2 glyphs as sideways type 1 (read as BDF font); 0 clipped, 1 narrowed"),
            std::string::npos)
      << err.str();
  EXPECT_EQ(fixtures::readFile(file("s.fnt")).size(), 2817u);

  EXPECT_EQ(run({"--help"}), 0);
  EXPECT_NE(out.str().find("Usage: glyphcraft convert [options] INPUT OUTPUT"), std::string::npos);
}

// A disk that is full: every write fails.
class FullBuffer : public std::streambuf {
 protected:
  // There is no put area, so every character written arrives here. Returning eof makes the ostream
  // set badbit, which is how the command can notice the failure.
  int_type overflow(int_type) override { return traits_type::eof(); }
};

TEST_F(ConvertCommand, DashIsStandardInputAndOutput) {
  input.str(smallBdf());
  ASSERT_EQ(run({"--to", "psf", "-", "-"}), 0) << err.str();
  // Standard output has to hold the font's bytes and nothing else, so the report goes to standard
  // error even on success.
  EXPECT_EQ(out.str(),
            formats::writeFont(formats::readFont(smallBdf(), {}), *formats::targetNamed("psf"), kPc)
                .bytes);
  EXPECT_NE(err.str().find("standard output: 2 glyphs as PSF2"), std::string::npos) << err.str();
  // A dash must not be taken for a file name in the current folder.
  EXPECT_FALSE(std::filesystem::exists("-"));

  // The first run read the stream to its end. str() replaces the text but keeps the state flags,
  // so without clear() the next read would fail at once.
  input.clear();
  input.str("not a font");
  EXPECT_EQ(run({"-", file("a.bdf")}), 1);
  EXPECT_NE(err.str().find("glyphcraft convert: standard input: the format cannot be told"),
            std::string::npos)
      << err.str();
}

TEST_F(ConvertCommand, VersionAndHelpFailWhenTheyCannotBeWritten) {
  ASSERT_EQ(run({"--version"}), 0);
  EXPECT_EQ(out.str().rfind("glyphcraft convert ", 0), 0u);
  // Longer than the bare prefix and newline, so some version text must stand between them.
  EXPECT_GT(out.str().size(), std::string("glyphcraft convert \n").size());
  FullBuffer full;
  std::ostream to_full(&full);
  for (const char* option : {"--help", "--version"}) {
    err.str("");
    EXPECT_EQ(launcher::runConvert({"convert", option}, input, to_full, err), 1) << option;
    EXPECT_NE(err.str().find("cannot write standard output"), std::string::npos);
    // A failed write leaves the stream marked bad. Without clearing it, the next run would fail
    // before it reached the buffer, whatever the command did.
    to_full.clear();
  }
  fixtures::writeFile(file("a.bdf"), smallBdf());
  // The same failure with a converted font instead of help text: a conversion whose output cannot
  // be written must not report success.
  EXPECT_EQ(
      launcher::runConvert({"convert", "--to", "bdf", file("a.bdf"), "-"}, input, to_full, err), 1);
}

}  // namespace
