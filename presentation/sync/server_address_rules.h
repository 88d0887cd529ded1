// SPDX-License-Identifier: MIT
#pragma once
// The address a user types for the sync server on the client set-up:
// "192.168.1.100" or "192.168.1.100:8080". The first rule that fails gives
// the message shown under the field.
#include <optional>
#include <string>
#include <string_view>

namespace tarvex {

class AppLocalizations;

/// The port a typed address without one connects to.
inline constexpr int kDefaultSyncServerPort = 8080;

/// None for a valid address, else the message of the first failing rule.
std::optional<std::string> serverAddressError(const AppLocalizations& messages, std::string_view text);

struct TypedServerAddress {
  std::string host;
  int port = kDefaultSyncServerPort;
};

/// The host and port of an address that passed the rules (trimmed; 8080
/// when no port was typed); none for one that did not.
std::optional<TypedServerAddress> parseTypedServerAddress(std::string_view text);

/// Keeps only the characters an address may hold: digits, "." and ":".
std::string filterServerAddressInput(std::string_view text);

}  // namespace tarvex
