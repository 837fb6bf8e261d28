#pragma once
// libcups, loaded when a CUPS queue is first printed on rather than at start: it brings a
// few dozen libraries with it (TLS, Kerberos, service discovery), which every start of the
// programs would pay for though most never print to a queue. cups/cups.h still gives the
// functions' types; the programs do not link the library.
#include <cups/cups.h>

#include <string>

namespace pc {

// The functions of libcups the printer port uses, by their own names.
// clang-format off
#define GLYPHCRAFT_CUPS_FUNCTIONS(X) \
  X(cupsCancelJob2) \
  X(cupsCreateJob) \
  X(cupsDoRequest) \
  X(cupsEncryption) \
  X(cupsGetDefault2) \
  X(cupsGetResponse) \
  X(cupsLastError) \
  X(cupsServer) \
  X(cupsSetPasswordCB2) \
  X(cupsStartDocument) \
  X(cupsWriteRequestData) \
  X(httpAssembleURIf) \
  X(httpClose) \
  X(httpConnect2) \
  X(httpGetStatus) \
  X(httpSetTimeout) \
  X(ippAddString) \
  X(ippAddStrings) \
  X(ippDelete) \
  X(ippFindAttribute) \
  X(ippGetBoolean) \
  X(ippGetInteger) \
  X(ippGetStatusCode) \
  X(ippNewRequest) \
  X(ippPort)
// clang-format on

struct CupsLibrary {
#define GLYPHCRAFT_CUPS_MEMBER(name) decltype(&::name) name = nullptr;
  GLYPHCRAFT_CUPS_FUNCTIONS(GLYPHCRAFT_CUPS_MEMBER)
#undef GLYPHCRAFT_CUPS_MEMBER
};

// The table of the library `soname`, filled the first time it is asked for and kept for the
// rest of the run. Null when the library cannot be loaded or lacks one of the functions; then
// `why` (when given) says so in the dynamic loader's words, and the next call tries again, so
// that a library installed meanwhile is found.
const CupsLibrary* cupsLibrary(const std::string& soname, std::string* why = nullptr);

}  // namespace pc
