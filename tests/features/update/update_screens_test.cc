// SPDX-License-Identifier: MIT
// The update dialog in each status, the download banner, the bell with its
// badge and popup, and the settings' updates section, in real windows over
// an update state holder driven by a fake service; screenshots of each.
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/switch.h>

#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "core/platform/package_info.h"
#include "core/providers/provider_container.h"
#include "features/common/theme/component_css.h"
#include "features/notifications/notification_icon_button.h"
#include "features/settings/updates_section.h"
#include "features/support/frame_wait.h"
#include "features/support/widget_harness.h"
#include "features/update/update_dialog.h"
#include "features/update/update_download_banner.h"
#include "presentation/notification_center/notification_center.h"
#include "presentation/update/update_notifier.h"
#include "support/fake_update_service.h"
#include "support/main_loop_runner.h"
#include "support/manual_clock.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using widgettest::clickCentre;
using widgettest::findAs;
using widgettest::findByName;
using widgettest::isShown;
using widgettest::runUntil;
using widgettest::TestWindow;

// Exercises the update dialog, the download banner, the notification bell and the settings section
// in a real window, all reading one update notifier over a fake service. A test sets up the fake's
// manifest, errors and holds, drives the notifier or clicks a widget, and then waits for the
// widgets to follow the state. Holds keep a download or an install in progress until the test
// completes the matching gate, so they must be set before the operation starts. Members are built
// in order: the container's initialiser uses both service and clock, and the window is destroyed
// before the container its widgets use.
class UpdateScreensTest : public ::testing::Test {
 protected:
  // Runs after the container has been built, yet these settings still reach the updater because
  // the container shares the same service object.
  void SetUp() override {
    setDefaultLocaleName("en");
    installAppTheme(ThemeBrightness::light);
    service->manifest = testing::updateManifestOf("1.4.0", false, "ab",
                                                  {{"es", "Notas en español"}, {"en", "Faster sales screen.\nFixes."}});
    // The progress texts show this as 42%: 42.56 is cut down, where rounding would give 43.
    service->firstProgress = 0.4256;
  }

  // Accepts a null updater, which stands for a build without one. The clock is shared with the
  // fixture, so a test can move the notifier's time forward.
  std::unique_ptr<ProviderContainer> containerWith(std::shared_ptr<UpdateService> updater) {
    return std::make_unique<ProviderContainer>(std::vector<Override>{
        updateServiceProvider.overrideWithValue(std::move(updater)),
        updateClockProvider.overrideWithValue(std::shared_ptr<Clock>(clock))});
  }
  // Looks the notifier up in the current container on each call, because one test replaces the
  // container.
  UpdateNotifier& updates() { return *container->read(updateProvider.notifier()); }

  // Looks at visibility alone: a disabled button still counts as shown, and tests that care ask
  // for its sensitivity.
  bool shown(const std::string& name) {
    Gtk::Widget* widget = findByName(window.window(), name);
    return widget && isShown(*widget);
  }
  void waitFor(const std::string& name) { EXPECT_TRUE(runUntil([&] { return shown(name); })) << name; }

  testing::TemporaryFolder folder;
  std::shared_ptr<testing::FakeUpdateService> service = std::make_shared<testing::FakeUpdateService>(folder.path());
  std::shared_ptr<testing::ManualClock> clock = std::make_shared<testing::ManualClock>();
  std::unique_ptr<ProviderContainer> container = containerWith(service);
  TestWindow window{1000, 700};
};

TEST_F(UpdateScreensTest, TheDialogFollowsTheRoadFromAvailableToRestart) {
  // With automatic updates on, the check could go straight into the download; off, it stops at
  // available, which is the first state the dialog has to show.
  updates().setAutoUpdateEnabled(false);
  auto* page = Gtk::make_managed<Gtk::Box>();
  window.show(*page);
  // The check finishes before the dialog opens, so the dialog starts out with a version to offer.
  testing::runUntilComplete(updates().checkForUpdates(true));
  showUpdateDialog(*page, *container);
  waitFor("update-dialog-notes");
  EXPECT_EQ(widgettest::labelTextOf(window.window(), "update-dialog-notes"), "Faster sales screen.\nFixes.");
  EXPECT_TRUE(shown("update-dialog-later"));
  widgettest::saveScreenshot(window.window(), "update_dialog_available.png");

  // Set before the click; otherwise the fake could finish the download before the progress view is
  // looked at.
  service->holdDownload = true;
  clickCentre(*findByName(window.window(), "update-dialog-download"));
  waitFor("update-dialog-progress");
  EXPECT_EQ(widgettest::labelTextOf(window.window(), "update-dialog-progress-text"), "Descargando... 42%");
  EXPECT_TRUE(shown("update-dialog-minimize"));
  EXPECT_TRUE(shown("update-dialog-cancel"));
  widgettest::saveScreenshot(window.window(), "update_dialog_downloading.png");

  // Lets the held download finish. The open dialog has to move on to the ready view by itself,
  // without being shown again.
  service->downloadGate->complete();
  waitFor("update-dialog-ready");
  EXPECT_TRUE(shown("update-dialog-install"));
  widgettest::saveScreenshot(window.window(), "update_dialog_ready.png");

  // The install is held in the same way, so that its view stays up for the checks on its buttons.
  service->holdInstall = true;
  clickCentre(*findByName(window.window(), "update-dialog-install"));
  waitFor("update-dialog-installing");
  EXPECT_TRUE(shown("update-dialog-minimize"));
  EXPECT_FALSE(shown("update-dialog-cancel"));  // files being replaced cannot be cancelled
  widgettest::saveScreenshot(window.window(), "update_dialog_installing.png");

  service->installGate->complete();
  waitFor("update-dialog-installed");
  widgettest::saveScreenshot(window.window(), "update_dialog_installed.png");
  clickCentre(*findByName(window.window(), "update-dialog-restart"));
  // The fake counts relaunches, so the test process itself is not restarted.
  EXPECT_TRUE(runUntil([&] { return service->relaunches == 1; }));
}

TEST_F(UpdateScreensTest, AMandatoryUpdateOffersNoLaterAndAnErrorShowsItsReason) {
  // Replaces the manifest from SetUp before the check reads it.
  service->manifest = testing::updateManifestOf("2.0.0", /*mandatory=*/true);
  updates().setAutoUpdateEnabled(false);
  auto* page = Gtk::make_managed<Gtk::Box>();
  window.show(*page);
  testing::runUntilComplete(updates().checkForUpdates(true));
  showUpdateDialog(*page, *container);
  waitFor("update-dialog-notice");
  EXPECT_TRUE(shown("update-dialog-download"));
  // Asked after the notice is up, so a missing button means it is not offered, not that the dialog
  // is still being built.
  EXPECT_FALSE(shown("update-dialog-later"));

  // Set after the check, so the version is found normally and the download is what fails.
  service->downloadError = std::make_exception_ptr(UpdateDownloadError("HTTP 404 while downloading the update"));
  clickCentre(*findByName(window.window(), "update-dialog-download"));
  waitFor("update-dialog-error");
  // The error's own text reaches the user unchanged, and in one place.
  EXPECT_EQ(widgettest::countVisibleLabels(window.window(), "HTTP 404 while downloading the update"), 1);
  EXPECT_TRUE(shown("update-dialog-understood"));
  widgettest::saveScreenshot(window.window(), "update_dialog_error.png");
}

TEST_F(UpdateScreensTest, TheBannerShowsARunningDownloadUntilHiddenOrCancelled) {
  updates().setAutoUpdateEnabled(false);
  auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  auto* filler = Gtk::make_managed<Gtk::Label>("Page");
  page->pack_start(*filler, Gtk::PACK_EXPAND_WIDGET);
  auto* banner = Gtk::make_managed<UpdateDownloadBanner>(*container);
  page->pack_start(*banner, Gtk::PACK_SHRINK);
  window.show(*page);
  testing::runUntilComplete(updates().checkForUpdates(true));
  // Gives a wrongly shown strip the chance to appear before its absence is checked.
  widgettest::pump();
  EXPECT_FALSE(shown("update-banner-strip"));  // available: nothing

  service->holdDownload = true;
  // Spawned and not awaited: the download is held, so waiting for its completion here would not
  // return before the gate opens.
  spawn(updates().downloadUpdate());
  waitFor("update-banner-strip");
  EXPECT_EQ(widgettest::labelTextOf(window.window(), "update-banner-text"), "Downloading update... 42%");
  widgettest::saveScreenshot(window.window(), "update_download_banner.png");

  clickCentre(*findByName(window.window(), "update-banner-close"));
  EXPECT_TRUE(runUntil([&] { return !shown("update-banner-strip"); }));
  // Closing the strip hides it and leaves the download running; stopping it is the job of the
  // cancel button tested below.
  EXPECT_EQ(updates().state().status, UpdateStatus::downloading);

  // The first download has to finish before a second one can show that hiding the strip lasted for
  // that download alone.
  service->downloadGate->complete();
  EXPECT_TRUE(runUntil([&] { return updates().state().status == UpdateStatus::ready; }));
  // The second download has to stay in progress as well, long enough for the strip to appear and
  // be cancelled.
  service->holdDownload = true;
  testing::runUntilComplete(updates().checkForUpdates(true));
  spawn(updates().downloadUpdate());
  waitFor("update-banner-strip");  // the next download shows it again
  clickCentre(*findByName(window.window(), "update-banner-cancel"));
  EXPECT_TRUE(runUntil([&] { return !shown("update-banner-strip"); }));
  // Cancelling is not a failure: the state goes back to idle and carries no error.
  EXPECT_EQ(updates().state().status, UpdateStatus::idle);
  EXPECT_EQ(updates().state().error, std::nullopt);
}

TEST_F(UpdateScreensTest, TheBellCountsNewVersionsAndItsPopupMarksThemReadAndOpensTheDialog) {
  updates().setAutoUpdateEnabled(false);
  auto* bar = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  bar->pack_start(*Gtk::make_managed<Gtk::Label>("Tarvex POS"), Gtk::PACK_EXPAND_WIDGET);
  bar->pack_start(*Gtk::make_managed<NotificationIconButton>(*container), Gtk::PACK_SHRINK);
  auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  page->pack_start(*bar, Gtk::PACK_SHRINK);
  page->pack_start(*Gtk::make_managed<Gtk::Label>(""), Gtk::PACK_EXPAND_WIDGET);
  window.show(*page);
  // Lets pending work run first, so a badge that should not be there would already be visible.
  widgettest::pump();
  EXPECT_FALSE(shown("notification-bell-badge"));

  testing::runUntilComplete(updates().checkForUpdates(true));
  // Puts three minutes between the two checks without any real waiting.
  clock->advance(3min);
  service->manifest = testing::updateManifestOf("1.5.0");
  testing::runUntilComplete(updates().checkForUpdates(true));
  waitFor("notification-bell-badge");
  // Versions 1.4.0 and 1.5.0 were each found once, which makes two unread entries.
  EXPECT_EQ(widgettest::labelTextOf(window.window(), "notification-bell-badge"), "2");
  widgettest::saveScreenshot(window.window(), "notification_bell.png");

  clickCentre(*findByName(window.window(), "notification-bell"));
  waitFor("notifications-popup");
  EXPECT_TRUE(shown("notification-tile-update:1.5.0"));
  EXPECT_TRUE(shown("notification-tile-update:1.4.0"));
  // Opening the popup is enough to mark the entries as read; no tile has been clicked yet.
  EXPECT_TRUE(runUntil([&] { return !shown("notification-bell-badge"); }));
  // Mapped in the frame of the click, the card gets its place in the next.
  widgettest::waitForLayout(window.window());
  Gtk::Widget* popup = findByName(window.window(), "notifications-popup");
  int x = 0;
  int y = 0;
  // Turns the popup's own origin into window coordinates, so x and y can be compared with the
  // window's size.
  popup->translate_coordinates(window.window(), 0, 0, x, y);
  EXPECT_EQ(popup->get_allocated_width(), 380);
  // In the 1000 wide window this puts the left edge at 604.
  EXPECT_EQ(x, 1000 - 16 - 380);  // at the top right, under the top bar
  EXPECT_EQ(y, 64);
  widgettest::saveScreenshot(window.window(), "notifications_popup.png");

  // The older tile is clicked on purpose: it closes the popup and opens the dialog too, not just
  // the newest one.
  clickCentre(*findByName(window.window(), "notification-tile-update:1.4.0"));
  EXPECT_TRUE(runUntil([&] { return !shown("notifications-popup"); }));
  waitFor("update-dialog-body");
}

TEST_F(UpdateScreensTest, AnEmptyPopupAndTheSettingsSectionOfABuildWithoutUpdater) {
  // Replaced before any widget is made, because widgets keep using the container they were given.
  container = containerWith(nullptr);
  auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  page->set_border_width(20);
  std::vector<bool> saved;
  page->pack_start(*Gtk::make_managed<UpdatesSection>(*container, [&saved](bool on) { saved.push_back(on); }),
                   Gtk::PACK_SHRINK);
  auto* bell = Gtk::make_managed<NotificationIconButton>(*container);
  bell->set_halign(Gtk::ALIGN_END);
  page->pack_start(*bell, Gtk::PACK_SHRINK);
  window.show(*page);
  waitFor("general-settings-updates-status");
  EXPECT_EQ(widgettest::labelTextOf(window.window(), "general-settings-updates-status"),
            "Updates are off: this build has no update manifest address configured.");
  EXPECT_EQ(widgettest::labelTextOf(window.window(), "general-settings-updates-version"),
            "Current version: " + packageInfo().version);  // the running version all the same
  // Asked of the widgets directly: both controls are still there, just disabled.
  EXPECT_FALSE(findByName(window.window(), "general-settings-updates-check")->get_sensitive());
  EXPECT_FALSE(findByName(window.window(), "general-settings-updates-auto")->get_sensitive());
  widgettest::saveScreenshot(window.window(), "settings_updates_off.png");

  clickCentre(*bell);
  waitFor("notifications-empty");
  // The popup shows in this frame and takes its size in the next one.
  EXPECT_TRUE(runUntil([&] { return findByName(window.window(), "notifications-popup")->get_allocated_height() == 160; }))
      << findByName(window.window(), "notifications-popup")->get_allocated_height();
  widgettest::saveScreenshot(window.window(), "notifications_popup_empty.png");
  clickCentre(*findByName(window.window(), "notifications-close"));
  EXPECT_TRUE(runUntil([&] { return !shown("notifications-popup"); }));
}

TEST_F(UpdateScreensTest, TheSettingsSectionStoresTheSwitchThenSwitchesTheUpdater) {
  auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  page->set_border_width(20);
  std::vector<bool> saved;
  // Keeps what the updater's own setting was at the moment each value was saved, which reveals the
  // order of the two steps.
  std::vector<bool> holderWhenSaved;
  auto* section = Gtk::make_managed<UpdatesSection>(*container, [&](bool on) {
    saved.push_back(on);
    holderWhenSaved.push_back(updates().autoUpdateEnabled());
  });
  page->pack_start(*section, Gtk::PACK_SHRINK);
  window.show(*page);
  // Takes the setting as stored text and moves the switch to match, without calling the save
  // callback.
  section->showStored("false");
  auto* toggle = findAs<Gtk::Switch>(window.window(), "general-settings-updates-auto");
  EXPECT_FALSE(toggle->get_active());
  EXPECT_TRUE(saved.empty());  // showing the stored value stores nothing
  // Setting the switch from code raises the same change notification as a user's click, and does
  // so at once, so no wait is needed before the checks.
  toggle->set_active(true);
  toggle->set_active(false);
  EXPECT_EQ(saved, (std::vector<bool>{true, false}));
  // The second value is the telling one. The switch has just gone off, yet the updater still says
  // on while the callback runs; had the updater been switched first, this would be false.
  EXPECT_EQ(holderWhenSaved, (std::vector<bool>{true, true}));  // stored first, then handed over
  EXPECT_FALSE(updates().autoUpdateEnabled());

  // Automatic updates are off by now, so the download starts from the explicit call below, and it
  // is held for the cancel button to be seen.
  service->holdDownload = true;
  testing::runUntilComplete(updates().checkForUpdates(true));
  spawn(updates().downloadUpdate());
  waitFor("general-settings-updates-cancel");
  EXPECT_EQ(widgettest::labelTextOf(window.window(), "general-settings-updates-status"), "Downloading update... 42%");
  service->downloadGate->complete();
  waitFor("general-settings-updates-install");
  // With the download finished there is nothing left to cancel, and install takes its place.
  EXPECT_FALSE(shown("general-settings-updates-cancel"));
}

TEST_F(UpdateScreensTest, AfterAnInstallTheSectionOffersTheKeptVersionBackAfterAQuestion) {
  auto* section = Gtk::make_managed<UpdatesSection>(*container, [](bool) {});
  window.show(*section);
  testing::runUntilComplete(updates().checkForUpdates(true));
  testing::runUntilComplete(updates().downloadUpdate());
  EXPECT_FALSE(shown("general-settings-updates-rollback")) << "nothing kept yet";
  // Set before the install, so that the state following it already finds a kept version.
  service->previousKept = true;  // the install keeps the version it replaces
  testing::runUntilComplete(updates().installUpdate());
  waitFor("general-settings-updates-rollback");

  // A question first: cancelled, nothing is put back.
  clickCentre(*findByName(window.window(), "general-settings-updates-rollback"));
  waitFor("binary-negative");
  // Exactly one label carries the question, so it is not shown twice.
  EXPECT_EQ(widgettest::countVisibleLabels(window.window(), std::string(currentL10n()->updateBackToPreviousQuestion())), 1);
  clickCentre(*findByName(window.window(), "binary-negative"));
  // The rollback count is read after the question has gone, when the cancel has been dealt with.
  ASSERT_TRUE(runUntil([&] { return !shown("binary-negative"); }));
  EXPECT_EQ(service->rollbacks, 0);

  clickCentre(*findByName(window.window(), "general-settings-updates-rollback"));
  waitFor("binary-positive");
  clickCentre(*findByName(window.window(), "binary-positive"));
  // Both parts are needed: the status was installed before the question was asked, and the count
  // alone could be reached before the state has settled.
  ASSERT_TRUE(runUntil([&] { return service->rollbacks == 1 && updates().state().status == UpdateStatus::installed; }));
  // Going back ends with the same message as an install, since both leave the section in the
  // installed status.
  EXPECT_EQ(widgettest::labelTextOf(window.window(), "general-settings-updates-status"),
            std::string(currentL10n()->sActualizacionInstaladaReiniciaLaApp()));
}

TEST_F(UpdateScreensTest, AKeptVersionFromAnEarlierRunIsOfferedAtStart) {
  service->previousKept = true;
  auto* section = Gtk::make_managed<UpdatesSection>(*container, [](bool) {});
  window.show(*section);
  // The service has a kept version, but the section offers nothing until start has made the
  // notifier look for it.
  EXPECT_FALSE(shown("general-settings-updates-rollback"));
  // The test needs just the first effect of start, so it runs in a scope and is not waited for.
  AsyncScope starting;
  starting.spawn(updates().start());
  waitFor("general-settings-updates-rollback");
}

TEST(NotificationsPopupPlace, WideAndNarrowWindows) {
  // A wide window gives the popup its fixed width, the same 380 and 16 that the bell test measures
  // in a 1000 wide window.
  EXPECT_EQ(notificationsPopupPlace(1280).width, 380);
  EXPECT_EQ(notificationsPopupPlace(1280).rightMargin, 16);
  // A narrow one gives it most of the window instead: 700 - 8 - 644 leaves 48 on the left.
  EXPECT_EQ(notificationsPopupPlace(700).width, 644);
  EXPECT_EQ(notificationsPopupPlace(700).rightMargin, 8);
}

}  // namespace
}  // namespace tarvex
