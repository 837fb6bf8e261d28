/*
 * Draws one job into hidden storage and then gives it its final name. draw() settles the printer
 * family, reads the stream through the interpreter into a rasteriser, and gets each finished page
 * back in pageDone(), which adds it to the PDF in a scratch file or writes a PNG into the staging
 * folder. commit() comes after draw(): it finds a free name and puts the pages there. A failure is
 * kept in failure_ and makes commit() refuse, and the destructor removes what is still staged.
 */
#include "printview/job_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>

#include "pc/host/file_io.h"
#include "pc/host/safe_write.h"
#include "printview/pdf.h"

namespace printview {
namespace {

// The careful writer reads the umask by setting it, which is not safe while another thread
// makes a file: the jobs of one process make theirs one at a time.
std::mutex& fileMaking() {
  static std::mutex mutex;
  return mutex;
}

// Carries a page's write error out of the rasteriser's callback, through the interpreter, to
// draw(), which turns it into fail().
struct WriteFailed : std::runtime_error {
  WriteFailed(int e, const std::string& what) : std::runtime_error(what), error(e) {}
  int error;
};

bool allowedInName(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-' || c == '+' || c == '_';
}

int syncFolder(const std::string& folder) noexcept {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  // errno is taken before close, which may set it anew.
  const int e = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return e;
}

}  // namespace

int folderRefusal(const std::string& folder) noexcept {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  // The effective user's rights: a backend may run with another real one.
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return errno;
  return 0;
}

// "../my report" gives "my_report": the dots are dropped, the slash leaves a gap that writes
// nothing while the name is empty, and the space becomes '_' only when the 'r' follows.
std::string nameFromText(const std::string& text, std::size_t longest) {
  std::string name;
  bool gap = false;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (!allowedInName(c)) {
      gap = true;
      continue;
    }
    // No hidden file, and no ".." part: a dot does not begin a name or follow a gap.
    if (c == '.' && (gap || name.empty())) continue;
    if (gap && !name.empty()) name += '_';
    gap = false;
    name += ch;
  }
  // The cut may end on a '_', so the trimming comes after it.
  if (name.size() > longest) name.resize(longest);
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name.empty() ? "untitled" : name;
}

struct JobOutput::Pdf {
  // Declared before the document, so that it is destroyed after it: the document's callback writes
  // here.
  pc::ScratchFile file;
  std::optional<PdfDocument> document;
};

JobOutput::JobOutput(JobSettings settings, std::string folder)
    : settings_(std::move(settings)), folder_(std::move(folder)) {}

JobOutput::~JobOutput() {
  discardStaging();
}

bool JobOutput::fail(int error, const std::string& what) {
  error_ = error;
  failure_ = what + (error != 0 ? std::string(": ") + std::strerror(error) : std::string());
  return false;
}

bool JobOutput::endsInsideCommand() const {
  for (const Problem& e : reading_.errors) {
    // The match is on the start of the reader's message, so that wording is part of this test.
    if (e.text.rfind("truncated ", 0) == 0) return true;
  }
  return false;
}

void JobOutput::pageDone(int page, const PageImage& image, bool last) {
  if (settings_.png) {
    stagePng(page, image, last);
  } else {
    // Made with the first page, so that a job without pages has no document to finish.
    if (!pdf_->document) {
      pdf_->document.emplace(
          [this](std::string_view bytes) {
            if (!pdf_->file.append(bytes)) {
              throw WriteFailed(pdf_->file.error(),
                                "cannot write the job's scratch file in " + pc::scratchFolder());
            }
          },
          settings_.compression);
    }
    pdf_->document->addPage(image);
  }
  ++pages_;
  if (page_drawn_) page_drawn_(page + 1);
}

void JobOutput::stagePng(int page, const PageImage& image, bool last) {
  const std::string path = staging_ + "/" + std::to_string(page + 1) + ".png";
  // Encoding stays outside the lock, so that jobs hold each other up only while a file is made.
  const std::vector<std::uint8_t> png = encodePng(image, settings_.compression);
  pc::WriteResult r;
  {
    const std::lock_guard lock(fileMaking());
    r = pc::writeFileSafely(
        path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
  }
  if (!r.ok()) throw WriteFailed(r.error != 0 ? r.error : EIO, "cannot write a page in " + folder_);
  staged_.push_back(path);
  only_page_ = page == 0 && last;
}

bool JobOutput::draw(ByteSource& source, const PageDrawn& page_drawn) {
  page_drawn_ = page_drawn;
  if (settings_.png) {
    // Inside the target folder, since rename() cannot cross file systems; mkdtemp fills in the X's
    // in place.
    std::string tmpl = folder_ + "/.printview-XXXXXX";
    const std::lock_guard lock(fileMaking());
    if (::mkdtemp(tmpl.data()) == nullptr) return fail(errno, "cannot make a folder in " + folder_);
    staging_ = tmpl;
  } else {
    pdf_ = std::make_unique<Pdf>();
    if (pdf_->file.error() != 0) {
      return fail(pdf_->file.error(), "cannot make a scratch file in " + pc::scratchFolder());
    }
  }
  // Read once: the guess's look-ahead is kept and read again before the rest, as it comes.
  ReplayedSource replayed(source);
  if (settings_.family) {
    family_ = *settings_.family;
  } else {
    const Guess guess = guessFamily(replayed);
    family_ = guess.family;
    guess_reason_ = guess.reason;
  }
  // From here the bytes the guess took come first again; without this the interpreter would start
  // after them.
  replayed.replay();
  PageRasteriser rasteriser(
      family_ == Family::kLq1500 ? kLqPinPitch : kNinePinPitch, settings_.dpi,
      [this](int page, const PageImage& image, bool last) { pageDone(page, image, last); }, {},
      settings_.paper_width);
  try {
    reading_ = interpret(replayed, family_, rasteriser, settings_.read);
    rasteriser.finish();
    if (pdf_ && pdf_->document) pdf_->document->finish();
  } catch (const WriteFailed& e) {
    // WriteFailed is a runtime_error too, so it must be caught first to keep its errno.
    return fail(e.error, e.what());
  } catch (const std::runtime_error& e) {
    return fail(0, e.what());  // the picture's encoder
  }
  return true;
}

bool JobOutput::nameTaken(const std::string& base) const {
  const std::string stem = folder_ + "/" + base;
  if (!settings_.png) return pc::pathExists(stem + ".pdf");
  if (pc::pathExists(stem + ".png")) return true;
  // A three-page job called x needs x.png, x-1.png, x-2.png and x-3.png all free.
  for (std::size_t i = 1; i <= staged_.size(); ++i) {
    if (pc::pathExists(stem + "-" + std::to_string(i) + ".png")) return true;
  }
  return false;
}

bool JobOutput::commit(const std::string& wanted) {
  if (!failure_.empty()) return false;
  if (pages_ == 0) return fail(0, "the job has no pages");
  std::string base = wanted;
  // With x.pdf and x_2.pdf there, a PDF job wanted as x becomes x_3.
  for (int n = 2; nameTaken(base); ++n) base = wanted + "_" + std::to_string(n);
  return settings_.png ? commitPngs(base) : commitPdf(base);
}

bool JobOutput::commitPdf(const std::string& base) {
  const std::string path = folder_ + "/" + base + ".pdf";
  pc::WriteResult r;
  {
    const std::lock_guard lock(fileMaking());
    r = pc::writeFileSafely(path, pdf_->file);
  }
  if (r.not_regular) return fail(EEXIST, "cannot write " + path);
  if (r.error != 0) return fail(r.error, "cannot write " + path);
  files_.push_back(path);
  return true;
}

// Each page is renamed out of the hidden folder; a failure midway takes back the pages already
// moved, so that the job's pages are all there or none.
bool JobOutput::commitPngs(const std::string& base) {
  for (std::size_t i = 0; i < staged_.size(); ++i) {
    const std::string path =
        folder_ + "/" + base + (only_page_ ? std::string() : "-" + std::to_string(i + 1)) + ".png";
    if (::rename(staged_[i].c_str(), path.c_str()) != 0) {
      // Kept before the renames back, which may overwrite errno.
      const int e = errno;
      // files_[j] came from staged_[j], so the same index leads back; staged_ is left filled for
      // the destructor to delete.
      for (std::size_t j = 0; j < files_.size(); ++j)
        ::rename(files_[j].c_str(), staged_[j].c_str());
      files_.clear();
      return fail(e, "cannot write " + path);
    }
    files_.push_back(path);
  }
  staged_.clear();
  discardStaging();
  if (const int e = syncFolder(folder_); e != 0) return fail(e, "cannot sync " + folder_);
  return true;
}

void JobOutput::discardStaging() noexcept {
  // Empty once the folder is gone, so the destructor's call after commitPngs() does nothing.
  if (staging_.empty()) return;
  for (const std::string& path : staged_) ::unlink(path.c_str());
  staged_.clear();
  ::rmdir(staging_.c_str());
  staging_.clear();
}

}  // namespace printview
