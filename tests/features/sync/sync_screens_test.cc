// SPDX-License-Identifier: MIT
// The sync screens on the test display, over two real devices (a server on
// a free port and a client): the client set-up driven by typing and
// clicking, the server dashboard's cards, the access point's QR code read
// back, and the connection gate raised and lowered.
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <glibmm/spawn.h>

#include <cstdlib>
#include <filesystem>

#include "core/l10n/app_localizations.h"
#include "core/services/hotspot/hotspot_display.h"
#include "features/common/theme/component_css.h"
#include "features/support/display_pointer.h"
#include "features/support/snackbar_test_clock.h"
#include "features/support/widget_harness.h"
#include "features/sync/client_setup_page.h"
#include "features/sync/connection_gate_overlay.h"
#include "features/sync/qr_code_view.h"
#include "features/sync/sync_mode_page.h"
#include "presentation/sync/hotspot_notifier.h"
#include "presentation/sync/recording_hotspot_service.h"
#include "presentation/sync/sync_screens_fixture.h"
#include "repositories/hotspot/hotspot_providers.h"
#include "network/providers/sync_settings.h"
#include "repositories/settings/app_setting_repository_provider.h"

namespace tarvex {
namespace {

using widgettest::clickCentre;
using widgettest::findAs;
using widgettest::findByName;
using widgettest::isShown;
using widgettest::runUntil;
using widgettest::TestWindow;

// Lets the window lay out and paint a few frames (a dialog's entrance ends).
void settle(Gtk::Window& window, int frames = 3) {
  // The callback returns true while ++seen is below frames and false once it reaches it, so GTK
  // drops it on that frame. With the default 3 it returns true, true, false, and the wait below
  // ends with seen at 3.
  int seen = 0;
  window.add_tick_callback([&seen, frames](const Glib::RefPtr<Gdk::FrameClock>&) { return ++seen < frames; });
  // A tick callback runs once per frame but repaints nothing by itself. Marking the window dirty
  // makes a real paint part of the counted frames.
  window.queue_draw();
  runUntil([&] { return seen >= frames; });
  widgettest::pump();
}

// Waits out the frames first, so that the saved picture shows a finished layout. The access point
// test also feeds its picture to a QR reader, so there it is input as well as a record.
void screenshotAfterFrames(Gtk::Window& window, const std::string& fileName) {
  settle(window);
  widgettest::saveScreenshot(window, fileName);
}

// A missing widget and a hidden one both give false, so a negative check holds whichever way a
// page removes a part. The name is looked up afresh on each call, which lets a polling wait follow
// a page that rebuilds its children.
bool shown(Gtk::Widget& root, const std::string& name) {
  Gtk::Widget* widget = findByName(root, name);
  return widget != nullptr && isShown(*widget);
}

// Made before the devices, whose server device takes it as its access point.
struct AccessPointDouble {
  std::shared_ptr<testing::RecordingHotspotService> hotspot = std::make_shared<testing::RecordingHotspotService>();
};

// The order of the bases matters: C++ builds them as listed, so AccessPointDouble has made its
// hotspot before SyncScreensFixture is given the override that holds it. With the two swapped, the
// constructor below would read a member that does not exist yet.
class SyncScreensTest : public ::testing::Test, public AccessPointDouble, public testing::SyncScreensFixture {
 protected:
  // The cast hands the override a pointer to the interface. It still shares the one recording
  // object, so a test can read in hotspot->enabled what the server device asked of it.
  SyncScreensTest() : SyncScreensFixture({hotspotServiceProvider.overrideWithValue(
                          std::static_pointer_cast<HotspotService>(hotspot))}) {
    installAppTheme(ThemeBrightness::light);
  }

  // Needs a server already listening, because the port and the fingerprint are that server's. The
  // outcome of connect is not checked here: callers wait for its effect instead, such as the
  // device row on the dashboard or the gate coming down.
  void connectClientSession() {
    client.container->read(syncModeProvider.notifier())->setClientMode();
    nameTheClient();
    auto session = client.container->read(syncClientProvider.notifier());
    ::tarvex::testing::runUntilComplete(
        session->connect({"ws://127.0.0.1:" + std::to_string(port) + "/ws", "Caja", serverFingerprint()}));
  }

  // The terminal was named before (a new one gets a random name).
  void nameTheClient() {
    ::tarvex::testing::runUntilComplete(
        client.container->read(syncSettingsProvider.notifier())->setClientName("Caja 2"));
  }

  // Fixed values let the dashboard test compare whole label texts. Two addresses are given, and
  // the IP label is expected to show the first, 10.42.0.1.
  ServerDashboardSources sources{.addresses = [] { return std::vector<std::string>{"10.42.0.1", "192.168.1.20"}; },
                                 .version = [] { return std::string("1.4.0+12"); },
                                 .databaseSize = [] { return std::string("1.5 MB"); }};
};

// Connecting takes two steps: the button only brings up the server's fingerprint, and the session
// starts after the user confirms it. The checks between the two clicks pin that order.
TEST_F(SyncScreensTest, TheClientSetUpIsDrivenByTypingAnAddressAndShowsTheFingerprintBeforeConnecting) {
  startServer();
  client.container->read(syncModeProvider.notifier())->setClientMode();
  nameTheClient();
  // The page's callback writes here by reference, so the vector is declared before the window and
  // outlives it.
  std::vector<bool> reports;
  TestWindow window(900, 900);
  auto* page = Gtk::make_managed<ClientSetupPage>(
      *client.container, [&](bool ok) { reports.push_back(ok); }, [] {}, clock);
  window.show(*page);

  EXPECT_TRUE(shown(*page, "client-setup-searching")) << "no server announced yet";
  clickCentre(*findByName(*page, "client-setup-manual"));
  auto* address = findAs<Gtk::Entry>(*page, "client-setup-address");
  ASSERT_TRUE(address && isShown(*address));
  auto* connect = findAs<Gtk::Button>(*page, "client-setup-connect");
  // Either form of disabling passes: an insensitive button, or a sensitive one that carries the
  // "disabled" class. The check fails only for a button that has neither.
  EXPECT_FALSE(connect->is_sensitive() && !connect->get_style_context()->has_class("disabled"))
      << "an empty address cannot connect";
  // The keys are sent to the window, which passes them to the focused widget, so the entry must
  // hold the focus first.
  address->grab_focus();
  widgettest::typeText(window.window(), "ip127.0.0.1:" + std::to_string(port));
  EXPECT_EQ(address->get_text(), "127.0.0.1:" + std::to_string(port)) << "letters are dropped";
  EXPECT_FALSE(shown(*page, "client-setup-address-error"));

  clickCentre(*connect);
  ASSERT_TRUE(runUntil([&] { return shown(*page, "client-setup-fingerprint"); }))
      << widgettest::labelTextOf(*page, "client-setup-error-text");
  EXPECT_EQ(widgettest::labelTextOf(*page, "client-setup-fingerprint-text"), serverFingerprint());
  // Showing the fingerprint must not open a session: the client stays disconnected until the
  // confirmation below.
  EXPECT_EQ(client.container->read(syncClientProvider).state, SyncClientState::disconnected);
  screenshotAfterFrames(window.window(), "client_setup.png");

  clickCentre(*findByName(*page, "client-setup-fingerprint-confirm"));
  ASSERT_TRUE(runUntil([&] { return !reports.empty(); }));
  // Comparing the whole vector rejects a failed report and also a second one that has arrived by
  // now.
  EXPECT_EQ(reports, std::vector<bool>{true});
  EXPECT_TRUE(runUntil([&] { return shown(*page, "client-setup-connected"); }));
}

TEST_F(SyncScreensTest, TheDashboardStartsTheServerAndShowsItsCardsInOneOrTwoColumns) {
  // 1280 is above the 1024 limit, so the page starts with two columns; the resize to 900 further
  // down crosses the limit.
  TestWindow window(1280, 900);
  // The page's own clock: the sessions' pings keep to the shared one.
  auto pageClock = std::make_shared<testing::ManualClock>();
  auto* page = Gtk::make_managed<SyncModePage>(*server.container, pageClock, sources);
  window.show(*page);

  EXPECT_EQ(widgettest::labelTextOf(*page, "sync-server-uptime-value"), "—");
  EXPECT_EQ(widgettest::labelTextOf(*page, "sync-server-clients-value"), "0 / 20");
  EXPECT_EQ(widgettest::labelTextOf(*page, "sync-server-ip-value"), "10.42.0.1");
  EXPECT_EQ(widgettest::labelTextOf(*page, "sync-server-version-value"), "1.4.0+12");
  EXPECT_TRUE(shown(*page, "sync-metrics-stopped"));
  // The same label serves two empty states: the server is not running, or it runs with no device
  // connected. The test reads it again after the start to see the text change.
  EXPECT_EQ(widgettest::labelTextOf(*page, "sync-devices-empty"), std::string(currentL10n()->sElServidorNoEstaActivo()));
  EXPECT_TRUE(shown(*page, "hotspot-card"));
  EXPECT_FALSE(shown(*page, "sync-server-fingerprint"));

  clickCentre(*findByName(*page, "sync-server-start"));
  ASSERT_TRUE(runUntil([&] { return server.container->read(syncServerProvider).isRunning; }));
  EXPECT_EQ(server.mode(), SyncOperationMode::server) << "a server serves only in server mode";
  // The provider can report a running server before the page has redrawn, so the button is waited
  // for separately.
  ASSERT_TRUE(runUntil([&] { return shown(*page, "sync-server-stop"); }));
  // Each card shows the running server once its own stream has told it.
  EXPECT_TRUE(runUntil([&] { return widgettest::labelTextOf(*page, "sync-server-fingerprint") == serverFingerprint(); }))
      << widgettest::labelTextOf(*page, "sync-server-fingerprint");
  EXPECT_TRUE(runUntil([&] { return shown(*page, "sync-metrics-operations"); }));
  const std::string noDevices(currentL10n()->sSinDispositivosConectados());
  EXPECT_TRUE(runUntil([&] { return widgettest::labelTextOf(*page, "sync-devices-empty") == noDevices; }))
      << widgettest::labelTextOf(*page, "sync-devices-empty");

  connectClientSession();
  ASSERT_TRUE(runUntil([&] { return shown(*page, "sync-device-0"); }));
  // The test moves the page's clock by hand, so the uptime can be matched exactly: 61 seconds are
  // 60 + 1, shown as "1m 1s".
  pageClock->advance(std::chrono::seconds(61));
  EXPECT_TRUE(runUntil([&] { return widgettest::labelTextOf(*page, "sync-server-uptime-value") == "1m 1s"; }))
      << widgettest::labelTextOf(*page, "sync-server-uptime-value");
  EXPECT_TRUE(runUntil([&] { return widgettest::labelTextOf(*page, "sync-server-clients-value") == "1 / 20"; }))
      << widgettest::labelTextOf(*page, "sync-server-clients-value");

  // The same box is checked before and after the resize, so the page must turn it in place; a
  // rebuilt box would leave this pointer stale.
  auto* columns = findAs<Gtk::Box>(*page, "sync-mode-columns");
  EXPECT_EQ(columns->get_orientation(), Gtk::ORIENTATION_HORIZONTAL);
  screenshotAfterFrames(window.window(), "server_dashboard.png");
  window.resize(900, 900);
  // A loaded machine may take a while to lay the resized window out.
  EXPECT_TRUE(runUntil([&] { return columns->get_orientation() == Gtk::ORIENTATION_VERTICAL; }))
      << "below 1024 the cards make one list";

  Gtk::Widget* disconnect = findByName(*page, "sync-device-0-disconnect");
  ASSERT_TRUE(disconnect);
  clickCentre(*disconnect);
  EXPECT_TRUE(runUntil([&] { return !shown(*page, "sync-device-0"); }));
  ::tarvex::testing::runUntilComplete(server.container->read(syncServerProvider.notifier())->stop());
}

TEST_F(SyncScreensTest, TheAccessPointCardSwitchesOnAndItsQrCodeReadsAsTheNetworksJoinCode) {
  // The notice of the switch stays until the screenshot (it would leave on a real timer).
  widgettest::SnackbarTestClock snackbars;
  // The shop's access point was set up before (a new one gets a random
  // password): the screenshot shows the same code on every run.
  ::tarvex::testing::runUntilComplete(
      server.container->read(hotspotProvider.notifier())->updateConfig("Tarvex POS", "Mesa4Cafe7"));
  TestWindow window(1280, 900);
  auto* page = Gtk::make_managed<SyncModePage>(*server.container, clock, sources);
  window.show(*page);
  // The mask has eight dots while the password set above has ten characters, so the card does not
  // give away its length.
  EXPECT_EQ(widgettest::labelTextOf(*page, "hotspot-password-value"), "••••••••");
  EXPECT_FALSE(shown(*page, "hotspot-ip"));

  clickCentre(*findByName(*page, "hotspot-switch"));
  ASSERT_TRUE(runUntil([&] { return !hotspot->enabled.empty(); }));
  // Switched on with the configuration shown, which is now the stored one.
  const HotspotConfig config = hotspot->enabled.front();
  EXPECT_TRUE(runUntil([&] { return server.container->read(hotspotProvider).config == config; }));
  EXPECT_TRUE(runUntil([&] { return widgettest::labelTextOf(*page, "hotspot-ssid-value") == config.ssid(); }));
  ASSERT_TRUE(runUntil([&] { return server.container->read(syncServerProvider).isRunning; }))
      << "switching the access point on starts the server";
  EXPECT_EQ(server.mode(), SyncOperationMode::server);

  // The button is waited for until it is sensitive, since GTK does not activate an insensitive one
  // and the click would be lost.
  Gtk::Widget* showQr = findByName(*page, "hotspot-qr");
  ASSERT_TRUE(runUntil([&] { return showQr->is_sensitive(); })) << "still busy";
  clickCentre(*showQr);
  QrCodeView* code = nullptr;
  ASSERT_TRUE(runUntil([&] {
    // The search starts at the window, not the page, because the dialog is not among the page's
    // children. The pointer found by the last poll is the one used in the checks below.
    code = findAs<QrCodeView>(window.window(), "hotspot-qr-code");
    return code && isShown(*code);
  })) << "busy: " << server.container->read(hotspotProvider).busy;
  // The error correction level is part of the comparison: the same text encoded at another level
  // gives a different matrix.
  EXPECT_EQ(code->matrix(), encodeQrMatrix(hotspotWifiQrPayload(config), QrErrorCorrection::low));
  // Unlike the masked card, the dialog shows the password in clear.
  EXPECT_EQ(widgettest::labelTextOf(window.window(), "hotspot-qr-password-value"), config.password());
  screenshotAfterFrames(window.window(), "access_point.png");

  // Read back by a QR reader where the system has one.
  const std::string zbar = Glib::find_program_in_path("zbarimg");
  // Without the reader in the path this part is skipped, and the matrix comparison above still
  // covers the code.
  if (!zbar.empty()) {
    std::string out;
    int status = 0;
    // With --raw the reader prints the content without its symbology prefix, so after the trailing
    // newlines are cut the output can equal the payload. If nothing is decoded the output is empty
    // and the comparison fails.
    Glib::spawn_sync("", std::vector<std::string>{zbar, "--quiet", "--raw",
                                                   std::string(TARVEX_SCREENSHOT_DIR) + "/access_point.png"},
                     Glib::SPAWN_DEFAULT, {}, &out, nullptr, &status);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    EXPECT_EQ(out, hotspotWifiQrPayload(config));
  }
  clickCentre(*findByName(window.window(), "hotspot-qr-close"));
  ::tarvex::testing::runUntilComplete(server.container->read(syncServerProvider.notifier())->stop());
}

TEST_F(SyncScreensTest, TheGateBlocksTheShellWhileTheClientIsNotConnected) {
  startServer();
  TestWindow window(900, 700);
  int presses = 0;
  auto* shell = Gtk::make_managed<Gtk::Button>("Shell");
  shell->set_name("shell-button");
  shell->signal_clicked().connect([&] { ++presses; });
  auto* gate = Gtk::make_managed<ConnectionGateOverlay>(*client.container, *shell);
  window.show(*gate);
  EXPECT_FALSE(gate->isRaised()) << "local mode";
  widgettest::clickWithDisplayPointer(*shell);
  // This first press is the baseline: it proves that a click can reach the button, so a count
  // still at 1 after the next click means that the layer took it.
  ASSERT_EQ(presses, 1) << "the display's pointer reaches the shell while the gate is down";

  client.container->read(syncModeProvider.notifier())->setClientMode();
  widgettest::pump();
  ASSERT_TRUE(gate->isRaised());
  Gtk::Widget* layer = findByName(*gate, "connection-gate-layer");
  // A widget that has not been laid out has an allocation of about one pixel. The width check
  // makes sure that the layer covers the window before the click is aimed at it.
  ASSERT_TRUE(runUntil([&] { return isShown(*layer) && layer->get_allocated_width() > 100; }));
  widgettest::clickOver(*layer, *shell);
  EXPECT_EQ(presses, 1) << "the layer takes the click";
  screenshotAfterFrames(window.window(), "connection_gate.png");

  connectClientSession();
  ASSERT_TRUE(runUntil([&] { return !gate->isRaised(); }));
  clickCentre(*shell);
  EXPECT_EQ(presses, 2);

  // The mode changes before the server stops, so the client loses its server while already out of
  // client mode. The gate staying down shows that a missing connection alone does not raise it.
  client.container->read(syncModeProvider.notifier())->setServerMode();
  ::tarvex::testing::runUntilComplete(server.container->read(syncServerProvider.notifier())->stop());
  widgettest::pump();
  EXPECT_FALSE(gate->isRaised()) << "server mode is never covered";
}

TEST_F(SyncScreensTest, TheAccessPointDialogRefusesABlankNameAndStoresATrimmedOne) {
  TestWindow window(1280, 900);
  auto* page = Gtk::make_managed<SyncModePage>(*server.container, clock, sources);
  window.show(*page);
  // Reads the stored setting back through the repository, and gives nullopt while nothing has been
  // saved.
  const auto stored = [&] {
    return ::tarvex::testing::runUntilComplete(
        server.container->read(appSettingRepositoryProvider)->get("hotspotConfig"));
  };
  // Clears the entry first, because the form may open with values and typing would add to them.
  // ASSERT_TRUE needs a function that returns void, and here it leaves the lambda, not the test.
  const auto typeInto = [&](const std::string& name, const std::string& text) {
    auto* entry = findAs<Gtk::Entry>(window.window(), name);
    ASSERT_TRUE(entry);
    entry->set_text("");
    entry->grab_focus();
    widgettest::typeText(window.window(), text);
  };

  clickCentre(*findByName(*page, "hotspot-settings"));
  ASSERT_TRUE(runUntil([&] { return shown(window.window(), "hotspot-config-form"); }));
  // Twenty frames instead of the default three, so that the form has stopped moving before it is
  // typed into and clicked.
  settle(window.window(), 20);
  // Three spaces trim to an empty name. The password is left as the form opened it, so the name is
  // the only thing this test has changed.
  typeInto("hotspot-config-ssid", "   ");
  clickCentre(*findByName(window.window(), "hotspot-config-save"));
  EXPECT_TRUE(runUntil([&] { return shown(window.window(), "hotspot-config-error"); }));
  EXPECT_EQ(widgettest::labelTextOf(window.window(), "hotspot-config-error"),
            std::string(currentL10n()->sHotspotCredencialesInvalidas()));
  EXPECT_EQ(stored(), std::nullopt);

  // Only the outer spaces go: "  Caja Norte " is stored as "Caja Norte", with its inner space
  // kept.
  typeInto("hotspot-config-ssid", "  Caja Norte ");
  typeInto("hotspot-config-password", "clave-segura");
  clickCentre(*findByName(window.window(), "hotspot-config-save"));
  // A refused save leaves the form open with its error, so the form closing is the sign that the
  // values were accepted and the setting can be read.
  ASSERT_TRUE(runUntil([&] { return !shown(window.window(), "hotspot-config-form"); }));
  // The stored text is parsed and compared as a configuration, so the order of the JSON keys does
  // not matter.
  EXPECT_EQ(HotspotConfig::fromJsonText(stored()), HotspotConfig("Caja Norte", "clave-segura"));
  EXPECT_TRUE(runUntil([&] { return widgettest::labelTextOf(*page, "hotspot-ssid-value") == "Caja Norte"; }));
  EXPECT_TRUE(hotspot->enabled.empty()) << "off: the new values are only stored";
}

}  // namespace
}  // namespace tarvex
