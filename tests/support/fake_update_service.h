// SPDX-License-Identifier: MIT
#pragma once
// An update service a test drives: it answers with the manifest it holds,
// fails as told, and holds a fetch, a download or an install until the test
// releases it. Archives are written into the folder it is given.
#include <filesystem>
#include <fstream>
#include <memory>

#include "core/async/completion.h"
#include "network/update/update_service.h"

namespace tarvex::testing {

namespace fs = std::filesystem;

inline UpdateManifest updateManifestOf(std::string version, bool mandatory = false, std::string hash = "ab",
                                       UpdateManifest::TextMap notes = {}) {
  return UpdateManifest(std::move(version), std::move(notes), {{"linux", "https://updates.example/a.zip"}},
                        {{"linux", hash}}, std::nullopt, mandatory);
}

/// A service a test drives: answers as told, and holds a download until released.
class FakeUpdateService final : public UpdateService {
 public:
  explicit FakeUpdateService(fs::path folder) : folder_(std::move(folder)) {}

  Task<std::optional<UpdateManifest>> fetchManifest() override {
    ++fetches;
    if (fetchError) std::rethrow_exception(fetchError);
    if (holdFetch) {
      auto waiting = fetchGate->task();
      co_await std::move(waiting);
    }
    co_return manifest;
  }
  std::string currentVersion() const override { return "1.3.0"; }
  Task<fs::path> downloadInstaller(const UpdateManifest& m, std::function<void(double)> onProgress) override {
    ++downloads;
    // Like the real service, one transfer at a time: the state holder must wait for an unwinding one.
    if (inFlight > 0) throw UpdateDownloadError("busy");
    struct InFlight {
      int& count;
      explicit InFlight(int& c) : count(c) { ++count; }
      ~InFlight() { --count; }
    } inFlightNow(inFlight);
    const fs::path path = folder_ / ("tarvexpos-linux-" + m.latestVersion() + ".zip");
    onProgress(firstProgress);
    if (holdDownload) {
      downloadGate = std::make_shared<Completer<void>>();
      auto gate = downloadGate;
      auto waiting = gate->task();
      co_await std::move(waiting);
    }
    if (downloadError) std::rethrow_exception(downloadError);
    std::ofstream(path) << "archive";
    onProgress(1.0);
    co_return path;
  }
  Task<bool> verifySha256(fs::path file, std::string) override {
    ++verifications;
    if (deleteBeforeVerify) fs::remove(file);
    co_return verifyAnswer && fs::exists(file);
  }
  Task<void> installUpdate(fs::path, std::string) override {
    ++installs;
    if (holdInstall) {
      installGate = std::make_shared<Completer<void>>();
      auto gate = installGate;
      auto waiting = gate->task();
      co_await std::move(waiting);
    }
    if (installError) std::rethrow_exception(installError);
  }
  bool hasPreviousVersion() const override { return previousKept; }
  Task<void> rollback() override {
    ++rollbacks;
    if (rollbackError) std::rethrow_exception(rollbackError);
    co_return;
  }
  void relaunchApp() override { ++relaunches; }
  bool cancelDownload() override {
    ++cancels;
    if (!downloadGate) return false;
    downloadGate->fail(std::make_exception_ptr(UpdateDownloadCancelled()));
    downloadGate.reset();
    return true;
  }

  std::optional<UpdateManifest> manifest = updateManifestOf("1.4.0");
  std::exception_ptr fetchError, downloadError, installError, rollbackError;
  bool previousKept = false;
  bool holdFetch = false, holdDownload = false, holdInstall = false;
  bool verifyAnswer = true, deleteBeforeVerify = false;
  double firstProgress = 0.25;
  std::shared_ptr<Completer<void>> fetchGate = std::make_shared<Completer<void>>();
  std::shared_ptr<Completer<void>> downloadGate, installGate;
  int fetches = 0, downloads = 0, verifications = 0, installs = 0, relaunches = 0, cancels = 0, rollbacks = 0;
  int inFlight = 0;

 private:
  fs::path folder_;
};

}  // namespace tarvex::testing
