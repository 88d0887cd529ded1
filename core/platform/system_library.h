// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace tarvex {

/// A system library opened when a feature first needs it rather than with
/// the program, so that loading it (and everything it depends on) stays out
/// of the start. It stays open for the life of the process: the functions
/// bound from it may be called at any time.
class SystemLibrary {
 public:
  /// Opens the library by its shared object name ("libqrencode.so.4").
  explicit SystemLibrary(std::string soname);
  SystemLibrary(const SystemLibrary&) = delete;
  SystemLibrary& operator=(const SystemLibrary&) = delete;

  /// Sets `slot` to the library's function `name`; to null, remembered for
  /// require(), when the library is not open or has no such function.
  template <class Function>
  void bind(Function& slot, const char* name) {
    slot = reinterpret_cast<Function>(symbol(name));
  }

  /// Throws std::runtime_error saying what is missing when the library could
  /// not be opened or a function bound from it was not found.
  void require() const;

 private:
  void* symbol(const char* name);

  std::string soname_;
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace tarvex
