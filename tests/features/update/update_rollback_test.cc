// SPDX-License-Identifier: MIT
// The settings' updates section over the real updater and a signed release
// served on loopback: after the install it offers the kept version back, and
// going back (after the question) puts the old installation in place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/theme/component_css.h"
#include "features/settings/updates_section.h"
#include "features/support/widget_harness.h"
#include "network/update/https_update_service.h"
#include "network/update/update_install.h"
#include "network/update/update_test_server.h"
#include "presentation/update/update_notifier.h"
#include "support/file_contents.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;
using widgettest::clickCentre;
using widgettest::findByName;
using widgettest::isShown;
using widgettest::runUntil;

using testing::readFile;
using testing::writeFile;

// Runs the settings' updates section against a real HTTPS updater, a test server and an
// installation on disk, and judges each step by the files it leaves behind. The constructor writes
// the old installation, publishes a signed release and builds the container whose update service
// points at both. The test then clicks through press and follows progress in the notifier's state.
// Member order matters: folder comes first because the server and the install path are made from
// it, and the window comes last so that its widgets go before the container they use.
class UpdateRollbackTest : public ::testing::Test {
 protected:
  UpdateRollbackTest() {
    setDefaultLocaleName("en");
    installAppTheme(ThemeBrightness::light);
    writeFile(install / "tarvexpos", "old launcher");
    writeFile(install / "lib/libapp.so", "old image");
    const std::string archive = testing::zipOf(
        {{"tarvexpos", "#!/bin/sh\n", testing::UpdateArchiveEntry::Kind::file, true}, {"lib/libapp.so", "new image"}});
    server.serve("/a.zip", archive);
    // The digest is taken from the same archive bytes that are served, and the text is dumped once
    // because the signature below covers exactly this string.
    const std::string manifest = nlohmann::ordered_json{{"latestVersion", "1.4.0"},
                                                        {"releaseNotes", {{"en", "Faster"}}},
                                                        {"downloadUrls", {{"linux", server.origin() + "/a.zip"}}},
                                                        {"sha256", {{"linux", testing::sha256Hex(archive)}}}}
                                     .dump();
    server.serve("/version.json", manifest);
    server.serve("/version.json.sig", key.sign(manifest));

    HttpsUpdateOptions options;
    options.manifestUrl = server.origin() + "/version.json";
    options.publicKeyHex = key.publicKeyHex();
    // Lower than the manifest's 1.4.0, so the check has a newer release to offer.
    options.currentVersion = "1.3.0";
    options.downloadFolder = folder.path() / "downloads";
    options.installFolder = install;
    options.trustedPin = server.pin();
    // Does nothing, so the placeholder launcher is not started.
    options.relaunch = [](const fs::path&) {};
    container = std::make_unique<ProviderContainer>(std::vector<Override>{updateServiceProvider.overrideWithValue(
        std::shared_ptr<UpdateService>(std::make_shared<HttpsUpdateService>(std::move(options))))});
  }

  UpdateNotifier& updates() { return *container->read(updateProvider.notifier()); }
  // A disabled button counts as not shown here, so press waits until a button can really be used.
  bool shown(const std::string& name) {
    Gtk::Widget* widget = findByName(window.window(), name);
    return widget != nullptr && isShown(*widget) && widget->get_sensitive();
  }
  void press(const std::string& name) {
    ASSERT_TRUE(runUntil([&] { return shown(name); }, std::chrono::seconds(60))) << name;
    clickCentre(*findByName(window.window(), name));
  }

  testing::TemporaryFolder folder;
  testing::UpdateTestServer server{folder.path()};
  testing::UpdateReleaseKey key;
  fs::path install = folder.path() / "install";
  std::unique_ptr<ProviderContainer> container;
  widgettest::TestWindow window{1000, 700};
};

TEST_F(UpdateRollbackTest, AfterAServedUpdateIsInstalledTheSectionPutsTheKeptVersionBack) {
  auto* section = Gtk::make_managed<UpdatesSection>(*container, [](bool) {});
  window.show(*section);
  EXPECT_FALSE(shown("general-settings-updates-rollback")) << "nothing kept before an install";

  updates().setAutoUpdateEnabled(false);  // the download is asked for below, not started by the check
  press("general-settings-updates-check");
  // The press just starts the check; its result arrives while the main loop runs.
  ASSERT_TRUE(runUntil([&] { return updates().state().status == UpdateStatus::available; }, std::chrono::seconds(60)));
  testing::runUntilComplete(updates().downloadUpdate());
  press("general-settings-updates-install");
  ASSERT_TRUE(runUntil([&] { return updates().state().status == UpdateStatus::installed; }, std::chrono::seconds(60)));
  ASSERT_EQ(readFile(install / "lib/libapp.so"), "new image");
  EXPECT_TRUE(fs::exists(previousInstallFolder(install)));

  // The question first: cancelled, the new version stays.
  press("general-settings-updates-rollback");
  press("binary-negative");
  // Waits until the question has left the window, so the next binary-positive found belongs to a
  // new question.
  ASSERT_TRUE(runUntil([&] { return findByName(window.window(), "binary-negative") == nullptr; }));
  EXPECT_EQ(readFile(install / "lib/libapp.so"), "new image");

  press("general-settings-updates-rollback");
  press("binary-positive");
  // The status is already installed from the first install, so it cannot tell by itself that the
  // rollback ran; the old file content has to be back as well.
  ASSERT_TRUE(runUntil(
      [&] {
        return readFile(install / "lib/libapp.so") == "old image" &&
               updates().state().status == UpdateStatus::installed;
      },
      std::chrono::seconds(60)));
  EXPECT_EQ(readFile(install / "tarvexpos"), "old launcher");
  // Going back swaps the two versions, so 1.4.0 now sits in the folder where the old one was kept.
  EXPECT_EQ(readFile(previousInstallFolder(install) / "lib/libapp.so"), "new image")
      << "the version gone back from is the one kept now";
  EXPECT_EQ(widgettest::labelTextOf(window.window(), "general-settings-updates-status"),
            std::string(currentL10n()->sActualizacionInstaladaReiniciaLaApp()));
}

}  // namespace
}  // namespace tarvex
