// SPDX-License-Identifier: MIT
#pragma once
// The terms and conditions and the privacy policy, one JSON file per
// language in the bundle's data folder (assets/legal/<language>.json):
//
//   {"noContactChannels": "…", "terms": [{"title": "1. …", "body": "…\n\n…"}],
//    "privacy": [{"title": "1. …", "body": "…"}]}
//
// "{contactChannels}" in a body stands for the deployment's support channels.
//
// A title begins with its number, a full stop and a space; a body is one or
// more paragraphs separated by a blank line.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/l10n/app_language.h"

namespace tarvex {

/// The date of the texts, shared by both documents and every language.
inline constexpr std::string_view kLegalTextsDate = "2026-09-10";

struct LegalSection {
  std::string title;
  std::string body;
  bool operator==(const LegalSection&) const = default;
};

struct LegalDocuments {
  std::vector<LegalSection> terms;
  std::vector<LegalSection> privacy;
  /// Shown in place of "{contactChannels}" when the deployment names no channel.
  std::string noContactChannels;
};

/// Throws std::runtime_error when a document is missing or empty, or a
/// section lacks its number or its body.
LegalDocuments parseLegalDocuments(std::string_view json);

/// The documents of a language (system resolved), read once and kept.
std::shared_ptr<const LegalDocuments> legalDocuments(AppLanguage language);

/// The body with the deployment's support channels, one per line ("Email: …",
/// "Telegram: …", "WhatsApp: …"), in place of "{contactChannels}"; `none`
/// there when no channel is configured.
std::string legalBodyWithChannels(const std::string& body, const std::string& none);

/// A body's paragraphs: split at every blank line, in order.
std::vector<std::string> legalParagraphs(std::string_view body);

}  // namespace tarvex
