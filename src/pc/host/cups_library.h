#pragma once
// libcups, loaded when a CUPS queue is first printed on rather than at start: it brings a
// few dozen libraries with it (TLS, Kerberos, service discovery), which every start of the
// programs would pay for though most never print to a queue. cups/cups.h still gives the
// functions' types; the programs do not link the library.
#include <cups/cups.h>

#include <string>

#include "pc/host/shared_library.h"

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
  GLYPHCRAFT_LIBRARY_TABLE(GLYPHCRAFT_CUPS_FUNCTIONS)
};

// The table of the library `soname`, loaded on first use (sharedLibrary).
inline const CupsLibrary* cupsLibrary(const std::string& soname, std::string* why = nullptr) {
  return sharedLibrary<CupsLibrary>(soname, why);
}

}  // namespace pc
