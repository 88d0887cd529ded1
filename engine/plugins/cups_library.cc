// SPDX-License-Identifier: MIT
#include "engine/plugins/cups_library.h"

#include <dlfcn.h>

namespace engine_plugins {
namespace {

// Opens libcups at run time and binds the functions the printing code calls. The first cupsLibrary
// call runs loadCups; its outcome, a full set of functions or the reason for the failure, is kept
// and given to later callers.
constexpr const char* kCupsSoname = "libcups.so.2";

struct LoadedCups {
  CupsLibrary functions{};
  std::string why;
  bool ok = false;
};

template <class Function>
bool bindFunction(void* handle, const char* name, Function& slot, std::string& why) {
  // The slot's type comes from the CUPS header, so the symbol is cast to the signature declared
  // there.
  slot = reinterpret_cast<Function>(dlsym(handle, name));
  if (slot == nullptr) why = std::string(kCupsSoname) + " has no function " + name;
  return slot != nullptr;
}

LoadedCups loadCups() {
  LoadedCups loaded;
  void* handle = dlopen(kCupsSoname, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* error = dlerror();
    loaded.why = std::string("the CUPS library cannot be opened: ") + (error != nullptr ? error : kCupsSoname);
    return loaded;
  }
  CupsLibrary& f = loaded.functions;
#define TARVEX_BIND_CUPS(name) bindFunction(handle, #name, f.name, loaded.why)
  // Stops at the first function that is missing, so the reason names that one; a partly bound
  // library counts as unusable.
  loaded.ok = TARVEX_BIND_CUPS(httpConnect2) && TARVEX_BIND_CUPS(httpSetTimeout) && TARVEX_BIND_CUPS(httpClose) &&
              TARVEX_BIND_CUPS(cupsServer) && TARVEX_BIND_CUPS(ippPort) && TARVEX_BIND_CUPS(cupsEncryption) &&
              TARVEX_BIND_CUPS(cupsGetDests2) && TARVEX_BIND_CUPS(cupsGetNamedDest) &&
              TARVEX_BIND_CUPS(cupsFreeDests) && TARVEX_BIND_CUPS(cupsGetOption) &&
              TARVEX_BIND_CUPS(cupsAddOption) && TARVEX_BIND_CUPS(cupsFreeOptions) &&
              TARVEX_BIND_CUPS(cupsPrintFile2) && TARVEX_BIND_CUPS(cupsLastErrorString);
#undef TARVEX_BIND_CUPS
  // Kept open once bound: the functions are used for the life of the process.
  if (!loaded.ok) dlclose(handle);
  return loaded;
}

}  // namespace

const CupsLibrary* cupsLibrary(std::string& why) {
  // Initialized once even when several threads arrive together. A failure is kept too, so the
  // library is not tried again.
  static const LoadedCups loaded = loadCups();
  if (!loaded.ok) {
    why = loaded.why;
    return nullptr;
  }
  return &loaded.functions;
}

}  // namespace engine_plugins
