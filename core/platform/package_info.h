// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace tarvex {

/// The running program's version ("0.1.0") and build number ("1"), as the
/// build stamped them.
struct PackageInfo {
  std::string version;
  std::string buildNumber;
};

PackageInfo packageInfo();

}  // namespace tarvex
