// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace tarvex {

/// What stands in a masked secret's place.
inline constexpr std::string_view kMaskedSecret = "***";

/// The text with every secret it visibly carries replaced by kMaskedSecret,
/// for texts that leave the program's memory: log lines and error reports.
///
/// Masked are the values given to a key that names a secret ("password",
/// "newPassword", "passwd", "passphrase", "psk", any case) in the forms
/// `"password": "…"` (JSON, also escaped inside another JSON text),
/// `password=…`, `password: …` and nmcli's `…psk:…`; the stored password
/// forms "pbkdf2:…" and "sha256:…" after their prefix; and the pass phrase
/// field "P:…" of a Wi-Fi join code ("WIFI:…;P:…;;"). The rest is unchanged.
std::string maskSecrets(std::string_view text);

}  // namespace tarvex
