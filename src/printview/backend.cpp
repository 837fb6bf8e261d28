/*
 * Takes one CUPS job from its arguments to written pages, telling its progress on the error
 * stream. The run first parses the device URI and tests the folder, and a fault in either stops
 * the queue before the job is opened or read. The job's input is then wrapped so that a call-off
 * looks like the end of the data, drawn page by page, and committed last, after the call-off, the
 * drawing and the read error have been checked in that order. Faults of a single job fail that job
 * alone.
 */
#include "printview/backend.h"

#include <cups/backend.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

#include "pc/host/file_io.h"

namespace printview {
namespace {

// The job as it is read: counted for the progress, and ended when the job is called off.
class JobSource : public ByteSource {
 public:
  // `inner` is held by reference and must outlive this object. A null `stop` means the job cannot
  // be called off.
  JobSource(ByteSource& inner, const std::atomic<bool>* stop) : inner_(inner), stop_(stop) {}
  std::size_t read(std::uint8_t* into, std::size_t size) override {
    // Nothing more is handed out once the flag is set, so the drawing ends as at the end of the
    // data; error() then gives ECANCELED, which tells such an end from a real one.
    if (stopped()) return 0;
    const std::size_t n = inner_.read(into, size);
    read_ += n;
    return n;
  }
  int error() const override { return stopped() ? ECANCELED : inner_.error(); }
  std::optional<std::uint64_t> size() const override { return inner_.size(); }
  bool stopped() const { return stop_ != nullptr && stop_->load(); }
  std::uint64_t bytesRead() const { return read_; }

 private:
  ByteSource& inner_;
  const std::atomic<bool>* stop_;
  std::uint64_t read_ = 0;
};

int fromHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Turns each %XX into its byte: "%2F" gives 2 * 16 + 15 = 47, a slash. A '%' with fewer than two
// characters after it, or with a character that is no hex digit, spoils the whole text.
std::optional<std::string> percentDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = fromHex(text[i + 1]);
    const int low = fromHex(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

// The number must take up the whole text, so "300x" and an empty text are refused. On failure
// `value` may still have been changed.
template <typename T>
bool wholeNumber(std::string_view text, T& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc{} && end == text.data() + text.size();
}

// One KEY=VALUE of the URI's query into the settings; false with `why` set.
bool applyKey(std::string_view key, std::string_view value, JobSettings& s, std::string& why) {
  const std::string v(value);
  if (key == "printer") {
    std::optional<Family> family;
    if (value == "fx") family = Family::kFx;
    if (value == "proprinter") family = Family::kProprinter;
    if (value == "lq1500") family = Family::kLq1500;
    if (!family) why = "unknown printer \"" + v + "\" (fx, proprinter or lq1500)";
    s.family = family;
    return family.has_value();
  }
  if (key == "format") {
    s.png = value == "png";
    if (value != "png" && value != "pdf") why = "unknown format \"" + v + "\" (pdf or png)";
    return value == "png" || value == "pdf";
  }
  if (key == "dpi") {
    int dpi = 0;
    if (!wholeNumber(value, dpi) || dpi < kMinDotsPerInch || dpi > kMaxDotsPerInch) {
      // The bounds are spelled out in the message, so a change to kMinDotsPerInch or
      // kMaxDotsPerInch has to be made here too.
      why = "dpi needs a number from 72 to 1440, not \"" + v + "\"";
      return false;
    }
    s.dpi = dpi;
    return true;
  }
  if (key == "paper") {
    double inches = 0;
    const bool number = wholeNumber(value, inches) && inches >= 0;
    const std::int64_t units = number ? std::llround(inches * kUnitsPerInch) : 0;
    if (!number || units < kMinPaperWidth || units > kMaxPaperWidth) {
      why = "paper needs a width from 3 to 16 inches, not \"" + v + "\"";
      return false;
    }
    s.paper_width = units;
    // The line length follows from the paper's width and is set along with it, so that the two
    // cannot disagree.
    s.read.line_length = lineLengthFor(units);
    return true;
  }
  why = "unknown setting \"" + std::string(key) + "\" (printer, format, dpi or paper)";
  return false;
}

// The details go out as DEBUG lines; a malformed job adds one WARNING that names its first error.
// The job is not failed for it.
void sayProblems(const JobOutput& job, std::ostream& err) {
  const Reading& r = job.reading();
  for (const Problem& w : r.warnings) err << "DEBUG: offset " << w.offset << ": " << w.text << "\n";
  for (const Problem& e : r.errors) err << "DEBUG: offset " << e.offset << ": " << e.text << "\n";
  if (!r.errors.empty()) {
    err << "WARNING: the job is malformed at offset " << r.errors.front().offset << " ("
        << r.errors.front().text << "); its pages show what could be read\n";
  }
}

// Expects six or seven arguments, which runBackend has checked: entries 1 to 3 name the output and
// entry 6, if there, is the file to read.
int printJob(const std::vector<std::string>& args, const DeviceUri& device,
             ByteSource& standard_input, std::ostream& err, const std::atomic<bool>* stop) {
  // Declared outside the branch below because `input` points into it until the end of the job.
  std::optional<pc::ReadFile> file;
  ByteSource* input = &standard_input;
  if (args.size() == 7) {
    input = &file.emplace(args[6]);
    if (file->error() != 0) {
      err << "ERROR: cannot read the job " << args[6] << ": " << pc::readFailure(file->error())
          << "\n";
      return CUPS_BACKEND_FAILED;
    }
  }
  JobSource source(*input, stop);
  JobOutput job(device.settings, device.folder);
  const std::optional<std::uint64_t> size = source.size();
  const bool drawn = job.draw(source, [&](int page) {
    err << "PAGE: " << page << " 1\n";
    if (size && *size > 0) {
      // Held to 99 while drawing, as the files are not yet committed; 100 is sent after that. With
      // 512 of 2048 bytes read it says 25. An input of unknown or zero size gets no progress.
      err << "ATTR: job-media-progress="
          << std::min<std::uint64_t>(99, source.bytesRead() * 100 / *size) << "\n";
    }
    err.flush();
  });
  // Asked before the result of the drawing, since a call-off cuts the data short and would
  // otherwise be told as a failure of the job.
  if (source.stopped()) {
    err << "INFO: the job was called off; nothing written\n";
    return CUPS_BACKEND_OK;
  }
  if (!drawn) {
    err << "ERROR: " << job.failure() << "; nothing written\n";
    return CUPS_BACKEND_FAILED;
  }
  // A read error ends the data early, and the drawing may still succeed with what came before it;
  // without this test a cut-off job would be committed as a whole one. The input itself is asked,
  // not the wrapper, whose error() would give ECANCELED for a late call-off.
  if (const int e = input->error(); e != 0) {
    err << "ERROR: cannot read the job: " << pc::readFailure(e) << "; nothing written\n";
    return CUPS_BACKEND_FAILED;
  }
  err << "INFO: printer " << familyName(job.family());
  if (!job.guessReason().empty()) err << " (guessed: " << job.guessReason() << ")";
  err << "\n";
  sayProblems(job, err);
  if (!job.commit(jobFileBase({args[1], args[2], args[3]}))) {
    err << "ERROR: " << job.failure() << "; nothing written\n";
    return CUPS_BACKEND_FAILED;
  }
  err << "ATTR: job-media-progress=100\n";
  err << "INFO: wrote " << job.files().front();
  if (job.files().size() > 1) err << " to " << job.files().back();
  err << " (" << job.pages() << (job.pages() == 1 ? " page" : " pages") << ")\n";
  return CUPS_BACKEND_OK;
}

}  // namespace

// Takes the scheme, the folder and the query in turn: "printview:/srv/a%20b?dpi=300" gives the
// folder "/srv/a b" and 300 dots per inch. Settings are applied from left to right, so a repeated
// key keeps its last value.
std::optional<DeviceUri> parseDeviceUri(std::string_view uri, std::string& why) {
  const std::string scheme = std::string(kBackendScheme) + ":";
  if (uri.substr(0, scheme.size()) != scheme) {
    why = "the device URI \"" + std::string(uri) + "\" does not begin with " + scheme;
    return std::nullopt;
  }
  std::string_view rest = uri.substr(scheme.size());
  if (rest.substr(0, 2) == "//") rest.remove_prefix(2);  // an empty host: printview:///FOLDER
  const std::size_t question = rest.find('?');
  const std::string_view path = rest.substr(0, question);
  DeviceUri device;
  const std::optional<std::string> folder = percentDecoded(path);
  // The test is made on the decoded path, so the folder is absolute as it will be used.
  if (!folder || folder->empty() || folder->front() != '/') {
    why = "the device URI \"" + std::string(uri) + "\" names no folder (printview:/FOLDER)";
    return std::nullopt;
  }
  device.folder = *folder;
  if (question == std::string_view::npos) return device;
  std::string_view query = rest.substr(question + 1);
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    // Lets a doubled or trailing '&' pass.
    if (pair.empty()) continue;
    // Split at the first '=', so a later one belongs to the value. Unlike the folder, keys and
    // values are not percent-decoded.
    const std::size_t eq = pair.find('=');
    if (eq == std::string_view::npos) {
      why = "the device URI's setting \"" + std::string(pair) + "\" has no value (KEY=VALUE)";
      return std::nullopt;
    }
    if (!applyKey(pair.substr(0, eq), pair.substr(eq + 1), device.settings, why)) {
      return std::nullopt;
    }
  }
  return device;
}

std::string jobFileBase(const BackendJob& job) {
  std::string id = nameFromText(job.id, 20);
  // An id of digits alone is padded: "12" gets three zeros and becomes "00012". One of five or
  // more digits, or with another character in it, stays as it is.
  if (id.find_first_not_of("0123456789") == std::string::npos && id.size() < 5) {
    id.insert(0, 5 - id.size(), '0');
  }
  return id + "-" + nameFromText(job.user, 32) + "-" + nameFromText(job.title, 64);
}

int runBackend(const std::vector<std::string>& args, const char* device_uri,
               ByteSource& standard_input, std::ostream& out, std::ostream& err,
               const std::atomic<bool>* stop) {
  if (args.size() <= 1) {
    out << "direct " << kBackendScheme
        << " \"Unknown\" \"Dot-matrix paper as PDF (Glyphcraft printview)\"\n";
    return CUPS_BACKEND_OK;
  }
  if (args.size() != 6 && args.size() != 7) {
    err << "Usage: " << kBackendScheme << " job-id user title copies options [file]\n";
    return CUPS_BACKEND_FAILED;
  }
  // Without the variable the program's name serves, which the scheduler sets to the device URI.
  const std::string uri = device_uri != nullptr ? device_uri : args[0];
  std::string why;
  const std::optional<DeviceUri> device = parseDeviceUri(uri, why);
  if (!device) {
    // Every job of the queue would fail alike: the queue stops, keeping its jobs.
    err << "ERROR: " << why << "\n";
    return CUPS_BACKEND_STOP;
  }
  // Tested before the job is opened, so a folder that cannot be written costs no drawing.
  if (const int e = folderRefusal(device->folder); e != 0) {
    err << "STATE: +" << kFolderReason << "\n";
    err << "ERROR: cannot write the jobs to " << device->folder << ": " << std::strerror(e)
        << " (the folder must exist and be writable by the user the scheduler runs backends "
           "as); the queue stops and keeps its jobs\n";
    return CUPS_BACKEND_STOP;
  }
  // Takes back the reason an earlier run may have set, now that the folder can be written.
  err << "STATE: -" << kFolderReason << "\n";
  return printJob(args, *device, standard_input, err, stop);
}

}  // namespace printview
