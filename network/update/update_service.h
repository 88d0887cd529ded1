// SPDX-License-Identifier: MIT
#pragma once

// The input and output of the self-update, as the update state holder sees
// it: fetch the signed manifest, download the archive it names, check its
// hash, install it and start the new version. It decides nothing about when;
// the state holder (presentation/update) is its one caller and turns its
// results and errors into state. HttpsUpdateService (https_update_service.h)
// is the real one; tests of the state holder use a fake.

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/async/task.h"
#include "network/update/update_manifest.h"

namespace tarvex {

/// A download failed: its text is the user's reason (a status, a transport
/// error, a refused redirect, a hash that does not match while streaming).
class UpdateDownloadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The user cancelled the download: not a failure, the state holder is
/// already idle when it arrives.
class UpdateDownloadCancelled : public std::runtime_error {
 public:
  UpdateDownloadCancelled() : std::runtime_error("Download cancelled by the user") {}
};

/// An install failed; its text is the reason. The installation that was
/// running is left as it was.
class UpdateInstallError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The server redirected to an address that is not HTTPS (or the address
/// itself is not): nothing was fetched from it. Its text is the user's message.
class InsecureUpdateAddress : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class UpdateService {
 public:
  virtual ~UpdateService() = default;

  /// The manifest, signature checked; none when it could not be fetched (a
  /// time-out, a status other than 200, a network error, a missing or
  /// mistyped field). @throw ManifestSignatureError for an unsigned or wrongly
  /// signed manifest, InsecureUpdateAddress for a redirect off HTTPS,
  /// ManifestFormatError for a document that is no JSON object.
  virtual Task<std::optional<UpdateManifest>> fetchManifest() = 0;

  /// The running program's version ("1.3.0").
  virtual std::string currentVersion() const = 0;

  /// Downloads this platform's archive into the private download folder and
  /// returns its path; `onProgress` gets fractions from 0 to 1. The archive's
  /// SHA-256 is checked as it streams. @throw UpdateDownloadError,
  /// UpdateDownloadCancelled, StateError (no address for this platform),
  /// ManifestFormatError (a version that may not name a file).
  virtual Task<std::filesystem::path> downloadInstaller(const UpdateManifest& manifest,
                                                        std::function<void(double)> onProgress) = 0;

  /// True when the file's SHA-256 equals the expected hash (an empty hash is never accepted).
  virtual Task<bool> verifySha256(std::filesystem::path file, std::string expectedHash) = 0;

  /// Checks the archive's hash once more, unpacks it beside the installation
  /// and swaps it in, keeping the previous version for one rollback.
  /// @throw UpdateInstallError; the running installation stays as it was.
  virtual Task<void> installUpdate(std::filesystem::path archive, std::string expectedHash) = 0;

  /// True while the version an install replaced is kept for going back to.
  virtual bool hasPreviousVersion() const = 0;

  /// Swaps the kept previous version back in (the replaced one becomes the
  /// kept one). @throw UpdateInstallError when none is kept.
  virtual Task<void> rollback() = 0;

  /// Starts the installed launcher and ends this process. @throw on a failed start.
  virtual void relaunchApp() = 0;

  /// Stops the download in flight; true when there was one.
  virtual bool cancelDownload() = 0;
};

}  // namespace tarvex
