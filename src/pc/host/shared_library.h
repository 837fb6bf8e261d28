#pragma once
// Libraries loaded when first used rather than at start: each one the programs link costs
// every start its mapping and relocation, though most runs never print to a queue, show a
// sixel picture or read an outline font. The library's own header still gives the types of
// its functions; the programs do not link it.
//
// A table of functions is a struct whose members are declared from a list of names:
//   #define MY_FUNCTIONS(X) X(fn_a) X(fn_b)
//   struct MyLibrary { GLYPHCRAFT_LIBRARY_TABLE(MY_FUNCTIONS) };
// and sharedLibrary<MyLibrary>(soname) fills it from the library.
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace pc {

namespace shared_library {

// Opens `soname`; null with `why` in the dynamic loader's words.
void* open(const std::string& soname, std::string& why);
// The address of `name` in `handle`; null when it has none.
void* find(void* handle, const char* name);
void close(void* handle);

// Fills each member of a table from one open library and keeps the first name it lacks.
struct Resolver {
  void* handle;
  const char* missing = nullptr;

  template <class Function>
  void operator()(Function& slot, const char* name) {
    // Function pointers from dlsym: the one cast POSIX provides for.
    slot = reinterpret_cast<Function>(find(handle, name));
    if (slot == nullptr && missing == nullptr) missing = name;
  }
};

}  // namespace shared_library

// clang-format off
#define GLYPHCRAFT_LIBRARY_MEMBER(name) decltype(&::name) name = nullptr;
#define GLYPHCRAFT_LIBRARY_RESOLVE(name) resolve(name, #name);
// The members of a table, one for each name of LIST, of the type the header gives it, and
// the filling of them.
#define GLYPHCRAFT_LIBRARY_TABLE(LIST) \
  LIST(GLYPHCRAFT_LIBRARY_MEMBER) \
  void fill(::pc::shared_library::Resolver& resolve) { LIST(GLYPHCRAFT_LIBRARY_RESOLVE) }
// clang-format on

// The table of the library `soname`, filled the first time it is asked for and kept, with
// the library, for the rest of the run (what was made with it may outlive any one user).
// Null when the library cannot be loaded or lacks one of the functions; then `why` (when
// given) says so in the dynamic loader's words, and the next call tries again, so that a
// library installed meanwhile is found.
template <class Table>
const Table* sharedLibrary(const std::string& soname, std::string* why = nullptr) {
  static std::mutex mutex;
  // Never destroyed: what is made with a library may be released as the program ends.
  static auto& loaded = *new std::map<std::string, Table, std::less<>>();
  const std::lock_guard lock(mutex);
  if (const auto it = loaded.find(soname); it != loaded.end()) return &it->second;
  std::string said;
  void* handle = shared_library::open(soname, said);
  Table table;
  shared_library::Resolver resolve{handle};
  if (handle != nullptr) {
    table.fill(resolve);
    if (resolve.missing != nullptr) {
      said = soname + ": no function " + resolve.missing;
      shared_library::close(handle);
      handle = nullptr;
    }
  }
  if (handle == nullptr) {
    if (why != nullptr) *why = said;
    return nullptr;
  }
  return &loaded.emplace(soname, table).first->second;
}

// "<library> is not installed (<what the loader said>); install <package>": the one way
// the programs say that a library loaded on first use is missing.
std::string notInstalled(std::string_view library, std::string_view why, std::string_view package);

}  // namespace pc
