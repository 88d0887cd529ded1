// SPDX-License-Identifier: MIT
#pragma once

// The order of release versions: semantic-version precedence, tolerant of
// short and malformed texts so that any published version can be compared.
//
//   compareVersions("1.2.10", "1.2.9") > 0
//   compareVersions("1.3", "1.3.0") == 0
//   compareVersions("1.0.0-beta.2", "1.0.0-beta.11") < 0
//   compareVersions("1.0.0+5", "1.0.0+7") == 0      (build metadata never counts)

#include <string_view>

namespace tarvex {

/// Negative, zero or positive as version `a` sorts before, equal to or after
/// version `b`. Missing or non-numeric pieces of the core count as 0 ("v1.2.3"
/// compares as 0.2.3); a release sorts after its pre-releases.
int compareVersions(std::string_view a, std::string_view b);

/// True when `version` may name an archive to download: three runs of digits
/// joined by dots, optionally one "-" or "+" and a run of ASCII letters,
/// digits, underscores and dots ("1.4.0", "1.4.0-beta.2", "1.4.0+15"; not
/// "1.4", "v1.4.0" or "1.4.0-beta+15").
bool isInstallableVersion(std::string_view version);

}  // namespace tarvex
