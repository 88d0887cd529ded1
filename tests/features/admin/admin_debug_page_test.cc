// SPDX-License-Identifier: MIT
// The diagnostics page as the administrator meets it in the launcher's
// window: pushed over the shell, on its own surface, its title and warning
// readable, and a back control that returns to the settings.
#include <gtest/gtest.h>

#include "features/common/theme/component_css.h"
#include "features/support/display_pointer.h"
#include "features/support/frame_wait.h"
#include "features/support/server_device.h"
#include "features/support/text_contrast.h"
#include "features/support/widget_harness.h"
#include "presentation/theme/theme_tokens.h"

namespace tarvex {
namespace {

using widgettest::clickWithDisplayPointer;
using widgettest::findByName;
using widgettest::isShown;
using widgettest::runUntil;

TEST(AdminDebugPageTest, ThePagePaintsItsSurfaceWithReadableTextsAndItsBackControlReturnsToTheSettings) {
  installAppTheme(ThemeBrightness::light);
  widgettest::ServerDevice device;
  device.startAsServerWithAdministrator("Jefe", "clave-1");
  clickWithDisplayPointer(device.shown("root-rail-settings"));
  clickWithDisplayPointer(device.shown("admin-debug-button"));
  Gtk::Widget& page = device.shown("admin-debug-page");
  widgettest::waitForLayout(device.win());

  const widgettest::WindowPicture picture(device.win());
  // The window's own background is the launcher's black: the page covers it.
  EXPECT_EQ(picture.inside(page, page.get_allocated_width() / 2, page.get_allocated_height() - 2),
            themeColour("surface", ThemeBrightness::light));
  const auto unreadable = widgettest::textsBelowContrast(device.win(), picture, widgettest::themeTextContrast());
  for (const auto& text : unreadable) ADD_FAILURE() << text.name << " \"" << text.text << "\": " << text.contrast;
  for (const char* name : {"admin-debug-title", "admin-debug-explanation"})
    EXPECT_TRUE(findByName(page, name) != nullptr && isShown(*findByName(page, name))) << name;

  clickWithDisplayPointer(device.shown("admin-debug-back"));
  EXPECT_TRUE(runUntil([&] { return findByName(device.win(), "admin-debug-page") == nullptr; }));
  EXPECT_TRUE(isShown(device.shown("admin-debug-button"))) << "back on the settings";
}

}  // namespace
}  // namespace tarvex
