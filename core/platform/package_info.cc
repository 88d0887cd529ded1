// SPDX-License-Identifier: MIT
#include "core/platform/package_info.h"

namespace tarvex {

PackageInfo packageInfo() { return PackageInfo{TARVEX_VERSION, TARVEX_BUILD_NUMBER}; }

}  // namespace tarvex
