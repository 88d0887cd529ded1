// SPDX-License-Identifier: MIT
#include "core/platform/system_library.h"

#include <dlfcn.h>

#include <stdexcept>

namespace tarvex {

// Opens a library and looks up functions in it, storing a failure as text instead of throwing.
// require() then throws that text, so binding can run through a whole table first.
SystemLibrary::SystemLibrary(std::string soname) : soname_(std::move(soname)) {
  handle_ = dlopen(soname_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* why = dlerror();
    error_ = "the library " + soname_ + " cannot be opened: " + (why != nullptr ? why : "not found");
  }
}

void* SystemLibrary::symbol(const char* name) {
  if (handle_ == nullptr) return nullptr;
  void* found = dlsym(handle_, name);
  // Only the first missing function is recorded.
  if (found == nullptr && error_.empty()) error_ = "the library " + soname_ + " has no function " + name;
  return found;
}

void SystemLibrary::require() const {
  if (!error_.empty()) throw std::runtime_error(error_);
}

}  // namespace tarvex
