// SPDX-License-Identifier: MIT
#pragma once

// What the sync layer must know of the settings' keys: which of them describe
// one device's own set-up (never handed over, never taken from another
// terminal: core/settings/setting_keys.h), and how a setting's value is
// written into an audit entry.

#include <string>
#include <string_view>

#include "core/settings/setting_keys.h"

namespace tarvex {

/// The text an audit entry records for a setting's new value, never its
/// secrets nor more than 200 characters of it:
/// - "businessLogo": "Logo actualizado" / "Sin logo" (current language);
/// - "hotspotConfig": the JSON object with its "password" member replaced by
///   "********" (compact JSON), or "********" alone when the value is not a
///   JSON object; then the length rule below;
/// - any value longer than 200 characters: its first 200 characters, then
///   "... (<length> chars)".
/// The hand-over itself always carries the whole value.
std::string settingAuditDetails(std::string_view key, std::string_view value);

}  // namespace tarvex
