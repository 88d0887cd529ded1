// SPDX-License-Identifier: MIT
#include "features/common/theme/text_style.h"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include "features/common/theme/component_css.h"
#include "features/support/widget_harness.h"

namespace tarvex {
namespace {

// Shows three labels under the installed theme and compares their measured height and resolved
// font with the expected line height and size of their style. Each label first gets another style,
// so the test also proves that applying a style removes the class of the previous one. The theme
// has to be installed and the window shown before heights and fonts mean anything.
TEST(TextStyle, ALabelTakesTheSizeAndLineHeightOfItsStyle) {
  installAppTheme(ThemeBrightness::light);
  widgettest::TestWindow window(400, 400);
  Gtk::Box column(Gtk::ORIENTATION_VERTICAL);
  struct Case {
    TextStyle style;
    int lineHeight;
    // In CSS pixels: 32 comes back from Pango as 24 points, and 24 * 4 / 3 is 32 again.
    int fontSize;
  };
  const std::vector<Case> cases = {{TextStyle::displayLarge, 40, 32}, {TextStyle::bodyMedium, 20, 14},
                                   {TextStyle::labelSmall, 14, 11}};
  std::vector<std::unique_ptr<Gtk::Label>> labels;
  for (const Case& c : cases) {
    // Three lines of text make the height a multiple of the line height: 3 * 40 = 120 for
    // displayLarge.
    labels.push_back(std::make_unique<Gtk::Label>("Primera línea\nSegunda línea\nTercera"));
    applyTextStyle(*labels.back(), TextStyle::titleLarge);
    applyTextStyle(*labels.back(), c.style);  // a second style replaces the first
    column.pack_start(*labels.back(), Gtk::PACK_SHRINK);
  }
  window.show(column);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    Gtk::Label& label = *labels[i];
    EXPECT_EQ(label.get_allocated_height(), 3 * cases[i].lineHeight) << textStyleSpec(cases[i].style).cssClass;
    const Pango::FontDescription font = label.get_layout()->get_context()->get_font_description();
    EXPECT_EQ(font.get_family(), "Poppins");
    // GTK hands Pango the CSS pixels as points (3/4 of a pixel each).
    EXPECT_NEAR(font.get_size() / double(PANGO_SCALE) * 4 / 3, cases[i].fontSize, 0.01);
    EXPECT_FALSE(label.get_style_context()->has_class("title-large"));
  }
}

}  // namespace
}  // namespace tarvex
