// SPDX-License-Identifier: MIT
#include "presentation/update/update_notifier.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/async/completion.h"
#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "network/update/manifest_signature.h"
#include "support/main_loop_pump.h"
#include "support/main_loop_runner.h"
#include "support/manual_clock.h"
#include "support/fake_update_service.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::FakeUpdateService;
using testing::updateManifestOf;

// Drives an UpdateNotifier through checking, downloading, installing and failing, with a fake
// service, a hand-moved clock and the connectivity source declared here. The fixture joins them
// and records each change of status. Work that must wait at a gate or on the clock is spawned into
// a scope and moved on by settling the main loop; work that can finish by itself is run to its
// end. The tests then compare the notifier's state with the service's counts of fetches, downloads
// and installs.
class FedUpdateConnectivity final : public NetworkConnectivity {
 public:
  Stream<ConnectionKinds> changes() const override { return changes_.stream(); }
  void change(ConnectionKinds kinds) { changes_.add(std::move(kinds)); }
  // Shows from outside whether the notifier is subscribed, which it is only while automatic
  // updating is on.
  bool watched() const { return changes_.hasListener(); }

 private:
  StreamController<ConnectionKinds> changes_ = StreamController<ConnectionKinds>::broadcast();
};

class UpdateNotifierTest : public ::testing::Test {
 protected:
  // Builds the notifier on the first call and returns the same one afterwards, so `stored` matters
  // only on that first call. After notifier_.reset() the next call builds a new one with whatever
  // `service` points to by then.
  UpdateNotifier& notifier(std::optional<std::string> stored = std::nullopt) {
    if (!notifier_) {
      UpdateNotifier::Dependencies d;
      d.service = service;
      d.clock = clock;
      d.connectivity = connectivity;
      d.readAutoUpdateSetting = [stored] { return readyTask(stored); };
      notifier_ = std::make_unique<UpdateNotifier>(std::move(d));
      statuses_ = notifier_->stream().listen([this](const UpdateState& s) {
        // Equal statuses in a row are recorded once, so states that differ only in progress add no
        // entry.
        if (seen.empty() || seen.back() != s.status) seen.push_back(s.status);
      });
    }
    return *notifier_;
  }
  // For tasks that can end without help. One held at a gate or waiting for the clock is spawned
  // into `scope` instead, then moved on with settle().
  void run(Task<void> task) { testing::runUntilComplete(std::move(task)); }
  void settle() { testing::drainPending(); }

  testing::TemporaryFolder folder;
  std::shared_ptr<FakeUpdateService> service = std::make_shared<FakeUpdateService>(folder.path());
  std::shared_ptr<testing::ManualClock> clock = std::make_shared<testing::ManualClock>();
  std::shared_ptr<FedUpdateConnectivity> connectivity = std::make_shared<FedUpdateConnectivity>();
  std::unique_ptr<UpdateNotifier> notifier_;
  Subscription statuses_;
  std::vector<UpdateStatus> seen;
  // Declared last and so destroyed first, while the notifier and the service its tasks use still
  // exist.
  AsyncScope scope;
};

using UpdStatus = UpdateStatus;

TEST_F(UpdateNotifierTest, AutomaticStartChecksAfterThreeSecondsAndDownloadsStraightOn) {
  scope.spawn(notifier().start());
  settle();
  // The task is waiting on the manual clock, so no real time passes and nothing is fetched before
  // the three seconds are up.
  EXPECT_EQ(service->fetches, 0);
  EXPECT_TRUE(connectivity->watched());
  clock->advance(3s);
  settle();
  // One check runs straight through to ready because no stored setting counts as automatic
  // updating being on.
  EXPECT_EQ(seen, (std::vector<UpdStatus>{UpdStatus::idle, UpdStatus::checking, UpdStatus::available, UpdStatus::downloading, UpdStatus::ready}));
  EXPECT_EQ(notifier().state().progress, 1.0);
  EXPECT_EQ(notifier().state().downloadedPath, (folder.path() / "tarvexpos-linux-1.4.0.zip").string());

  run(notifier().installUpdate());
  EXPECT_EQ(notifier().state().status, UpdStatus::installed);
  run(notifier().relaunch());
  EXPECT_EQ(service->relaunches, 1);
}

TEST_F(UpdateNotifierTest, StoredFalseMeansNoWatcherAndNoCheckButForcedChecksRun) {
  scope.spawn(notifier("false").start());
  // Far enough to pass both the delay at the start and a whole interval of the repeating timer.
  clock->advance(kUpdateCheckInterval + 10s);
  settle();
  EXPECT_FALSE(connectivity->watched());
  EXPECT_EQ(service->fetches, 0);
  // With automatic updating off, an unforced check returns without a fetch; a forced one does
  // fetch, but stops at available.
  run(notifier().checkForUpdates(false));
  EXPECT_EQ(service->fetches, 0);
  run(notifier().checkForUpdates(true));
  EXPECT_EQ(notifier().state().status, UpdStatus::available);  // no automatic download
  EXPECT_EQ(service->downloads, 0);
}

TEST_F(UpdateNotifierTest, ACheckRunsUntilItsDownloadEndsSoAForcedCheckMeanwhileDoesNothing) {
  // The fake transfer reports a quarter of its progress and then waits until downloadGate is
  // completed.
  service->holdDownload = true;
  scope.spawn(notifier().checkForUpdates(true));
  settle();
  EXPECT_EQ(notifier().state().status, UpdStatus::downloading);
  EXPECT_EQ(notifier().state().progress, 0.25);
  // This returns at once although it is forced, since the first check is still waiting for its
  // download; the count of fetches stays at 1.
  run(notifier().checkForUpdates(true));
  EXPECT_EQ(service->fetches, 1);
  service->downloadGate->complete();
  settle();
  EXPECT_EQ(notifier().state().status, UpdStatus::ready);
}

TEST_F(UpdateNotifierTest, AUsersCancelIsIdleAndStaysIdleWhenTheTransferUnwinds) {
  service->holdDownload = true;
  scope.spawn(notifier().checkForUpdates(true));
  settle();
  // Dismissed first, so that the false expected below shows the cancel clearing the mark.
  notifier().dismissBanner();
  run(notifier().cancelDownload());
  settle();
  EXPECT_EQ(notifier().state().status, UpdStatus::idle);
  // The cancelled transfer ends only after the status is already idle, and its end must not be
  // reported as a failure. The manifest stays, so the update found is still known.
  EXPECT_EQ(notifier().state().error, std::nullopt);
  EXPECT_FALSE(notifier().state().bannerDismissed);
  EXPECT_EQ(notifier().state().progress, 0.0);
  EXPECT_TRUE(notifier().state().manifest.has_value());
}

TEST_F(UpdateNotifierTest, ADownloadStartedRightAfterACancelWaitsForTheCancelledTransfer) {
  service->holdDownload = true;
  // Without automatic updating the check ends at available, which leaves each download to be
  // started by the test itself.
  notifier().setAutoUpdateEnabled(false);
  run(notifier().checkForUpdates(true));
  scope.spawn(notifier().downloadUpdate());
  settle();
  run(notifier().cancelDownload());  // the transfer unwinds on a later turn of the loop
  // The status turns to downloading at once, but the service is asked for the second transfer only
  // after the first has unwound. Starting it earlier would meet a service that is still busy.
  scope.spawn(notifier().downloadUpdate());
  EXPECT_EQ(notifier().state().status, UpdStatus::downloading);
  settle();
  EXPECT_EQ(service->downloads, 2);
  EXPECT_EQ(notifier().state().status, UpdStatus::downloading);  // not the first one's "busy" nor its cancel
  EXPECT_EQ(notifier().state().error, std::nullopt);
  service->downloadGate->complete();
  settle();
  EXPECT_EQ(notifier().state().status, UpdStatus::ready);
}

TEST_F(UpdateNotifierTest, CancelWhileInstallingIsRefused) {
  service->holdInstall = true;
  run(notifier().checkForUpdates(true));
  scope.spawn(notifier().installUpdate());
  settle();
  ASSERT_EQ(notifier().state().status, UpdStatus::installing);
  run(notifier().cancelDownload());
  // Neither a cancel nor a dismissal may leave the installing status; only the end of the install
  // does.
  notifier().dismiss();
  EXPECT_EQ(notifier().state().status, UpdStatus::installing);
  service->installGate->complete();
  settle();
  EXPECT_EQ(notifier().state().status, UpdStatus::installed);
}

TEST_F(UpdateNotifierTest, FailuresBecomeTheErrorStatusWithTheirReason) {
  const auto l10n = currentL10n();
  struct Case {
    const char* what;
    std::function<void(FakeUpdateService&)> arrange;
    std::string reason;
  };
  // Signature, download and install errors carry a text of their own, which is shown as it is. A
  // malformed manifest and exceptions of other types are replaced by a localized text for the step
  // that failed.
  const std::vector<Case> cases = {
      {"no manifest", [](auto& s) { s.manifest.reset(); }, std::string(l10n->sNoSePudoVerificarActualizaciones())},
      {"malformed manifest", [](auto& s) { s.fetchError = std::make_exception_ptr(ManifestFormatError("x")); },
       std::string(l10n->errorInvalidFormat())},
      {"bad signature",
       [](auto& s) { s.fetchError = std::make_exception_ptr(ManifestSignatureError("signature refused")); },
       "signature refused"},
      {"download failed",
       [](auto& s) { s.downloadError = std::make_exception_ptr(UpdateDownloadError("HTTP 404 while downloading")); },
       "HTTP 404 while downloading"},
      {"no url", [](auto& s) { s.downloadError = std::make_exception_ptr(std::runtime_error("no url")); },
       std::string(l10n->sErrorAlDescargarLaActualizacion())},
      {"hash refused", [](auto& s) { s.verifyAnswer = false; },
       std::string(l10n->sLaVerificacionDeIntegridadFalloSha256No())},
      {"vanished twice", [](auto& s) { s.deleteBeforeVerify = true; },
       std::string(l10n->sLaVerificacionDeIntegridadFalloSha256No())},
      {"install refused", [](auto& s) { s.installError = std::make_exception_ptr(UpdateInstallError("entry ../x")); },
       "entry ../x"},
      {"install crashed", [](auto& s) { s.installError = std::make_exception_ptr(std::runtime_error("disk")); },
       std::string(l10n->sErrorAlInstalarLaActualizacion())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The notifier takes its service when it is built, so both are renewed for each case, and the
    // service is arranged before notifier() is called again.
    service = std::make_shared<FakeUpdateService>(folder.path());
    notifier_.reset();
    c.arrange(*service);
    run(notifier().checkForUpdates(true));
    // Only the two install cases get as far as ready; the others have failed during the check or
    // its download.
    if (notifier().state().status == UpdStatus::ready) run(notifier().installUpdate());
    EXPECT_EQ(notifier().state().status, UpdStatus::error);
    EXPECT_EQ(notifier().state().error, c.reason);
  }
  // `service` is still that of the last case, whose crashed install counts as one attempt.
  EXPECT_EQ(service->installs, 1);
  service = std::make_shared<FakeUpdateService>(folder.path());
  notifier_.reset();
  // The archive is missing when it is to be verified, is downloaded again, and is missing once
  // more: two downloads, then the error.
  service->deleteBeforeVerify = true;
  run(notifier().checkForUpdates(true));
  EXPECT_EQ(service->downloads, 2);  // downloaded once more, not a third time
}

TEST_F(UpdateNotifierTest, AnArchiveGoneBeforeTheInstallIsDownloadedAgain) {
  run(notifier().checkForUpdates(true));
  ASSERT_EQ(notifier().state().status, UpdStatus::ready);
  // The archive was already verified when the status became ready, so the install has to look for
  // the file again by itself.
  fs::remove(*notifier().state().downloadedPath);
  run(notifier().installUpdate());
  EXPECT_EQ(service->downloads, 2);
  EXPECT_EQ(notifier().state().status, UpdStatus::installed);

  // The path is read from the old notifier's state, so the file goes before that notifier does.
  fs::remove(*notifier().state().downloadedPath);
  notifier_.reset();
  run(notifier().checkForUpdates(true));
  fs::remove(*notifier().state().downloadedPath);
  service->downloadError = std::make_exception_ptr(UpdateDownloadError("HTTP 500"));
  run(notifier().installUpdate());
  EXPECT_EQ(notifier().state().status, UpdStatus::error);
  EXPECT_EQ(notifier().state().error, "HTTP 500");
  // The one install is that of the first half; a failed second download must not lead on to
  // installing.
  EXPECT_EQ(service->installs, 1);
}

TEST_F(UpdateNotifierTest, ConnectivityChecksOnlyWhenIdleAndTheTimerFromUpToDate) {
  // The fake service takes 1.3.0 as not newer, so the check ends in upToDate rather than
  // available.
  service->manifest = updateManifestOf("1.3.0");
  scope.spawn(notifier().start());
  clock->advance(3s);
  settle();
  ASSERT_EQ(notifier().state().status, UpdStatus::upToDate);
  connectivity->change({ConnectionKind::wifi});
  settle();
  // A new connection starts a check only from idle, and the status is still upToDate; the timer
  // below checks from there all the same.
  EXPECT_EQ(service->fetches, 1);
  clock->advance(kUpdateCheckInterval);
  settle();
  EXPECT_EQ(service->fetches, 2);
  // Dismissing moves upToDate to idle. From there losing the connection starts nothing, while the
  // ethernet connection after it brings the third fetch.
  notifier().dismiss();
  connectivity->change({ConnectionKind::none});
  settle();
  EXPECT_EQ(service->fetches, 2);
  connectivity->change({ConnectionKind::ethernet});
  settle();
  EXPECT_EQ(service->fetches, 3);

  // Switching off ends the subscription and the timer too, so a further interval passes without a
  // fetch.
  notifier().setAutoUpdateEnabled(false);
  EXPECT_FALSE(connectivity->watched());
  clock->advance(kUpdateCheckInterval);
  settle();
  EXPECT_EQ(service->fetches, 3);
}

TEST_F(UpdateNotifierTest, ReturningFromTheBackgroundCancelsAStaleDownloadOrRetriesAnError) {
  service->holdDownload = true;
  scope.spawn(notifier().start());
  clock->advance(3s);
  settle();
  ASSERT_EQ(notifier().state().status, UpdStatus::downloading);
  // The stale download is cancelled; once it and its check have unwound, a forced check starts it anew.
  scope.spawn(notifier().resumeAfterBackground());
  // Spawning runs the task up to its first wait, so the cancel already shows before the loop
  // turns.
  EXPECT_EQ(notifier().state().status, UpdStatus::idle);
  settle();
  // One fetch and one download belong to the cancelled round, the others to the forced check that
  // follows it.
  EXPECT_EQ(service->fetches, 2);
  EXPECT_EQ(service->downloads, 2);
  EXPECT_EQ(notifier().state().status, UpdStatus::downloading);
  service->downloadGate->complete();
  settle();
  EXPECT_EQ(notifier().state().status, UpdStatus::ready);

  // Without a manifest the check fails, which gives the second half its error status to come back
  // to.
  service->manifest.reset();
  run(notifier().checkForUpdates(true));
  ASSERT_EQ(notifier().state().status, UpdStatus::error);
  service->manifest = updateManifestOf("1.4.0");
  service->holdDownload = false;
  run(notifier().resumeAfterBackground());
  EXPECT_EQ(notifier().state().status, UpdStatus::ready);
}

TEST_F(UpdateNotifierTest, DismissPutsOffOnlyAnOptionalUpdate) {
  service->manifest = updateManifestOf("1.4.0", /*mandatory=*/true);
  notifier().setAutoUpdateEnabled(false);
  run(notifier().checkForUpdates(true));
  notifier().dismiss();
  EXPECT_EQ(notifier().state().status, UpdStatus::available);
  // A refused dismissal does not mark the dialog as shown either.
  EXPECT_FALSE(notifier().dialogShown());

  service->manifest = updateManifestOf("1.4.0");
  // Available does not block a forced check, so the optional manifest takes the place of the
  // mandatory one.
  run(notifier().checkForUpdates(true));
  notifier().dismiss();
  EXPECT_EQ(notifier().state().status, UpdStatus::idle);
  EXPECT_TRUE(notifier().dialogShown());
  EXPECT_TRUE(notifier().state().manifest.has_value());
}

TEST(UpdateNotifierOff, WithoutAServiceNothingRuns) {
  // Every dependency is left empty. The calls must return before they use the clock or the
  // connectivity, and the state stays the default one.
  UpdateNotifier off(UpdateNotifier::Dependencies{});
  EXPECT_FALSE(off.enabled());
  testing::runUntilComplete(off.start());
  testing::runUntilComplete(off.checkForUpdates(true));
  EXPECT_EQ(off.state(), UpdateState{});
  EXPECT_EQ(nameOf(UpdateStatus::upToDate), "UpdateStatus.upToDate");
}

}  // namespace
}  // namespace tarvex
