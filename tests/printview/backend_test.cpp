// printview as a CUPS backend: its device URI, its jobs' names, a job run as the scheduler runs
// it, and queues of a scheduler of the test's own.
#include "printview/backend.h"

#include <cups/backend.h>
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <sstream>

#include "job_tests.h"
#include "printer_servers.h"
#include "streams.h"

namespace printview {
namespace {

namespace fs = std::filesystem;
using namespace test;

// The iterator range carries the length, so a zero byte inside a job stays in the string and does
// not end it.
std::string text(const Bytes& b) {
  return std::string(b.begin(), b.end());
}

// Two pages, a dot column at the top of each.
std::string twoPages() {
  // The form feed stands only between the images. The second page is ended by the end of the job,
  // and the tests still expect it to be printed and counted.
  return text(bitImage('L', Bytes{0xFF}) << Bytes{'\f'} << bitImage('L', Bytes{0xFF}));
}

// Letter-quality mode and a line: a stream only the LQ-1500 is guessed for.
std::string lqStream() {
  // The string_view adds the characters of the line without the literal's closing zero byte, which
  // would otherwise go into the job.
  return text(Bytes{ESC, 'x', 1} << std::string_view("LQ text\r\n"));
}

// A setting that is left out keeps its default: no family, which leaves the printer to be guessed,
// PDF pages and 720 dpi. One slash or three before the folder mean the same, %20 in the folder
// becomes a space, the settings may come in any order, and an & with nothing after it is let pass.
TEST(DeviceUri, ReadsTheFolderAndTheSettings) {
  const struct {
    const char* uri;
    const char* folder;
    std::optional<Family> family;
    bool png;
    int dpi;
  } cases[] = {
      {"printview:/var/spool/printview", "/var/spool/printview", std::nullopt, false, 720},
      {"printview:///var/spool/printview?printer=fx", "/var/spool/printview", Family::kFx, false,
       720},
      {"printview:/tmp/a%20b?printer=lq1500&format=png&dpi=300", "/tmp/a b", Family::kLq1500, true,
       300},
      {"printview:/p?format=pdf&printer=proprinter&", "/p", Family::kProprinter, false, 720},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    std::string why;
    const auto device = parseDeviceUri(c.uri, why);
    ASSERT_TRUE(device) << why;
    EXPECT_EQ(device->folder, c.folder);
    EXPECT_EQ(device->settings.family, c.family);
    EXPECT_EQ(device->settings.png, c.png);
    EXPECT_EQ(device->settings.dpi, c.dpi);
  }
  // The paper's width has to reach the reading of the stream as well as the drawing. With
  // paper=14.875 the line length must be the one lineLengthFor gives for the new width, not the
  // one for the default kPaperWidth.
  std::string why;
  const auto wide = parseDeviceUri("printview:/p?paper=14.875", why);
  ASSERT_TRUE(wide) << why;
  EXPECT_EQ(wide->settings.read.line_length, lineLengthFor(wide->settings.paper_width));
  EXPECT_GT(wide->settings.paper_width, kPaperWidth);
}

// Each refusal is known by a part of its message, so the rest of the wording may change. An escape
// that is cut short (%2) or not hexadecimal (%zz) counts as no folder. A setting given twice is
// checked both times: in printer=fx&printer=fx85 the good first value does not hide the bad second
// one.
TEST(DeviceUri, SaysWhatItCannotUse) {
  const struct {
    const char* uri;
    const char* said;
  } cases[] = {
      {"socket://host", "does not begin with printview:"},
      {"printview:", "names no folder"},
      {"printview:relative/folder", "names no folder"},
      {"printview:/p%2", "names no folder"},
      {"printview:/p%zz", "names no folder"},
      {"printview:/p?printer=fx85", "unknown printer \"fx85\""},
      {"printview:/p?printer=fx&printer=fx85", "unknown printer \"fx85\""},
      {"printview:/p?format=tiff", "unknown format \"tiff\""},
      {"printview:/p?dpi=20000", "dpi needs a number from 72 to 1440"},
      {"printview:/p?paper=30", "paper needs a width from 3 to 16 inches"},
      {"printview:/p?colour=red", "unknown setting \"colour\""},
      {"printview:/p?printer", "has no value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    std::string why;
    EXPECT_FALSE(parseDeviceUri(c.uri, why));
    EXPECT_NE(why.find(c.said), std::string::npos) << why;
  }
}

// The number is padded to five digits, and a longer one is kept whole. Each run of other
// characters becomes one underscore, and none is left at the start: in carol's title "/../."
// between "carol" and "report" gives a single "_", and the first "/" gives nothing. The two bytes
// of an accented letter make one underscore too. A title with nothing left is "untitled", and 300
// letters are cut to 64.
TEST(JobFileName, IsTheJobsNumberUserAndTitleAsSafeFileNameParts) {
  const struct {
    BackendJob job;
    std::string name;
  } cases[] = {
      {{"12", "alice", "Invoices"}, "00012-alice-Invoices"},
      {{"1234567", "bob", "x"}, "1234567-bob-x"},
      // A title is often a path, or has spaces and a leading dot: no folder, no hidden file.
      {{"3", "carol", "/home/carol/../.report  (final).prn"},
       "00003-carol-home_carol_report_final_prn"},
      {{"4", "dave", ""}, "00004-dave-untitled"},
      {{"5", "d\xC3\xA9nise", "\xE2\x82\xAC"}, "00005-d_nise-untitled"},
      {{"6", "eve", std::string(300, 'T')}, "00006-eve-" + std::string(64, 'T')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.job.title);
    EXPECT_EQ(jobFileBase(c.job), c.name);
  }
}

// A job's bytes that fail to be read after `good` of them.
class FailingSource : public ByteSource {
 public:
  FailingSource(std::string bytes, std::size_t good) : bytes_(std::move(bytes)), good_(good) {}
  std::size_t read(std::uint8_t* into, std::size_t size) override {
    // The inner min keeps the unsigned subtraction from wrapping below zero. With 10 good bytes, 8
    // of them read and 4 asked for, n is 2; the read after that gets 0.
    const std::size_t n = std::min(size, good_ - std::min(good_, at_));
    std::copy_n(bytes_.data() + at_, n, into);
    at_ += n;
    // A read of no bytes is also how a source ends, so error() is what tells a failure from the
    // end of the job. It is set only once the good bytes have been handed over, so the backend can
    // draw pages from them first.
    if (n == 0) error_ = EIO;
    return n;
  }
  int error() const override { return error_; }

 private:
  std::string bytes_;
  std::size_t good_;
  std::size_t at_ = 0;
  int error_ = 0;
};

// Runs the backend inside the test's own process, with string streams in place of standard output
// (shown_) and standard error (said_). GoogleTest builds a new fixture for each test, so each
// starts with an empty output folder.
class Backend : public ::testing::Test {
 protected:
  // The folder must be there before a job is run: the backend does not make a missing one but
  // stops the queue, as a test below checks.
  void SetUp() override { fs::create_directory(out()); }
  std::string out() const { return dir_.path("out"); }
  std::string uri(const std::string& query = "") const { return "printview:" + out() + query; }

  // The backend as the scheduler runs it: `args` after argv[0], the job from `input`.
  int run(std::vector<std::string> args, const std::string& device_uri, ByteSource& input,
          const std::atomic<bool>* stop = nullptr) {
    // CUPS gives a backend its device URI both as argv[0] and in the environment variable
    // DEVICE_URI, so the URI is passed on in both places. The streams are emptied first, so that
    // said() tells of the latest run only.
    args.insert(args.begin(), device_uri);
    said_.str("");
    shown_.str("");
    return runBackend(args, device_uri.c_str(), input, shown_, said_, stop);
  }
  int run(std::vector<std::string> args, const std::string& device_uri, const std::string& input) {
    SpanSource source({reinterpret_cast<const std::uint8_t*>(input.data()), input.size()});
    return run(std::move(args), device_uri, source);
  }
  std::string said() const { return said_.str(); }
  bool saidLine(const std::string& line) const {
    // The newline put in front lets the first line match like the others. Whole lines are
    // compared: "PAGE: 1 1" is not found in "PAGE: 1 10", nor in a last line that has no newline
    // yet.
    return ("\n" + said_.str()).find("\n" + line + "\n") != std::string::npos;
  }

  TempDir dir_;
  std::ostringstream said_;
  std::ostringstream shown_;
};

// The program's name alone, with no device URI, asks the backend to list its device, which is how
// CUPS looks for devices. Two arguments after it are too few for a job and give the usage and a
// failed job. In none of the three runs may a file be left in the folder.
TEST_F(Backend, WithoutArgumentsItNamesItsDeviceAndOtherwiseWantsAJob) {
  SpanSource none({});
  std::vector<std::string> args{"printview"};
  EXPECT_EQ(runBackend(args, nullptr, none, shown_, said_), CUPS_BACKEND_OK);
  EXPECT_EQ(shown_.str().rfind("direct printview \"Unknown\" \"", 0), 0u) << shown_.str();
  EXPECT_EQ(run({"1", "alice"}, uri(), ""), CUPS_BACKEND_FAILED);
  EXPECT_NE(said().find("Usage: printview job-id user title copies options [file]"),
            std::string::npos);
  // A URI that names no folder stops the queue: every job would fail alike.
  EXPECT_EQ(run({"1", "alice", "t", "1", ""}, "printview:?printer=fx", twoPages()),
            CUPS_BACKEND_STOP);
  EXPECT_NE(said().find("ERROR: the device URI"), std::string::npos) << said();
  EXPECT_TRUE(namesIn(out()).empty());
}

// The same bytes come once from a file named as the sixth argument and once from standard input
// with five arguments. Both PDFs must have the pages that the printview command draws, so neither
// way in may change the job.
TEST_F(Backend, AJobIsOnePdfOfWhatPrintviewDrawsOfTheSameBytes) {
  const std::string job = twoPages();
  const std::string file = dir_.path("d00012-001");
  writeWhole(file, job);
  // An empty input beside the job's file: pages can come out only if the backend opens the file it
  // was given.
  SpanSource none({});
  // The scheduler names the job's file; a job from standard input has none.
  ASSERT_EQ(run({"12", "alice", "Two pages", "1", "", file}, uri("?printer=fx"), none),
            CUPS_BACKEND_OK)
      << said();
  EXPECT_TRUE(saidLine("PAGE: 1 1")) << said();
  EXPECT_TRUE(saidLine("PAGE: 2 1")) << said();
  // A job that can be written takes back the reason an earlier one may have set on the queue. The
  // minus removes it, as the plus in the locked folder's test adds it.
  EXPECT_TRUE(saidLine("STATE: -printview-folder-not-writable-error")) << said();
  EXPECT_TRUE(saidLine("ATTR: job-media-progress=100")) << said();
  ASSERT_EQ(run({"13", "bob", "From a pipe", "1", ""}, uri("?printer=fx"), job), CUPS_BACKEND_OK)
      << said();
  EXPECT_EQ(namesIn(out()),
            (std::vector<std::string>{"00012-alice-Two_pages.pdf", "00013-bob-From_a_pipe.pdf"}));
  const std::string want = printviewPdf(job, dir_, {"--printer", "fx"});
  // Makes sure that the reference itself has both pages before the jobs' files are compared with
  // it.
  EXPECT_EQ(pdfPages(want), 2);
  EXPECT_SAME_PAGES(readWhole(out() + "/00012-alice-Two_pages.pdf"), want);
  EXPECT_SAME_PAGES(readWhole(out() + "/00013-bob-From_a_pipe.pdf"), want);
}

// Pages are numbered only when a job has more than one: job 7 gives t-1 and t-2, job 8 just t.
// When job 8 comes again its name is taken, so the new file gets _2 and the earlier one stays.
TEST_F(Backend, PngPagesAreNamedFromTheJobAndNeverReplaceAnEarlierOne) {
  ASSERT_EQ(run({"7", "bob", "t", "1", ""}, uri("?format=png&printer=fx"), twoPages()),
            CUPS_BACKEND_OK)
      << said();
  ASSERT_EQ(run({"8", "bob", "t", "1", ""}, uri("?format=png&printer=fx"), lqStream()),
            CUPS_BACKEND_OK);
  // The same job's number again (a scheduler whose jobs began anew): a name of its own.
  ASSERT_EQ(run({"8", "bob", "t", "1", ""}, uri("?format=png&printer=fx"), lqStream()),
            CUPS_BACKEND_OK);
  EXPECT_EQ(namesIn(out()), (std::vector<std::string>{"00007-bob-t-1.png", "00007-bob-t-2.png",
                                                      "00008-bob-t.png", "00008-bob-t_2.png"}));
  const std::string reference = dir_.path("reference.png");
  writeWhole(dir_.path("two.prn"), twoPages());
  std::istringstream none;
  std::ostringstream ignored;
  // The command numbers its pages from the output name in the same way, giving reference-1.png and
  // reference-2.png. The PNG files are then compared byte for byte, not just by how they look.
  ASSERT_EQ(
      runCommand({"--printer", "fx", dir_.path("two.prn"), reference}, {none, ignored, ignored}),
      0);
  EXPECT_EQ(readWhole(out() + "/00007-bob-t-1.png"), readWhole(dir_.path("reference-1.png")));
  EXPECT_EQ(readWhole(out() + "/00007-bob-t-2.png"), readWhole(dir_.path("reference-2.png")));
}

// With no printer in the URI the choice is made anew for each job, so one queue gives lq1500 for
// the first job and fx for the second. A printer in the URI wins even over a stream that would be
// guessed otherwise.
TEST_F(Backend, ThePrinterIsTheUrisOrGuessedForEachJob) {
  ASSERT_EQ(run({"1", "u", "lq", "1", ""}, uri(), lqStream()), CUPS_BACKEND_OK);
  EXPECT_NE(said().find("INFO: printer lq1500 (guessed: "), std::string::npos) << said();
  ASSERT_EQ(run({"2", "u", "fx", "1", ""}, uri(), twoPages()), CUPS_BACKEND_OK);
  EXPECT_NE(said().find("INFO: printer fx (guessed: "), std::string::npos) << said();
  ASSERT_EQ(run({"3", "u", "asked", "1", ""}, uri("?printer=fx"), lqStream()), CUPS_BACKEND_OK);
  // The whole line has to match, so this also shows that nothing is said of a guess when the URI
  // names the printer.
  EXPECT_TRUE(saidLine("INFO: printer fx")) << said();
  const std::string as_lq = printviewPdf(lqStream(), dir_, {"--printer", "lq1500"});
  const std::string as_fx = printviewPdf(lqStream(), dir_, {"--printer", "fx"});
  // The two drawings must differ, or the comparisons below would hold whichever printer had been
  // used.
  ASSERT_NE(pdfStreams(as_lq), pdfStreams(as_fx));
  EXPECT_SAME_PAGES(readWhole(out() + "/00001-u-lq.pdf"), as_lq);
  EXPECT_SAME_PAGES(readWhole(out() + "/00003-u-asked.pdf"), as_fx);
}

// Three ways for a folder to be of no use: "locked" belongs to another user, "missing" is not made
// at all, and "plain" is a file. Each must stop the queue, since the next job would fail in the
// same way.
TEST_F(Backend, AFolderItCannotWriteStopsTheQueueWithAReasonAndWritesNothing) {
  fs::create_directory(dir_.path("locked"));  // root's, which nobody may not write
  writeWhole(dir_.path("plain"), "");
  fs::create_directory(dir_.path("said"));
  // The messages are written to files here by the user nobody and read back after asNobody
  // returns, which hands over only the status.
  fs::permissions(dir_.path("said"), fs::perms::all);
  // Others may pass through the test's root folder but not list it or write in it. Without the
  // right to pass, the locked folder could not even be reached and the test would not show what it
  // is for; with the right to write, the missing folder could be made.
  fs::permissions(dir_.root(),
                  fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  for (const char* folder : {"locked", "missing", "plain"}) {
    SCOPED_TRACE(folder);
    const std::string path = dir_.path(folder);
    const std::string said_path = dir_.path("said/" + std::string(folder));
    const int status = asNobody([&] {
      SpanSource job({reinterpret_cast<const std::uint8_t*>("AB"), 2});
      std::ostringstream err, shown;
      const int s = runBackend({"printview:" + path, "1", "u", "t", "1", ""},
                               ("printview:" + path).c_str(), job, shown, err);
      std::ofstream(said_path) << err.str();
      return s;
    });
    if (status == -1) GTEST_SKIP() << "no user nobody";
    EXPECT_EQ(status, CUPS_BACKEND_STOP);
    const std::string err = readWhole(said_path);
    EXPECT_NE(err.find("STATE: +printview-folder-not-writable-error\n"), std::string::npos) << err;
    EXPECT_NE(err.find("ERROR: cannot write the jobs to " + path + ": "), std::string::npos) << err;
  }
  EXPECT_TRUE(namesIn(dir_.path("locked")).empty());
}

// A failed read and a job that is called off both leave the folder empty, but they end
// differently: the first is a failed job, the second is OK because it was asked for. Both are
// tried for PDF and for PNG, where pages are files of their own.
TEST_F(Backend, AJobThatFailsOrIsCalledOffLeavesNoFileAtAll) {
  // Past the first page, so that a page had been drawn when the reading failed.
  const std::string job = twoPages() + "\f" + twoPages();
  for (const char* query : {"?printer=fx", "?printer=fx&format=png"}) {
    SCOPED_TRACE(query);
    // The job has four pages and its last three bytes cannot be read, so the first page has been
    // reported by the time the error comes. The source is made anew for each query because it
    // keeps its place.
    FailingSource failing(job, job.size() - 3);
    EXPECT_EQ(run({"1", "u", "t", "1", ""}, uri(query), failing), CUPS_BACKEND_FAILED);
    EXPECT_NE(said().find("ERROR: cannot read the job: "), std::string::npos) << said();
    EXPECT_NE(said().find("PAGE: 1 1"), std::string::npos) << said();
    // The flag is already set when the run begins, so the result does not depend on timing.
    const std::atomic<bool> stop{true};
    SpanSource whole({reinterpret_cast<const std::uint8_t*>(job.data()), job.size()});
    EXPECT_EQ(run({"2", "u", "t", "1", ""}, uri(query), whole, &stop), CUPS_BACKEND_OK);
    EXPECT_NE(said().find("called off; nothing written"), std::string::npos) << said();
    EXPECT_EQ(namesIn(out()), std::vector<std::string>{});  // no hidden pages either
  }
  // A job file that is not there fails that job alone. The queue is not stopped, since the next
  // job may well be readable.
  SpanSource none({});
  EXPECT_EQ(run({"3", "u", "t", "1", "", dir_.path("no-such-job")}, uri(), none),
            CUPS_BACKEND_FAILED);
  EXPECT_NE(said().find("ERROR: cannot read the job "), std::string::npos) << said();
}

// The scheduler's answer to one attribute of printer `queue` (all its values, joined by ',').
std::string printerAttribute(const test_servers::CupsScheduler& cups, const std::string& queue,
                             const char* name) {
  http_t* http = httpConnect2(cups.socket().c_str(), ippPort(), nullptr, AF_UNSPEC,
                              HTTP_ENCRYPTION_NEVER, 1, 1000, nullptr);
  // Without a connection the answer is empty, which a caller that polls takes as "not yet" and
  // asks again.
  if (http == nullptr) return "";
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
               ("ipp://localhost/printers/" + queue).c_str());
  // cupsDoRequest frees the request, so only the response is deleted below.
  ipp_t* response = cupsDoRequest(http, request, "/");
  std::string values;
  // IPP_TAG_ZERO accepts a value of whatever type, so one function serves for keywords, texts and
  // enums. ippAttributeString writes an enum as its name, which is why a test can compare
  // printer-state with "stopped". Values longer than the buffer are cut.
  if (ipp_attribute_t* a = ippFindAttribute(response, name, IPP_TAG_ZERO)) {
    char buffer[1024];
    ippAttributeString(a, buffer, sizeof buffer);
    values = buffer;
  }
  ippDelete(response);
  httpClose(http);
  return values;
}

int jobAttribute(const test_servers::CupsScheduler& cups, int id, const char* name) {
  http_t* http = httpConnect2(cups.socket().c_str(), ippPort(), nullptr, AF_UNSPEC,
                              HTTP_ENCRYPTION_NEVER, 1, 1000, nullptr);
  if (http == nullptr) return -1;
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr,
               ("ipp://localhost/jobs/" + std::to_string(id)).c_str());
  ipp_t* response = cupsDoRequest(http, request, "/");
  ipp_attribute_t* a = ippFindAttribute(response, name, IPP_TAG_INTEGER);
  // Only the first value is read. No connection, no such attribute or one that is not an integer
  // all give -1, which cannot be mistaken for a count of sheets.
  const int value = a != nullptr ? ippGetInteger(a, 0) : -1;
  ippDelete(response);
  httpClose(http);
  return value;
}

// The one new file of `folder` ending in `extension`, once it is there (within 15 s).
std::string newFile(const std::string& folder, const std::vector<std::string>& before,
                    const std::string& extension) {
  std::string found;
  // The result of the wait is not needed: if the time runs out, `found` is still empty, and the
  // callers check for that.
  test_servers::within(15000, [&] {
    for (const std::string& name : namesIn(folder)) {
      // The name must be longer than the extension, which keeps the start of the comparison from
      // going below zero and passes over a file called just ".pdf".
      if (name.size() > extension.size() &&
          name.compare(name.size() - extension.size(), extension.size(), extension) == 0 &&
          std::find(before.begin(), before.end(), name) == before.end()) {
        found = name;
        return true;
      }
    }
    return false;
  });
  return found;
}

// Sends jobs through a real scheduler that the test starts for itself, with three queues: one with
// its printer in the URI, one that guesses, and one whose folder cannot be written. Where lp is
// not installed or the scheduler does not start, the tests are skipped, not failed.
class BackendInCups : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::access("/usr/bin/lp", X_OK) != 0) GTEST_SKIP() << "no lp (the cups-client package)";
    fs::create_directory(jobs_dir_.path("out"));
    fs::create_directory(jobs_dir_.path("locked"));
    // The scheduler runs the backend as its user: the queue's folder lets it write.
    fs::permissions(jobs_dir_.path("out"), fs::perms::all);
    fs::permissions(jobs_dir_.root(),
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    // The scheduler is made only here, in an optional, because its queues' URIs need the folders
    // made above. "fx80" and "guess" share one folder, so a test has to list it before each job to
    // know the new file.
    cups_.emplace(cups_dir_,
                  std::vector<test_servers::CupsScheduler::Queue>{
                      {"fx80", PRINTVIEW_BACKEND, "printview:" + out() + "?printer=fx"},
                      {"guess", PRINTVIEW_BACKEND, "printview:" + out()},
                      {"locked", PRINTVIEW_BACKEND, "printview:" + jobs_dir_.path("locked")}});
    if (!cups_->whyNot().empty()) GTEST_SKIP() << cups_->whyNot();
    // As an installed scheduler's: its backends may make their scratch files there.
    if (const passwd* lp_user = ::getpwnam("lp")) {
      // Root keeps the folder and the group of lp may write in it. The sticky bit in 01770 stops
      // members of the group from removing one another's files. Giving the folder to user 0 needs
      // root's rights.
      ASSERT_EQ(::chown(cups_dir_.path("tmp").c_str(), 0, lp_user->pw_gid), 0);
      ASSERT_EQ(::chmod(cups_dir_.path("tmp").c_str(), 01770), 0);
    }
  }
  std::string out() const { return jobs_dir_.path("out"); }
  Ran lp(const std::string& queue, const std::string& title, const std::string& bytes) {
    // The option raw has the bytes reach the backend without a filter changing them, and
    // CUPS_SERVER points lp at the test's own scheduler instead of the machine's.
    return runProgram({"/usr/bin/lp", "-d", queue, "-o", "raw", "-t", title}, bytes, work_,
                      {"CUPS_SERVER=" + cups_->socket()});
  }

  TempDir cups_dir_;
  TempDir jobs_dir_;
  TempDir work_;
  // Declared after the folders, so it is destroyed before them: the scheduler goes while the files
  // it uses are still there.
  std::optional<test_servers::CupsScheduler> cups_;
};

TEST_F(BackendInCups, JobsFromLpBecomeTheirPdfsAsTheBackendsUser) {
  // Listed before the job is sent. Afterwards the PDF might already be there, would count as old,
  // and newFile would wait in vain.
  const std::vector<std::string> before = namesIn(out());
  const Ran sent = lp("fx80", "Two pages", twoPages());
  ASSERT_EQ(sent.status, 0) << sent.err;
  const int job = cups_->newestJob();
  const std::string name = newFile(out(), before, ".pdf");
  ASSERT_FALSE(name.empty()) << cups_->log();
  EXPECT_EQ(name, jobFileBase({std::to_string(job), "root", "Two pages"}) + ".pdf");
  EXPECT_SAME_PAGES(readWhole(out() + "/" + name),
                    printviewPdf(twoPages(), work_, {"--printer", "fx"}));
  // The backend ran as the scheduler's user, and its page lines reached the job.
  struct stat st {};
  ASSERT_EQ(::stat((out() + "/" + name).c_str(), &st), 0);
  const passwd* lp_user = ::getpwnam("lp");
  if (lp_user != nullptr) {
    EXPECT_EQ(st.st_uid, lp_user->pw_uid);
  }
  // Readable by the people who printed it, whatever the scheduler's umask.
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  // The file can appear before the scheduler has marked the job as done, so the state is waited
  // for. The count of sheets is read only after that, and its 2 comes from the backend's two page
  // lines.
  EXPECT_TRUE(test_servers::within(5000, [&] {
    return cups_->jobState(job) == IPP_JSTATE_COMPLETED;
  })) << cups_->log();
  EXPECT_EQ(jobAttribute(*cups_, job, "job-media-sheets-completed"), 2) << cups_->log();

  // Without a printer in the URI each job is guessed for.
  const std::vector<std::string> again = namesIn(out());
  ASSERT_EQ(lp("guess", "lq", lqStream()).status, 0);
  const std::string lq = newFile(out(), again, ".pdf");
  ASSERT_FALSE(lq.empty()) << cups_->log();
  EXPECT_SAME_PAGES(readWhole(out() + "/" + lq),
                    printviewPdf(lqStream(), work_, {"--printer", "lq1500"}));
}

// The same text is printed once to a file and once through the queue. The file's bytes, drawn by
// the printview command, are the reference; neither side names a printer, so both rest on the same
// guess.
TEST_F(BackendInCups, GlyphcraftPrintOnTheQueueGivesThePaperItsBytesDraw) {
  const std::string font = "/usr/share/consolefonts/Uni2-VGA8.psf.gz";
  if (::access(font.c_str(), R_OK) != 0) GTEST_SKIP() << "no console font " << font;
  const std::string same = work_.path("same.prn");
  const Ran to_file = runProgram(
      {GLYPHCRAFT_PROGRAM, "print", "--font", font, "--printer", same, "Dear printer"}, "", work_);
  ASSERT_EQ(to_file.status, 0) << to_file.err;
  const std::vector<std::string> before = namesIn(out());
  const Ran to_queue = runProgram(
      {GLYPHCRAFT_PROGRAM, "print", "--font", font, "--printer", "cups:guess", "Dear printer"}, "",
      work_, {"CUPS_SERVER=" + cups_->socket()});
  ASSERT_EQ(to_queue.status, 0) << to_queue.err;
  const std::string name = newFile(out(), before, ".pdf");
  ASSERT_FALSE(name.empty()) << cups_->log();
  EXPECT_SAME_PAGES(readWhole(out() + "/" + name), printviewPdf(readWhole(same), work_));
}

TEST_F(BackendInCups, AQueueMadeWithLpadminPrintsItsJobs) {
  if (::access("/usr/sbin/lpadmin", X_OK) != 0) GTEST_SKIP() << "no lpadmin";
  // After -p, the option -E enables the queue and lets it accept jobs, without which the job below
  // would not print. Here "fx85" is only the queue's name; the printer is the one in the URI.
  const Ran made = runProgram({"/usr/sbin/lpadmin", "-p", "fx85", "-E", "-v",
                               "printview:" + out() + "?printer=fx", "-m", "raw"},
                              "", work_, {"CUPS_SERVER=" + cups_->socket()});
  ASSERT_EQ(made.status, 0) << made.err << cups_->log();
  const std::vector<std::string> before = namesIn(out());
  ASSERT_EQ(lp("fx85", "made", twoPages()).status, 0);
  const std::string name = newFile(out(), before, ".pdf");
  ASSERT_FALSE(name.empty()) << cups_->log();
  EXPECT_SAME_PAGES(readWhole(out() + "/" + name),
                    printviewPdf(twoPages(), work_, {"--printer", "fx"}));
}

// The whole way of a stop: the backend's STATE line becomes a reason of the printer, its ERROR
// line the printer's message, and its exit status stops the queue.
TEST_F(BackendInCups, AFolderItCannotWriteStopsTheQueueAndKeepsTheJob) {
  ASSERT_EQ(lp("locked", "kept", twoPages()).status, 0);
  const int job = cups_->newestJob();
  EXPECT_TRUE(test_servers::within(15000, [&] {
    return printerAttribute(*cups_, "locked", "printer-state-reasons")
               .find("printview-folder-not-writable-error") != std::string::npos;
  })) << cups_->log();
  EXPECT_NE(
      printerAttribute(*cups_, "locked", "printer-state-message").find("cannot write the jobs to"),
      std::string::npos)
      << printerAttribute(*cups_, "locked", "printer-state-message");
  EXPECT_TRUE(test_servers::within(
      5000, [&] { return printerAttribute(*cups_, "locked", "printer-state") == "stopped"; }));
  // Neither done nor given up: the job stays with the scheduler and can be printed once the folder
  // is put right and the queue started again.
  EXPECT_NE(cups_->jobState(job), IPP_JSTATE_COMPLETED);
  EXPECT_NE(cups_->jobState(job), IPP_JSTATE_ABORTED);
  EXPECT_TRUE(namesIn(jobs_dir_.path("locked")).empty());
}

}  // namespace
}  // namespace printview
