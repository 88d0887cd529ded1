// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/csssection.h>
#include <gtkmm/entry.h>
#include <gtkmm/stylecontext.h>

#include "features/common/theme/component_css.h"
#include "features/support/widget_harness.h"
#include "presentation/theme/theme_css.h"
#include "presentation/theme/theme_tokens.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;

Argb argbOfRgba(const Gdk::RGBA& colour) {
  return argbOf(static_cast<int>(std::lround(colour.get_alpha() * 255)), static_cast<int>(std::lround(colour.get_red() * 255)),
                static_cast<int>(std::lround(colour.get_green() * 255)), static_cast<int>(std::lround(colour.get_blue() * 255)));
}

TEST(ThemeInstall, GtkReadsTheWholeThemeWithoutAFaultInEitherBrightness) {
  for (ThemeBrightness brightness : {ThemeBrightness::light, ThemeBrightness::dark}) {
    std::string css = themeCss(brightness);
    for (const std::string& fragment : registeredComponentCss()) css += "\n" + fragment;
    std::vector<std::string> faults;
    auto provider = Gtk::CssProvider::create();
    provider->signal_parsing_error().connect(
        [&](const Glib::RefPtr<const Gtk::CssSection>& section, const Glib::Error& error) {
          faults.push_back("line " + std::to_string(section->get_start_line() + 1) + ": " + error.what());
        });
    EXPECT_NO_THROW(provider->load_from_data(css));
    EXPECT_TRUE(faults.empty()) << faults.front();
  }
}

TEST(ThemeInstall, AnInstalledThemeColoursWidgetsAndASwitchRecoloursThemAtOnce) {
  widgettest::TestWindow window(320, 120);
  Gtk::Entry entry;
  window.show(entry);
  for (ThemeBrightness brightness : {ThemeBrightness::dark, ThemeBrightness::light}) {
    installAppTheme(brightness);
    widgettest::pump();
    auto style = window.window().get_style_context();
    Gdk::RGBA primary;
    ASSERT_TRUE(style->lookup_color("primary", primary));
    EXPECT_EQ(argbOfRgba(primary), themeColour("primary", brightness));
    EXPECT_EQ(argbOfRgba(style->get_background_color()), themeColour("surface", brightness));
    const Argb text = themeColour("on_surface", brightness);
    EXPECT_TRUE(widgettest::runUntil([&] { return argbOfRgba(entry.get_style_context()->get_color()) == text; }))
        << std::hex << argbOfRgba(entry.get_style_context()->get_color());
  }
}

}  // namespace
}  // namespace tarvex
