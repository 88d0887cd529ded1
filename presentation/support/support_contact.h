// SPDX-License-Identifier: MIT
#pragma once
// The vendor's support channels: an e-mail address (also the recipient of
// mailed error reports), a Telegram and a WhatsApp link. They are deployment
// settings: the build writes them from its cache variables
// TARVEX_SUPPORT_EMAIL, TARVEX_SUPPORT_TELEGRAM and TARVEX_SUPPORT_WHATSAPP
// into data/support_contact.json of the bundle,
//
//   {"email": "help@example.com", "telegram": "https://t.me/…", "whatsapp": "https://wa.me/…"}
//
// and the program reads that file once, at the first use after the image
// named its data folder. A channel without a value is absent.

#include <filesystem>
#include <optional>
#include <string>

namespace tarvex {

struct SupportContactSettings {
  std::string email;
  std::string telegram;
  std::string whatsapp;
  bool operator==(const SupportContactSettings&) const = default;
};

class SupportContact {
 public:
  /// The data folder whose support_contact.json is read at the next use.
  static void setDataFolder(const std::filesystem::path& folder);
  /// Settings given directly (tests, or a deployment that has them elsewhere).
  static void useSettings(SupportContactSettings settings);

  /// The support address; empty when none is set.
  static std::string emailAddress();
  /// "mailto:<address>", or none.
  static std::optional<std::string> emailUri();
  /// The Telegram chat's https link, or none.
  static std::optional<std::string> telegramUri();
  /// The WhatsApp chat's https link, or none.
  static std::optional<std::string> whatsappUri();

  /// The settings in a support_contact.json text; a missing or malformed
  /// file, or a member that is not a text, gives empty values. Never throws.
  static SupportContactSettings readFile(const std::filesystem::path& file);
};

}  // namespace tarvex
