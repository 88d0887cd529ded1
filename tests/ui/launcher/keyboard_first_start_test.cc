// SPDX-License-Identifier: MIT
// The first start in the launcher's own window with the keyboard alone: the
// mode choice, the first administrator's set-up and the sign-in, each field
// typed into through the display's keyboard.
#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ui/support/launcher_process.h"
#include "ui/support/stopped_wall_clock.h"
#include "ui/support/database_file.h"
#include "ui/support/wait.h"
#include "ui/support/x_display.h"
#include "ui/support/x_keyboard.h"

namespace tarvex::uitest {
namespace {

// Whether the process's network has a TCP socket listening on the port.
bool listensOn(pid_t pid, int port) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/net/tcp");
  char wanted[16];
  g_snprintf(wanted, sizeof wanted, ":%04X", port);
  std::string line;
  std::getline(in, line);  // the heading
  // "sl local_address rem_address st ...": state 0A is LISTEN.
  for (std::string slot, local, remote, state; in >> slot >> local >> remote >> state;) {
    if (local.ends_with(wanted) && state == "0A") return true;
    std::getline(in, line);
  }
  return false;
}

TEST(KeyboardFirstStartTest, TabArrowsAndEnterLeadFromTheModeChoiceToTheSignedInShell) {
  TestBundle bundle(BundleImage::application);
  const std::string home = bundle.dir() + "/home";
  for (const char* sub : {"", "/data", "/config/gtk-3.0", "/cache"}) g_mkdir_with_parents((home + sub).c_str(), 0700);
  // A still screen between key presses: no blinking caret, no spinning.
  std::ofstream(home + "/config/gtk-3.0/settings.ini")
      << "[Settings]\ngtk-cursor-blink=false\ngtk-enable-animations=false\n";
  // The bar's clock shows the same time in every picture.
  std::map<std::string, std::string> environment = stoppedWallClock();
  environment.insert({{"HOME", home},
                      {"XDG_DATA_HOME", home + "/data"},
                      {"XDG_CONFIG_HOME", home + "/config"},
                      {"XDG_CACHE_HOME", home + "/cache"}});
  LauncherProcess process(bundle, {}, environment, LauncherNetwork::isolated);
  const std::string database = home + "/data/com.tarvexpos.app/my_database.sqlite";

  XDisplay display;
  const std::vector<XWindow> windows = waitForWindowsOf(process, display);
  ASSERT_EQ(windows.size(), 1u) << process.errorOutput();
  const XWindow window = windows[0];
  display.focus(window);
  const auto modeChoice = display.waitForNewLook(window, std::nullopt);
  ASSERT_TRUE(modeChoice);

  // Tab reaches the server card, Down the client card and Up the server card again.
  ASSERT_TRUE(pressKeys({"Tab", "Down", "Up", "Return"}));
  ASSERT_TRUE(pollUntil([&] { return listensOn(process.pid(), 8080); })) << process.errorOutput();
  const auto adminSetup = display.waitForNewLook(window, modeChoice);
  ASSERT_TRUE(adminSetup);

  // The name field has the focus; Enter moves to the next field, and Enter
  // in the confirmation creates the administrator.
  ASSERT_TRUE(typeText("Jefe"));
  ASSERT_TRUE(pressKeys({"Return"}));
  ASSERT_TRUE(typeText("clave-1"));
  ASSERT_TRUE(pressKeys({"Return"}));
  ASSERT_TRUE(typeText("clave-1"));
  ASSERT_TRUE(pressKeys({"Return"}));
  ASSERT_TRUE(pollUntil([&] {
    return readDatabaseColumn(database, "SELECT name FROM users") == std::vector<std::string>{"Jefe"};
  })) << process.errorOutput();

  // The sign-in: the user field first, Enter to the password, Enter signs in.
  ASSERT_TRUE(display.waitForNewLook(window, adminSetup));
  ASSERT_TRUE(typeText("Jefe"));
  ASSERT_TRUE(pressKeys({"Return"}));
  ASSERT_TRUE(typeText("clave-1"));
  ASSERT_TRUE(pressKeys({"Return"}));
  ASSERT_TRUE(pollUntil([&] {
    const auto actions = readDatabaseColumn(database, "SELECT action FROM audit_logs");
    return std::find(actions.begin(), actions.end(), "login") != actions.end();
  })) << process.errorOutput();

  ASSERT_TRUE(display.waitForNewLook(window, std::nullopt));
  EXPECT_TRUE(display.saveScreenshot(window, "keyboard_first_start_signed_in"));
  EXPECT_FALSE(process.waitForExit(0ms));
  EXPECT_EQ(process.errorOutput().find("CRITICAL"), std::string::npos) << process.errorOutput();
}

}  // namespace
}  // namespace tarvex::uitest
