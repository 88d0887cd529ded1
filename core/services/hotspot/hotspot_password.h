// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace tarvex {

/// A new access-point pass phrase: 10 characters, each drawn uniformly and
/// independently from a-z, A-Z and 0-9 with the cryptographically secure
/// generator. Always passes the pass-phrase rule of HotspotConfig.
std::string generateHotspotPassword();

}  // namespace tarvex
