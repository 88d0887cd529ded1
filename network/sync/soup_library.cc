// SPDX-License-Identifier: MIT
#include "network/sync/soup_library.h"

#include "core/platform/system_library.h"

namespace tarvex {

// Expands the same list that declares the table's fields, so each declared function is also bound
// here.
const LibSoup& libsoup() {
  return systemFunctions<LibSoup>("libsoup-3.0.so.0", [](SystemLibrary& library, LibSoup& f) {
    TARVEX_LIBSOUP_FUNCTIONS(TARVEX_BIND_SYSTEM_FUNCTION)
  });
}

}  // namespace tarvex
