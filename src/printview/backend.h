#pragma once
// printview as a CUPS backend: the scheduler runs it once for each job of a queue whose device
// is printview:FOLDER[?KEY=VALUE&...], and every job becomes its pages in FOLDER.
//
// As the scheduler calls backends: without arguments it names the device it offers (for
// lpinfo -v); with "job-id user title copies options [file]" it prints the job from the file or
// from standard input, the device taken from DEVICE_URI. What it does is told on standard
// error in the scheduler's words: STATE: +/-reason, PAGE: page copies, ATTR: name=value, and
// INFO:/ERROR: for the printer's message.
#include <atomic>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "printview/job_output.h"

namespace printview {

inline constexpr const char* kBackendScheme = "printview";
// The printer's state reason while its folder cannot take the jobs.
inline constexpr const char* kFolderReason = "printview-folder-not-writable-error";

struct DeviceUri {
  std::string folder;
  JobSettings settings;
};

// "printview:/var/spool/printview?printer=fx&format=png" (also printview:///FOLDER); the keys
// printer (fx, proprinter, lq1500; without it the printer is guessed per job), format (pdf,
// png), dpi (72 to 1440) and paper (inches, 3 to 16). %XX in the folder is the byte XX.
// Nothing, with `why` set, when the URI is not of that form.
std::optional<DeviceUri> parseDeviceUri(std::string_view uri, std::string& why);

struct BackendJob {
  std::string id;
  std::string user;
  std::string title;
};
// The file name of a job without its extension: its number (five digits at least, so that the
// files sort in the order of the jobs), its user and its title, e.g. "00012-alice-Invoices".
std::string jobFileBase(const BackendJob& job);

// The backend's whole run. `args` is argv, the program's name (which the scheduler sets to the
// device URI) first; `device_uri` the DEVICE_URI variable (null: not set); `standard_input` the
// job when no file is named. `stop` is set when the job is called off (SIGTERM): the reading
// ends and nothing is written. Returns the backend exit status (CUPS_BACKEND_...).
int runBackend(const std::vector<std::string>& args, const char* device_uri,
               ByteSource& standard_input, std::ostream& out, std::ostream& err,
               const std::atomic<bool>* stop = nullptr);

}  // namespace printview
