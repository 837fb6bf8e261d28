#pragma once
// One print job drawn into a folder as a printer's output tray would hold it: one PDF, or one
// PNG a page, appearing under their names only once the whole job is drawn. Until then the
// pages are kept where no reader of the folder looks (a scratch file without a name, or a
// hidden folder of the job's own), and a job that is given up leaves nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "printview/interpreter.h"
#include "printview/render.h"

namespace printview {

struct JobSettings {
  std::optional<Family> family;  // nothing: guessed from each job
  bool png = false;              // PNG pages, else one PDF
  int dpi = kDotsPerInch;
  int compression = kDefaultCompression;
  std::int64_t paper_width = kPaperWidth;
  ReadOptions read;
};

// Whether `folder` can take a job's files: 0, or the errno that says why not (ENOTDIR for a
// path that is not a folder).
int folderRefusal(const std::string& folder) noexcept;

// A file-name part from free text (a user or a job title): letters, digits, '.', '-', '+' and
// '_' kept, every other run of bytes one '_', no dot at the start or after such a run, at most
// `longest` bytes; empty text is "untitled".
std::string nameFromText(const std::string& text, std::size_t longest = 64);

class JobOutput {
 public:
  JobOutput(JobSettings settings, std::string folder);
  ~JobOutput();
  JobOutput(const JobOutput&) = delete;
  JobOutput& operator=(const JobOutput&) = delete;

  // Called as each page is finished, with its number from 1.
  using PageDrawn = std::function<void(int page)>;
  // Reads the whole job and draws it; false when its pages could not be kept (failure()).
  // A source that fails ends the job where it failed: what came before is drawn.
  bool draw(ByteSource& source, const PageDrawn& page_drawn = {});
  // Puts the drawn pages in the folder as `base`.pdf, or `base`.png for a single PNG page and
  // `base`-1.png, `base`-2.png, ... for more; a name already there is never replaced: the job
  // takes `base`_2, `base`_3, ... instead. False when they could not be written (failure()):
  // then none of them are there.
  bool commit(const std::string& base);

  Family family() const { return family_; }
  // Why the printer was guessed as it was; empty when it was given.
  const std::string& guessReason() const { return guess_reason_; }
  const Reading& reading() const { return reading_; }
  int pages() const { return pages_; }
  // The stream ended inside a command.
  bool endsInsideCommand() const;
  // The files commit() wrote, in page order.
  const std::vector<std::string>& files() const { return files_; }
  const std::string& failure() const { return failure_; }
  int error() const { return error_; }

 private:
  bool fail(int error, const std::string& what);
  void pageDone(int page, const PageImage& image, bool last);
  void stagePng(int page, const PageImage& image, bool last);
  bool commitPdf(const std::string& base);
  bool commitPngs(const std::string& base);
  bool nameTaken(const std::string& base) const;
  void discardStaging() noexcept;

  JobSettings settings_;
  std::string folder_;
  Family family_ = Family::kFx;
  std::string guess_reason_;
  Reading reading_;
  int pages_ = 0;
  std::vector<std::string> files_;
  std::string failure_;
  int error_ = 0;
  // A PDF is put together in a scratch file; PNG pages in a hidden folder beside their names.
  struct Pdf;
  std::unique_ptr<Pdf> pdf_;
  std::string staging_;
  std::vector<std::string> staged_;
  bool only_page_ = false;
  PageDrawn page_drawn_;
};

}  // namespace printview
