// SPDX-License-Identifier: MIT
// The shift button in the launcher's own window after a restart: the turn
// opened in one run is closed in the next with a single press of the button
// and the counted cash typed into the field that has the focus.
#include <glib.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ui/support/database_file.h"
#include "ui/support/launcher_process.h"
#include "ui/support/wait.h"
#include "ui/support/x_display.h"
#include "ui/support/x_keyboard.h"

namespace tarvex::uitest {
namespace {

class TurnAfterRestartTest : public ::testing::Test {
 protected:
  TurnAfterRestartTest() {
    for (const char* sub : {"", "/data", "/config/gtk-3.0", "/cache"}) g_mkdir_with_parents((home + sub).c_str(), 0700);
    // A still screen between key presses: no blinking caret, no spinning.
    std::ofstream(home + "/config/gtk-3.0/settings.ini")
        << "[Settings]\ngtk-cursor-blink=false\ngtk-enable-animations=false\n";
  }

  /// A run of the program on the test's data folder, its window shown with
  /// the keyboard's focus and its first screen settled.
  std::optional<std::size_t> start(std::optional<LauncherProcess>& process, XWindow& window) {
    process.emplace(bundle, std::vector<std::string>{},
                    std::map<std::string, std::string>{{"HOME", home},
                                                       {"XDG_DATA_HOME", home + "/data"},
                                                       {"XDG_CONFIG_HOME", home + "/config"},
                                                       {"XDG_CACHE_HOME", home + "/cache"}},
                    LauncherNetwork::isolated);
    const std::vector<XWindow> windows = waitForWindowsOf(*process, display);
    if (windows.size() != 1) return std::nullopt;
    window = windows[0];
    display.focus(window);
    return display.waitForNewLook(window, std::nullopt);
  }

  /// Signs in from the sign-in screen; the signed-in shell has settled.
  std::optional<std::size_t> signIn(XWindow window, std::optional<std::size_t> look, std::size_t signIns) {
    for (const char* text : {"Jefe", "clave-1"}) {
      if (!typeText(text) || !pressKeys({"Return"})) return std::nullopt;
    }
    const bool signedIn = pollUntil([&] {
      return readDatabaseColumn(database, "SELECT id FROM audit_logs WHERE action = 'login'").size() == signIns;
    });
    if (!signedIn) return std::nullopt;
    return display.waitForNewLook(window, look);
  }

  std::vector<std::string> turns(const char* columns) {
    return readDatabaseColumn(database, (std::string("SELECT ") + columns + " FROM working_turns").c_str());
  }

  TestBundle bundle{BundleImage::application};
  const std::string home = bundle.dir() + "/home";
  const std::string database = home + "/data/com.tarvexpos.app/my_database.sqlite";
  XDisplay display;
};

TEST_F(TurnAfterRestartTest, OnePressOfTheShiftButtonClosesTheTurnOpenedBeforeTheRestart) {
  {
    std::optional<LauncherProcess> first;
    XWindow window = 0;
    const auto modeChoice = start(first, window);
    ASSERT_TRUE(modeChoice) << (first ? first->errorOutput() : "");
    ASSERT_TRUE(pressKeys({"Tab", "Return"}));
    const auto adminSetup = display.waitForNewLook(window, modeChoice);
    ASSERT_TRUE(adminSetup);
    for (const char* text : {"Jefe", "clave-1", "clave-1"}) {
      ASSERT_TRUE(typeText(text));
      ASSERT_TRUE(pressKeys({"Return"}));
    }
    ASSERT_TRUE(pollUntil([&] { return readDatabaseColumn(database, "SELECT name FROM users").size() == 1; }))
        << first->errorOutput();
    const auto signInScreen = display.waitForNewLook(window, adminSetup);
    ASSERT_TRUE(signInScreen);
    const auto shell = signIn(window, signInScreen, 1);
    ASSERT_TRUE(shell) << first->errorOutput();
    // The shift button is the first stop of Tab; its dialog takes the
    // opening cash in the field that has the focus.
    ASSERT_TRUE(pressKeys({"Tab", "Return"}));
    ASSERT_TRUE(display.waitForNewLook(window, shell));
    ASSERT_TRUE(typeText("50"));
    ASSERT_TRUE(pressKeys({"Return"}));
    ASSERT_TRUE(pollUntil([&] { return turns("initial_cash || '/' || ifnull(end_time, 'open')") ==
                                       std::vector<std::string>{"50.0/open"}; }))
        << first->errorOutput();
    first->terminate();
  }

  std::optional<LauncherProcess> second;
  XWindow window = 0;
  const auto modeChoice = start(second, window);
  ASSERT_TRUE(modeChoice) << (second ? second->errorOutput() : "");
  ASSERT_TRUE(pressKeys({"Tab", "Return"}));
  const auto signInScreen = display.waitForNewLook(window, modeChoice);
  ASSERT_TRUE(signInScreen);
  const auto shell = signIn(window, signInScreen, 2);
  ASSERT_TRUE(shell) << second->errorOutput();
  // One press, at once: the close opens with the counted cash focused.
  ASSERT_TRUE(pressKeys({"Tab", "Return"}));
  ASSERT_TRUE(display.waitForNewLook(window, shell));
  ASSERT_TRUE(typeText("55"));
  ASSERT_TRUE(pressKeys({"Return"}));
  ASSERT_TRUE(pollUntil([&] { return turns("declared_cash || '/' || (end_time IS NOT NULL)") ==
                                     std::vector<std::string>{"55.0/1"}; }))
      << turns("declared_cash || '/' || ifnull(end_time, 'open')").at(0) << "\n" << second->errorOutput();
  EXPECT_EQ(second->errorOutput().find("CRITICAL"), std::string::npos) << second->errorOutput();
}

}  // namespace
}  // namespace tarvex::uitest
