// SPDX-License-Identifier: MIT
#pragma once

// The update service over HTTPS (libsoup, TLS through glib-networking).
//
// - Every address is HTTPS: the manifest's, the archive's and every redirect
//   (at most 5, followed by hand); one off HTTPS is refused before anything
//   is asked of it.
// - The manifest and its detached signature (the manifest's address plus
//   ".sig") are fetched within 15 seconds together; the manifest is parsed
//   only when the signature checks out with the release key.
// - The archive streams chunk by chunk into the private download folder
//   (0700), hashed as it arrives; a hash that differs from the signed
//   manifest's fails the download and deletes the file. The response head
//   must arrive within 600 seconds; the body has no limit.
// - The install checks the hash again, then unpacks and swaps the archive in
//   (update_install.h) on a worker thread.
// - The relaunch is a step the owner gives (tests pass a stub); the default
//   starts the installed launcher and ends the process.
//
// Main loop only.

#include <gio/gio.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/async/clock.h"
#include "core/async/worker.h"
#include "network/client/http_client.h"
#include "network/update/manifest_signature.h"
#include "network/update/update_install.h"
#include "network/update/update_service.h"

namespace tarvex {

struct HttpsUpdateOptions {
  /// The manifest's address ("https://…/version.json").
  std::string manifestUrl;
  /// The release key's public half, 64 hexadecimal digits.
  std::string publicKeyHex;
  /// The running version.
  std::string currentVersion;
  /// The private folder archives are written to (made 0700).
  std::filesystem::path downloadFolder;
  /// The folder the program runs from, replaced by an install.
  std::filesystem::path installFolder;
  /// One more certificate to trust by its SHA-256 fingerprint (a local test
  /// server's); empty trusts the system's authorities alone.
  std::string trustedPin;
  std::chrono::milliseconds manifestLimit = std::chrono::seconds(15);
  std::chrono::milliseconds responseLimit = std::chrono::seconds(600);
  /// What an archive may unpack to at the most.
  UpdateArchiveLimits archiveLimits;
  /// Starts the launcher and ends the process; empty: the default.
  std::function<void(const std::filesystem::path& launcher)> relaunch;
  std::shared_ptr<Clock> clock;
};

/// The archive's file name for `version`: "tarvexpos-linux-<version>.zip".
/// @throw ManifestFormatError "Invalid version string from manifest: …" for a
/// version outside the installable pattern.
std::string updateArchiveFileName(std::string_view version);

/// Starts `launcher` without arguments, waits 500 ms and ends the process with 0.
/// @throw std::runtime_error when it cannot be started (the process goes on).
void relaunchProcess(const std::filesystem::path& launcher);

class HttpsUpdateService final : public UpdateService {
 public:
  /// @throw ArgumentError for a public key that is not 32 bytes of hexadecimal.
  explicit HttpsUpdateService(HttpsUpdateOptions options);
  ~HttpsUpdateService() override;
  HttpsUpdateService(const HttpsUpdateService&) = delete;
  HttpsUpdateService& operator=(const HttpsUpdateService&) = delete;

  Task<std::optional<UpdateManifest>> fetchManifest() override;
  std::string currentVersion() const override { return options_.currentVersion; }
  Task<std::filesystem::path> downloadInstaller(const UpdateManifest& manifest,
                                                std::function<void(double)> onProgress) override;
  Task<bool> verifySha256(std::filesystem::path file, std::string expectedHash) override;
  Task<void> installUpdate(std::filesystem::path archive, std::string expectedHash) override;
  void relaunchApp() override;
  bool cancelDownload() override;

  bool hasPreviousVersion() const override;
  Task<void> rollback() override;

  const HttpsUpdateOptions& options() const { return options_; }

 private:
  struct Fetched;
  Task<Fetched> getSmall(std::string url, std::size_t maxBytes, GCancellable* cancellable);
  void preparePrivateFolder() const;

  HttpsUpdateOptions options_;
  ManifestSignatureVerifier verifier_;
  HttpClient http_;
  GCancellable* activeDownload_ = nullptr;
  bool cancelledByUser_ = false;
  std::optional<std::filesystem::path> relaunchPath_;
  std::unique_ptr<Worker> files_;
};

}  // namespace tarvex
