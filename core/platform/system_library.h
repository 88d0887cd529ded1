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

/// A table's functions are listed once, as LIST(X) expanding X(name) for
/// each: in the table's struct, LIST(TARVEX_SYSTEM_FUNCTION) declares a slot
/// of the function's own type under its own name; in the bind handed to
/// systemFunctions (whose parameters are `library` and `f`),
/// LIST(TARVEX_BIND_SYSTEM_FUNCTION) binds each slot by that name.
#define TARVEX_SYSTEM_FUNCTION(name) decltype(&::name) name = nullptr;
#define TARVEX_BIND_SYSTEM_FUNCTION(name) library.bind(f.name, #name);

/// The table of functions that `bind(library, table)` binds from the library
/// `soname`, opened and bound on the first call and kept for the process.
/// Throws std::runtime_error (at every call) when the library or one of the
/// functions is missing. One table per place that calls it.
template <class Functions, class Bind>
const Functions& systemFunctions(const char* soname, Bind bind) {
  static const Functions functions = [&] {
    static SystemLibrary library(soname);
    Functions bound{};
    bind(library, bound);
    library.require();
    return bound;
  }();
  return functions;
}

}  // namespace tarvex
