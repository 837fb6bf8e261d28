#include "pc/host/cups_library.h"

#include <dlfcn.h>

namespace pc {
namespace {

// Fills `table` from `handle`; the name of the first function missing, else null.
const char* fill(void* handle, CupsLibrary& table) {
#define GLYPHCRAFT_CUPS_LOAD(name)                                             \
  table.name = reinterpret_cast<decltype(table.name)>(::dlsym(handle, #name)); \
  if (table.name == nullptr) return #name;
  GLYPHCRAFT_CUPS_FUNCTIONS(GLYPHCRAFT_CUPS_LOAD)
#undef GLYPHCRAFT_CUPS_LOAD
  return nullptr;
}

// The one library loaded: its handle stays open for the run, since jobs and connections of
// it may outlive any one printer port.
struct Loaded {
  std::string soname;
  CupsLibrary table;
};

}  // namespace

const CupsLibrary* cupsLibrary(const std::string& soname, std::string* why) {
  static Loaded loaded;
  if (!loaded.soname.empty() && loaded.soname == soname) return &loaded.table;
  void* handle = ::dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    if (why != nullptr) {
      const char* error = ::dlerror();
      *why = error != nullptr ? error : soname + ": cannot be loaded";
    }
    return nullptr;
  }
  CupsLibrary table;
  if (const char* missing = fill(handle, table)) {
    if (why != nullptr) *why = soname + ": no function " + missing;
    ::dlclose(handle);
    return nullptr;
  }
  loaded.soname = soname;
  loaded.table = table;
  return &loaded.table;
}

}  // namespace pc
