// SPDX-License-Identifier: MIT
// The launcher's window made large and then small again, as a user drags its
// corner: whatever the large window laid out must not hold its minimum size.
#include <gtest/gtest.h>
#include <glib.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "ui/support/launcher_process.h"
#include "ui/support/wait.h"
#include "ui/support/x_display.h"
#include "ui/support/x_keyboard.h"

namespace tarvex::uitest {
namespace {

struct ShrinkingWindow {
  XDisplay& display;
  XWindow window;

  // Large, then back to the smallest size allowed before: the window takes
  // it and its minimum has not grown.
  void growAndShrinkBack(const char* where) {
    SCOPED_TRACE(where);
    const std::optional<XDisplay::Size> before = display.minimumSize(window);
    ASSERT_TRUE(before);
    display.resize(window, 1900, 1060);
    ASSERT_TRUE(pollUntil([&] { return display.size(window).width == 1900; }));
    const std::optional<std::size_t> large = display.waitForNewLook(window, std::nullopt);
    ASSERT_TRUE(large) << "the large window never settled";
    display.resize(window, before->width, before->height);
    // Drawn anew at the small size: had its content asked for more, the
    // program would have grown the window back before that.
    ASSERT_TRUE(display.waitForNewLook(window, large)) << "the shrunk window never settled";
    const std::optional<XDisplay::Size> after = display.minimumSize(window);
    ASSERT_TRUE(after);
    EXPECT_LE(after->width, before->width);
    EXPECT_LE(after->height, before->height);
    const XDisplay::Size now = display.size(window);
    EXPECT_TRUE(now.width == before->width && now.height == before->height)
        << "the window stays " << now.width << "x" << now.height << ", larger than the minimum "
        << before->width << "x" << before->height << " it declares";
  }
};

TEST(WindowShrinkTest, TheWindowShrinksBackAfterItWasLargeOnTheFirstScreenAndInTheShell) {
  TestBundle bundle(BundleImage::application);
  const std::string home = bundle.dir() + "/home";
  for (const char* sub : {"", "/data", "/config/gtk-3.0", "/cache"}) g_mkdir_with_parents((home + sub).c_str(), 0700);
  std::ofstream(home + "/config/gtk-3.0/settings.ini")
      << "[Settings]\ngtk-cursor-blink=false\ngtk-enable-animations=false\n";
  LauncherProcess process(bundle, {},
                          {{"HOME", home},
                           {"XDG_DATA_HOME", home + "/data"},
                           {"XDG_CONFIG_HOME", home + "/config"},
                           {"XDG_CACHE_HOME", home + "/cache"}},
                          LauncherNetwork::isolated);
  XDisplay display;
  const std::vector<XWindow> windows = waitForWindowsOf(process, display);
  ASSERT_EQ(windows.size(), 1u) << process.errorOutput();
  ShrinkingWindow shrinking{display, windows[0]};
  display.focus(windows[0]);
  const auto modeChoice = display.waitForNewLook(windows[0], std::nullopt);
  ASSERT_TRUE(modeChoice);
  shrinking.growAndShrinkBack("the mode choice");

  // The first start with the keyboard, to the signed-in shell.
  ASSERT_TRUE(pressKeys({"Tab", "Return"}));
  const auto adminSetup = display.waitForNewLook(windows[0], modeChoice);
  ASSERT_TRUE(adminSetup);
  for (const char* text : {"Jefe", "clave-1", "clave-1"}) {
    ASSERT_TRUE(typeText(text));
    ASSERT_TRUE(pressKeys({"Return"}));
  }
  const auto signIn = display.waitForNewLook(windows[0], adminSetup);
  ASSERT_TRUE(signIn);
  for (const char* text : {"Jefe", "clave-1"}) {
    ASSERT_TRUE(typeText(text));
    ASSERT_TRUE(pressKeys({"Return"}));
  }
  ASSERT_TRUE(display.waitForNewLook(windows[0], signIn));
  shrinking.growAndShrinkBack("the signed-in shell");
  EXPECT_TRUE(display.saveScreenshot(windows[0], "window_shrunk_back"));
  EXPECT_FALSE(process.waitForExit(0ms));
}

}  // namespace
}  // namespace tarvex::uitest
