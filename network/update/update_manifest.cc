// SPDX-License-Identifier: MIT
#include "network/update/update_manifest.h"

#include <functional>
#include <utility>

#include "core/l10n/app_localizations.h"
#include "network/update/version_order.h"

namespace tarvex {
namespace {

using ManifestJson = nlohmann::ordered_json;

// Turns the text of an update manifest into a checked record and back, and answers questions about
// it per platform and language. Text goes through parse, which decodes the JSON, then fromJson,
// which checks the type of the fields it reads before it constructs the record, so a mistyped
// field throws and no half-filled record comes out. Optional fields may be absent or null and then
// become an empty map, no date or false. Whether a version is newer is left to compareVersions.
// The printing and hashing methods walk the same six fields and share the small map helpers.
UpdateManifest::TextMap manifestTextMap(const ManifestJson& document, const char* key) {
  UpdateManifest::TextMap map;
  const auto found = document.find(key);
  // Absent and null both give an empty map; an empty string or an array in their place falls
  // through to the type error.
  if (found == document.end() || found->is_null()) return map;
  if (!found->is_object()) throw ManifestTypeError(std::string("Manifest field \"") + key + "\" is not an object");
  for (const auto& [entryKey, value] : found->items()) {
    if (!value.is_string()) {
      throw ManifestTypeError(std::string("Manifest field \"") + key + "\" holds a value that is not a string: " +
                              entryKey);
    }
    map.emplace(entryKey, value.get<std::string>());
  }
  return map;
}

// The result depends on what the seed already holds, so the order of calls is part of the hash and
// callers must feed values in a fixed order.
void combineHash(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

/// Independent of entry order, although the maps keep their keys sorted anyway.
std::size_t manifestMapHash(const UpdateManifest::TextMap& map) {
  // Starting from the entry count gives an empty map the hash 0.
  std::size_t seed = map.size();
  for (const auto& [key, value] : map) {
    combineHash(seed, std::hash<std::string>{}(key));
    combineHash(seed, std::hash<std::string>{}(value));
  }
  return seed;
}

// Values are written unescaped, so one that holds ", " looks like two entries: the output is for
// reading, not for parsing back.
void printManifestMap(std::string& out, const UpdateManifest::TextMap& map) {
  out += '{';
  bool first = true;
  for (const auto& [key, value] : map) {
    if (!first) out += ", ";
    first = false;
    out += key;
    out += ": ";
    out += value;
  }
  out += '}';
}

}  // namespace

// Checks nothing: a record built directly, not through fromJson, may hold an empty version or
// empty addresses.
UpdateManifest::UpdateManifest(std::string latestVersion, TextMap releaseNotes, TextMap downloadUrls, TextMap sha256,
                               std::optional<std::string> publishedAt, bool mandatory)
    : latestVersion_(std::move(latestVersion)),
      releaseNotes_(std::move(releaseNotes)),
      downloadUrls_(std::move(downloadUrls)),
      sha256_(std::move(sha256)),
      publishedAt_(std::move(publishedAt)),
      mandatory_(mandatory) {}

UpdateManifest UpdateManifest::parse(std::string_view text) {
  ManifestJson document;
  try {
    document = ManifestJson::parse(text);
  } catch (const ManifestJson::parse_error& failure) {
    // Rethrown as the manifest's own type, so callers need not know the JSON library's exceptions.
    throw ManifestFormatError(failure.what());
  }
  return fromJson(document);
}

UpdateManifest UpdateManifest::fromJson(const ManifestJson& document) {
  // Valid JSON such as [] or 12 parses without error and is refused here, before the lookups below
  // that need an object.
  if (!document.is_object()) {
    throw ManifestFormatError(std::string(currentL10n()->sManifestJsonNoEsUnObjetoValido()));
  }
  const auto version = document.find("latestVersion");
  // Unlike the optional fields, a null is refused here too. The form of the version is not
  // checked: "abc" is accepted.
  if (version == document.end() || !version->is_string()) {
    throw ManifestTypeError("Manifest field \"latestVersion\" is missing or not a string");
  }
  TextMap releaseNotes = manifestTextMap(document, "releaseNotes");
  TextMap downloadUrls = manifestTextMap(document, "downloadUrls");
  TextMap sha256 = manifestTextMap(document, "sha256");

  std::optional<std::string> publishedAt;
  if (const auto found = document.find("publishedAt"); found != document.end() && !found->is_null()) {
    if (!found->is_string()) throw ManifestTypeError("Manifest field \"publishedAt\" is not a string");
    publishedAt = found->get<std::string>();
  }
  bool mandatory = false;
  if (const auto found = document.find("mandatory"); found != document.end() && !found->is_null()) {
    if (!found->is_boolean()) throw ManifestTypeError("Manifest field \"mandatory\" is not a boolean");
    mandatory = found->get<bool>();
  }
  return UpdateManifest(version->get<std::string>(), std::move(releaseNotes), std::move(downloadUrls),
                        std::move(sha256), std::move(publishedAt), mandatory);
}

ManifestJson UpdateManifest::toJson() const {
  // An ordered_json keeps insertion order, so the order of the assignments below is the order of
  // the keys in the output.
  ManifestJson json = ManifestJson::object();
  json["latestVersion"] = latestVersion_;
  // Set before the loop so that an empty map is still written as {} instead of leaving the key
  // out.
  json["releaseNotes"] = ManifestJson::object();
  for (const auto& [key, value] : releaseNotes_) json["releaseNotes"][key] = value;
  json["downloadUrls"] = ManifestJson::object();
  for (const auto& [key, value] : downloadUrls_) json["downloadUrls"][key] = value;
  json["sha256"] = ManifestJson::object();
  for (const auto& [key, value] : sha256_) json["sha256"][key] = value;
  // fromJson reads this null back as no date, so the record survives the round trip.
  json["publishedAt"] = publishedAt_ ? ManifestJson(*publishedAt_) : ManifestJson(nullptr);
  json["mandatory"] = mandatory_;
  return json;
}

bool UpdateManifest::isNewerThan(std::string_view version) const {
  // Strictly newer: 1.4.0 against 1.4.0 gives false, and so does 1.4.0-beta against 1.4.0, as a
  // pre-release sorts before its release.
  return compareVersions(latestVersion_, version) > 0;
}

// The reference points into this record's map, so it must not outlive the manifest.
const std::string& UpdateManifest::downloadUrlFor(std::string_view platform) const {
  // The map's default ordering has no lookup by string_view, hence the temporary string.
  const auto found = downloadUrls_.find(std::string(platform));
  if (found == downloadUrls_.end() || found->second.empty()) {
    throw ManifestDownloadMissing("No hay URL de descarga para la plataforma " + std::string(platform));
  }
  return found->second;
}

std::string UpdateManifest::sha256For(std::string_view platform) const {
  const auto found = sha256_.find(std::string(platform));
  return found == sha256_.end() ? std::string() : found->second;
}

std::string UpdateManifest::releaseNotesFor(std::string_view languageCode) const {
  // The code must match exactly, and an entry that exists wins even when its text is empty. With
  // notes for "en" and "es", asking for "en-US" gives the Spanish text.
  if (const auto found = releaseNotes_.find(std::string(languageCode)); found != releaseNotes_.end()) {
    return found->second;
  }
  if (const auto spanish = releaseNotes_.find("es"); spanish != releaseNotes_.end()) return spanish->second;
  return {};
}

std::size_t UpdateManifest::hash() const {
  std::size_t seed = std::hash<std::string>{}(latestVersion_);
  combineHash(seed, manifestMapHash(releaseNotes_));
  combineHash(seed, manifestMapHash(downloadUrls_));
  combineHash(seed, manifestMapHash(sha256_));
  // A missing date mixes in a fixed number, so the field takes part in the hash either way.
  combineHash(seed, publishedAt_ ? std::hash<std::string>{}(*publishedAt_) : 0x51ed27ULL);
  combineHash(seed, mandatory_ ? 1 : 0);
  return seed;
}

std::string UpdateManifest::toString() const {
  std::string out = "UpdateManifest(latestVersion: " + latestVersion_ + ", releaseNotes: ";
  printManifestMap(out, releaseNotes_);
  out += ", downloadUrls: ";
  printManifestMap(out, downloadUrls_);
  out += ", sha256: ";
  printManifestMap(out, sha256_);
  out += ", publishedAt: ";
  out += publishedAt_ ? *publishedAt_ : std::string("null");
  out += ", mandatory: ";
  out += mandatory_ ? "true" : "false";
  out += ')';
  return out;
}

std::ostream& operator<<(std::ostream& out, const UpdateManifest& manifest) { return out << manifest.toString(); }

}  // namespace tarvex
