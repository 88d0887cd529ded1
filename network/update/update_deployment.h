// SPDX-License-Identifier: MIT
#pragma once

// The updater's deployment settings, stamped into the program by the build
// from the CMake cache variables TARVEX_UPDATE_MANIFEST_URL (an https address
// of the release's version.json) and TARVEX_UPDATE_PUBLIC_KEY (the release
// key's Ed25519 public half as 64 hexadecimal digits). Both are compiled in,
// not read from a file beside the program: whoever can change the program's
// folder could then change whom it trusts. With either one empty the updater
// is off.

#include <string>

namespace tarvex {

struct UpdateDeployment {
  std::string manifestUrl;
  std::string publicKeyHex;

  bool configured() const { return !manifestUrl.empty() && !publicKeyHex.empty(); }
};

/// The settings this build was stamped with.
UpdateDeployment updateDeployment();

}  // namespace tarvex
