// SPDX-License-Identifier: MIT
// The built program with the real application image, at a first launch.
#include <glib.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ui/support/launcher_process.h"
#include "ui/support/database_file.h"
#include "ui/support/wait.h"
#include "ui/support/x_display.h"

namespace tarvex::uitest {
namespace {

// Launches the application on an empty home folder and follows it from its window to its database
// file. The schema version is polled first, and the seeded rows are read once after that, so the
// version must not appear before the seeds do.
TEST(StartupBundleTest, AFirstLaunchShowsTheWindowAndMakesTheDatabaseWithItsSeeds) {
  TestBundle bundle(BundleImage::application);
  const std::string home = bundle.dir() + "/home";
  // The home lies inside the bundle, so the user's own data stays out of the run and the bundle's
  // destructor removes it all.
  for (const char* sub : {"", "/data", "/config", "/cache"}) g_mkdir_with_parents((home + sub).c_str(), 0700);
  LauncherProcess process(bundle, {},
                          {{"HOME", home},
                           {"XDG_DATA_HOME", home + "/data"},
                           {"XDG_CONFIG_HOME", home + "/config"},
                           {"XDG_CACHE_HOME", home + "/cache"}});

  // The launcher shows its window only once the image's first frame is drawn.
  XDisplay display;
  const std::vector<XWindow> windows = waitForWindowsOf(process, display);
  ASSERT_EQ(windows.size(), 1u) << process.errorOutput();
  EXPECT_EQ(display.textProperty(windows[0], "_NET_WM_NAME"), std::optional<std::string>("Tarvex POS"));

  const std::string database = home + "/data/com.tarvexpos.app/my_database.sqlite";
  // Until the file can be read the helper returns an empty list, which differs from {"57"}, so
  // polling simply goes on. Values come back as text, numbers included.
  ASSERT_TRUE(pollUntil([&] { return readDatabaseColumn(database, "PRAGMA user_version") == std::vector<std::string>{"57"}; }))
      << process.errorOutput();
  const auto methods = readDatabaseColumn(database, "SELECT label FROM payment_methods");
  // Compared as a set because the query fixes no order.
  EXPECT_EQ(std::set<std::string>(methods.begin(), methods.end()),
            (std::set<std::string>{"Efectivo", "Tarjeta", "Transferencia", "Cuenta casa"}));
  EXPECT_EQ(readDatabaseColumn(database, "SELECT COUNT(*) FROM expense_categories"), std::vector<std::string>{"16"});

  EXPECT_FALSE(process.waitForExit(0ms));
  EXPECT_EQ(process.errorOutput().find("CRITICAL"), std::string::npos) << process.errorOutput();
}

}  // namespace
}  // namespace tarvex::uitest
