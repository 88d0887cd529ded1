// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/csssection.h>
#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/stylecontext.h>

#include "features/common/theme/component_css.h"
#include "features/support/widget_harness.h"
#include "presentation/theme/theme_css.h"
#include "presentation/theme/theme_tokens.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;

// Installs the theme into the running process and reads the resulting colours back from live
// widgets, and separately feeds the complete style sheet to GTK's parser. Two small CSS fragments,
// registered by constructing them at namespace scope, tell the first screen's sheet from the whole
// one. GTK reports colours as fractions from 0 to 1, so they are rounded to 0..255 channels here
// before being compared with the theme's tokens. The installed theme outlives a test, which is why
// tests install the one they need.
Argb argbOfRgba(const Gdk::RGBA& colour) {
  return argbOf(static_cast<int>(std::lround(colour.get_alpha() * 255)), static_cast<int>(std::lround(colour.get_red() * 255)),
                static_cast<int>(std::lround(colour.get_green() * 255)), static_cast<int>(std::lround(colour.get_blue() * 255)));
}

const ComponentCss firstScreenTestCss("theme-install-first", ".theme-install-first { color: #123456; }",
                                      ThemeSheet::firstScreen);
const ComponentCss laterTestCss("theme-install-later", ".theme-install-later { color: #654321; }");

TEST(ThemeInstall, TheFirstScreensSheetHoldsOnlyItsFragmentsAndTheWholeOneAll) {
  widgettest::TestWindow window(320, 120);
  Gtk::Box box;
  Gtk::Label first("first");
  Gtk::Label later("later");
  first.get_style_context()->add_class("theme-install-first");
  later.get_style_context()->add_class("theme-install-later");
  box.add(first);
  box.add(later);
  window.show(box);
  // The expected colour of the later label while its fragment is left out: it falls back to the
  // theme's ordinary text colour.
  const Argb plainText = themeColour("on_surface", ThemeBrightness::light);
  struct Case {
    ThemeSheet sheet;
    Argb first;
    Argb later;
  };
  // Going back to the small sheet at the end shows that the later fragment's rule is removed
  // again, not just added once.
  for (const Case& c : {Case{ThemeSheet::firstScreen, argbOf(255, 0x12, 0x34, 0x56), plainText},
                        Case{ThemeSheet::whole, argbOf(255, 0x12, 0x34, 0x56), argbOf(255, 0x65, 0x43, 0x21)},
                        Case{ThemeSheet::firstScreen, argbOf(255, 0x12, 0x34, 0x56), plainText}}) {
    installAppTheme(ThemeBrightness::light, c.sheet);
    EXPECT_EQ(installedThemeSheet(), c.sheet);
    // Polled, because a label may take some turns of the main loop to show its new colour.
    EXPECT_TRUE(widgettest::runUntil([&] {
      return argbOfRgba(first.get_style_context()->get_color()) == c.first &&
             argbOfRgba(later.get_style_context()->get_color()) == c.later;
    })) << std::hex << argbOfRgba(later.get_style_context()->get_color());
  }
  installAppTheme(ThemeBrightness::light);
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
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(faults.empty()) << faults.front();
  }
}

TEST(ThemeInstall, AnInstalledThemeColoursWidgetsAndASwitchRecoloursThemAtOnce) {
  widgettest::TestWindow window(320, 120);
  Gtk::Entry entry;
  window.show(entry);
  // The entry is already on screen before either install, so the second round tests a switch from
  // dark to light on a live widget.
  for (ThemeBrightness brightness : {ThemeBrightness::dark, ThemeBrightness::light}) {
    installAppTheme(brightness);
    widgettest::pump();
    auto style = window.window().get_style_context();
    Gdk::RGBA primary;
    // A missing colour name ends the test here, as the comparison below would otherwise read an
    // unset value.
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
