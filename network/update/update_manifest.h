// SPDX-License-Identifier: MIT
#pragma once

// The published description of the latest release: its version, the archive
// to download per platform with its SHA-256, release notes per language, the
// publication date and whether the update is mandatory.
//
//   {"latestVersion": "1.4.0",
//    "releaseNotes": {"es": "…", "en": "…"},
//    "downloadUrls": {"linux": "https://…/tarvexpos-linux.zip"},
//    "sha256": {"linux": "9f86d0…"},
//    "publishedAt": "2026-05-12",
//    "mandatory": false}
//
// Keys not listed are ignored. A record is immutable once made.

#include <cstddef>
#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/errors/state_error.h"

namespace tarvex {

/// The manifest text is no JSON, or JSON that is not an object. The update
/// check reports it; every other failure of a fetch means "no manifest".
class ManifestFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A required field is missing or a field has the wrong JSON type.
class ManifestTypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The manifest, read from the update server, names no download (or an empty
/// one) for the platform asked: bad input from outside, found when the
/// download is asked of it. A StateError, as the manifest's state does not
/// allow the download.
class ManifestDownloadMissing : public StateError {
 public:
  using StateError::StateError;
};

class UpdateManifest {
 public:
  using TextMap = std::map<std::string, std::string>;

  /// The platform key of this system's archives.
  static constexpr std::string_view kCurrentPlatform = "linux";

  UpdateManifest(std::string latestVersion, TextMap releaseNotes, TextMap downloadUrls, TextMap sha256,
                 std::optional<std::string> publishedAt, bool mandatory);

  /// Decodes a manifest document. @throw ManifestFormatError, ManifestTypeError
  static UpdateManifest parse(std::string_view text);
  /// Builds the record from a decoded document. @throw ManifestFormatError
  /// when it is not an object, ManifestTypeError for a missing or mistyped field.
  static UpdateManifest fromJson(const nlohmann::ordered_json& json);

  /// The six keys in document order; a missing date is null.
  nlohmann::ordered_json toJson() const;

  const std::string& latestVersion() const { return latestVersion_; }
  const TextMap& releaseNotes() const { return releaseNotes_; }
  const TextMap& downloadUrls() const { return downloadUrls_; }
  const TextMap& sha256() const { return sha256_; }
  const std::optional<std::string>& publishedAt() const { return publishedAt_; }
  bool mandatory() const { return mandatory_; }

  /// True when the published version sorts after `version`.
  bool isNewerThan(std::string_view version) const;

  /// The archive's address for that platform. @throw ManifestDownloadMissing when there is
  /// none or it is empty.
  const std::string& downloadUrlFor(std::string_view platform) const;
  const std::string& downloadUrlForCurrentPlatform() const { return downloadUrlFor(kCurrentPlatform); }

  /// The expected hash for that platform; empty when none is published (the
  /// hash check refuses an empty hash).
  std::string sha256For(std::string_view platform) const;
  std::string sha256ForCurrentPlatform() const { return sha256For(kCurrentPlatform); }

  /// The notes in that language, else the Spanish ones, else empty.
  std::string releaseNotesFor(std::string_view languageCode) const;
  bool hasReleaseNotes() const { return !releaseNotes_.empty(); }

  /// A hash over all six fields: equal records hash alike.
  std::size_t hash() const;

  /// "UpdateManifest(latestVersion: 1.4.0, releaseNotes: {es: …}, …)".
  std::string toString() const;

  bool operator==(const UpdateManifest&) const = default;

 private:
  std::string latestVersion_;
  TextMap releaseNotes_;
  TextMap downloadUrls_;
  TextMap sha256_;
  std::optional<std::string> publishedAt_;
  bool mandatory_ = false;
};

std::ostream& operator<<(std::ostream& out, const UpdateManifest& manifest);

}  // namespace tarvex

template <>
struct std::hash<tarvex::UpdateManifest> {
  std::size_t operator()(const tarvex::UpdateManifest& manifest) const noexcept { return manifest.hash(); }
};
