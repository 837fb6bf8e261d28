#include "pc/host/shared_library.h"

#include <dlfcn.h>

namespace pc {
namespace shared_library {

void* open(const std::string& soname, std::string& why) {
  // Every function resolved now, so that a library too old is found missing here and not
  // at its first call; local, so that its names never stand in for another's.
  void* handle = ::dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* error = ::dlerror();
    why = error != nullptr ? error : soname + ": cannot be loaded";
  }
  return handle;
}

void* find(void* handle, const char* name) {
  return ::dlsym(handle, name);
}

void close(void* handle) {
  ::dlclose(handle);
}

}  // namespace shared_library

std::string notInstalled(std::string_view library, std::string_view why, std::string_view package) {
  std::string words(library);
  words += " is not installed (";
  words += why;
  words += "); install ";
  words += package;
  return words;
}

}  // namespace pc
