// SPDX-License-Identifier: MIT
#include "features/shell/root_app.h"

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <algorithm>

#include "core/async/main_context.h"
#include "core/l10n/app_localizations.h"
#include "features/common/overlay/root_overlay.h"
#include "features/common/theme/component_css.h"
#include "features/support/widget_harness.h"
#include "presentation/notifications/notification_notifier.h"
#include "repositories/settings/app_setting_repository_provider.h"
#include "support/log_capture.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using widgettest::findByName;
using widgettest::isShown;
using widgettest::runUntil;
using widgettest::TestWindow;

// Visible labels (button labels included) under `root` whose text is `text`.
// Visible labels that read `text`, or with `tooltips`, widgets whose tooltip
// reads it (the snackbar's icon-only action buttons).
int visibleLabelsReading(Gtk::Widget& root, const std::string& text, bool tooltips = false) {
  // A hidden widget ends the walk for its whole subtree, so a label that is itself visible inside
  // a hidden parent is not counted.
  if (!root.get_visible()) return 0;
  int count = 0;
  if (tooltips) {
    // In this mode label texts are ignored altogether; an icon-only button has no text to match.
    if (root.get_tooltip_text() == text) ++count;
  } else if (auto* label = dynamic_cast<Gtk::Label*>(&root); label != nullptr && label->get_text() == text) {
    ++count;
  }
  for (Gtk::Widget* child : widgettest::childrenOf(root)) count += visibleLabelsReading(*child, text, tooltips);
  return count;
}

// Waits until the window's frame clock has run `count` more frames, so that a
// restyle is laid out before a screenshot.
void waitForFrames(Gtk::Window& window, int count) {
  // The tick callback writes to this local by reference. It returns false on the frame that brings
  // the number to `count`, which removes it: with 2 it stays after the first frame and goes after
  // the second.
  int seen = 0;
  window.add_tick_callback([&seen, count](const Glib::RefPtr<Gdk::FrameClock>&) { return ++seen < count; });
  window.queue_draw();
  runUntil([&] { return seen >= count; });
  widgettest::pump();
}

// Counts lines that hold both pieces, in either order. A line counts once however often a piece
// occurs in it, so the result is the number of times an error was logged.
int logLinesWith(const testing::LogCapture& log, const std::string& context, const std::string& text) {
  const auto lines = log.messages();
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.find(context) != std::string::npos && line.find(text) != std::string::npos;
  }));
}

// The root app in a window of the application's size, shown, its first frame
// drawn and its notification host in place.
class RootAppTest : public ::testing::Test {
 protected:
  RootAppTest() {
    window.show(app.widget());
    // The host may not exist yet in the first turns of the loop, hence the null check before
    // asking whether it is realized.
    runUntil([&] { return app.notificationHost() != nullptr && app.notificationHost()->get_realized(); });
  }
  // Declared before the window, so it is built first and destroyed last: the window that shows its
  // widget goes before the app does.
  RootApp app;
  TestWindow window{1280, 720, TestWindow::Frame::launcher};
};

TEST_F(RootAppTest, TheStartUpScreenShowsItsTwoModeCardsInACentredCard) {
  auto l10n = currentL10n();
  for (const char* name : {"startup-server-card", "startup-client-card", "startup-logo", "startup-title"}) {
    // Stops the test here, because the next line dereferences the pointer.
    Gtk::Widget* widget = findByName(window.window(), name);
    ASSERT_NE(widget, nullptr) << name;
    EXPECT_TRUE(isShown(*widget)) << name;
  }
  EXPECT_EQ(visibleLabelsReading(window.window(), std::string(l10n->sModoServidor())), 1);
  EXPECT_EQ(visibleLabelsReading(window.window(), std::string(l10n->sModoClientePos())), 1);
  EXPECT_EQ(visibleLabelsReading(window.window(), std::string(l10n->sComoDeseasIniciar())), 1);
  // The loading and error parts must exist in the tree and merely be hidden; the lookup result is
  // dereferenced without a check.
  EXPECT_FALSE(isShown(*findByName(window.window(), "startup-loading")));
  EXPECT_FALSE(isShown(*findByName(window.window(), "startup-error")));

  const Gdk::Rectangle card = widgettest::allocationInWindow(*findByName(window.window(), "startup-card"));
  EXPECT_LE(card.get_width(), 480);
  // 640 is half of the fixture's 1280. The tolerance covers the integer halving: a card 480 wide
  // at x 400 gives exactly 640, one 479 wide at the same place gives 639.
  EXPECT_NEAR(card.get_x() + card.get_width() / 2, 640, 1);
  const Gdk::Rectangle logo = widgettest::allocationInWindow(*findByName(window.window(), "startup-logo"));
  EXPECT_EQ(logo.get_width(), 80);
  EXPECT_EQ(logo.get_height(), 80);
  EXPECT_EQ(window.window().get_title(), std::string(l10n->appTitle()));

  installAppTheme(ThemeBrightness::light);
  waitForFrames(window.window(), 2);
  widgettest::saveScreenshot(window.window(), "startup_mode.png");
  installAppTheme(ThemeBrightness::dark);
  waitForFrames(window.window(), 2);
  widgettest::saveScreenshot(window.window(), "startup_mode_dark.png");
  // Puts the light theme back, since the installed theme is not part of the fixture and would
  // outlast this test.
  installAppTheme(ThemeBrightness::light);
}

// Pictures of unequal size count as wholly different, with the area of the first as the result, so
// pixels are never read outside the smaller one.
int differingPixels(const widgettest::WindowPicture& a, const widgettest::WindowPicture& b) {
  if (a.width() != b.width() || a.height() != b.height()) return a.width() * a.height();
  int differing = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) differing += a.at(x, y) != b.at(x, y) ? 1 : 0;
  return differing;
}

// The start draws its first frame under the first screen's sheet alone: that
// screen must not change by a pixel when the whole sheet follows.
TEST_F(RootAppTest, TheFirstScreenLooksTheSameUnderItsOwnSheetAndTheWholeOne) {
  // Waits for the app's own change to the whole sheet first; arriving later, it could replace the
  // first screen's sheet installed below before its picture is taken.
  EXPECT_TRUE(runUntil([] { return installedThemeSheet() == ThemeSheet::whole; }));
  for (ThemeBrightness brightness : {ThemeBrightness::light, ThemeBrightness::dark}) {
    installAppTheme(brightness, ThemeSheet::firstScreen);
    waitForFrames(window.window(), 2);
    const widgettest::WindowPicture own(window.window());
    installAppTheme(brightness, ThemeSheet::whole);
    waitForFrames(window.window(), 2);
    const widgettest::WindowPicture whole(window.window());
    EXPECT_EQ(differingPixels(own, whole), 0) << (brightness == ThemeBrightness::dark ? "dark" : "light");
  }
  installAppTheme(ThemeBrightness::light);
}

TEST_F(RootAppTest, AnUncaughtErrorIsLoggedEachTimeAndShownOnceWithinFiveSeconds) {
  auto l10n = currentL10n();
  // The user sees the general message for an unknown error, not the thrown text. So the screen is
  // searched for this message and the log for the text of each case.
  const std::string message = AppException::unknown(std::make_exception_ptr(std::runtime_error("x"))).message();
  struct Case {
    const char* context;
    const char* text;
    std::function<void(std::string)> raise;
  };
  const Case cases[] = {
      {"Uncaught zone error", "Kassenfehler im Hauptkontext",
       [](std::string text) { postToMain([text] { throw std::runtime_error(text); }); }},
      {"GTK error", "Kassenfehler in einem GTK-Signal",
       [](std::string text) { Glib::signal_idle().connect_once([text] { throw std::runtime_error(text); }); }},
  };
  // Runs on across the cases, as earlier notifications are expected to be still on screen: the
  // first case waits for one such message, the second for two.
  int shown = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.context);
    // A fresh capture for each case, so its log counts start at zero and go to one, then two.
    testing::LogCapture log;
    c.raise(c.text);
    ASSERT_TRUE(runUntil([&] { return visibleLabelsReading(app.overlay(), message) == shown + 1; }));
    ++shown;
    EXPECT_EQ(logLinesWith(log, c.context, c.text), 1);
    EXPECT_EQ(visibleLabelsReading(app.overlay(), std::string(l10n->errorCopyAction()), true), shown);
    // No support address is configured here: the report can be copied, not mailed.
    EXPECT_EQ(visibleLabelsReading(app.overlay(), std::string(l10n->errorEmailAction()), true), 0);

    // Again at once: logged, not shown. A later notification comes after
    // anything the second error would have shown.
    c.raise(c.text);
    // The second error must have been handled before the later notification is sent; otherwise its
    // arrival would prove nothing about the second error.
    ASSERT_TRUE(runUntil([&] { return logLinesWith(log, c.context, c.text) == 2; }));
    app.container().read(notificationProvider.notifier())->notify(AppException::custom(std::string(c.text) + " danach"));
    ASSERT_TRUE(runUntil([&] { return visibleLabelsReading(app.overlay(), std::string(c.text) + " danach") == 1; }));
    EXPECT_EQ(visibleLabelsReading(app.overlay(), message), shown);
  }
}

TEST_F(RootAppTest, TheLanguageAndThemeSettingsRetitleAndRestyleTheScreen) {
  auto settings = app.container().read(appSettingRepositoryProvider);
  testing::runUntilComplete(settings->set("locale", "fr"));
  testing::runUntilComplete(settings->set("themeMode", "dark"));
  // Looked up directly for French, so the expected text does not depend on the locale in use.
  const std::string french(lookupAppLocalizations(Locale("fr"))->sComoDeseasIniciar());
  auto* title = widgettest::findAs<Gtk::Label>(window.window(), "startup-title");
  ASSERT_NE(title, nullptr);
  // The same label is polled throughout: its text must change in place, without the app being
  // started again.
  EXPECT_TRUE(runUntil([&] { return title->get_text() == french; }));
  EXPECT_EQ(defaultLocaleName(), "fr");
  EXPECT_TRUE(runUntil([] { return installedBrightness() == ThemeBrightness::dark; }));

  // Removing the settings, rather than storing other values, checks the way back to the defaults:
  // light, and a locale that is no longer French.
  testing::runUntilComplete(settings->remove("locale"));
  testing::runUntilComplete(settings->remove("themeMode"));
  EXPECT_TRUE(runUntil([] { return installedBrightness() == ThemeBrightness::light; }));
  EXPECT_TRUE(runUntil([&] { return defaultLocaleName() != "fr"; }));
}

// A second window (another device in one process) never takes the sheet
// back to the first screen's while the whole one is in use.
TEST(RootAppWithoutWindow, AWholeSheetAlreadyInstalledStaysWhole) {
  // Must come before the app is built, since the test checks that building it leaves the installed
  // sheet alone.
  installAppTheme(ThemeBrightness::light);
  RootApp app;
  widgettest::pump();
  EXPECT_EQ(installedThemeSheet(), ThemeSheet::whole);
}

// The app's widget is never put in a window, so the notification finds no place to appear. The
// capture is made before the app so that it covers everything the app logs.
TEST(RootAppWithoutWindow, ANotificationWithoutAHostIsDroppedAfterTwoTries) {
  testing::LogCapture log;
  RootApp app;
  app.container().read(notificationProvider.notifier())->notify(AppException::custom("nowhere to show"));
  EXPECT_TRUE(runUntil([&] { return log.contains("Error notification dropped: no overlay context available"); }));
  // Read only after the drop was logged; that log must not carry the notification's own text.
  EXPECT_FALSE(log.contains("nowhere to show"));
}

}  // namespace
}  // namespace tarvex
