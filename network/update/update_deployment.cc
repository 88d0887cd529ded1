// SPDX-License-Identifier: MIT
#include "network/update/update_deployment.h"

#ifndef TARVEX_UPDATE_MANIFEST_URL
// Turns two build-time macros into an UpdateDeployment, with a fallback definition for each one
// the build leaves unset.
#define TARVEX_UPDATE_MANIFEST_URL ""
#endif
#ifndef TARVEX_UPDATE_PUBLIC_KEY
#define TARVEX_UPDATE_PUBLIC_KEY ""
#endif

namespace tarvex {

UpdateDeployment updateDeployment() { return {TARVEX_UPDATE_MANIFEST_URL, TARVEX_UPDATE_PUBLIC_KEY}; }

}  // namespace tarvex
