// SPDX-License-Identifier: MIT
// The theme's look for review: the type scale, buttons, entries, a card, the
// brand gradient, the logo and a row of icons, in both brightnesses.
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>

#include "features/common/icons/icon_glyph.h"
#include "features/common/theme/app_logo.h"
#include "features/common/theme/brand_gradient_box.h"
#include "features/common/theme/component_css.h"
#include "features/support/widget_harness.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/theme/theme_tokens.h"
#include "presentation/theme/type_scale.h"

namespace tarvex {
namespace {

// Builds one screen with samples of the theme and, for both brightnesses, saves a screenshot and
// compares single pixels of it with the theme's colour tokens. The helpers return managed widgets,
// which belong to the container they are packed into. Widgets the test looks at carry a name, and
// that name is the only link between the layout code and the pixel checks. The theme is installed
// before the widgets are built, and light is put back at the end.
Gtk::Label& styledLabel(const std::string& text, std::string_view cssClass) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->get_style_context()->add_class(std::string(cssClass));
  return *label;
}

Gtk::Button& button(const std::string& text, const char* cssClass, bool sensitive = true) {
  auto* made = Gtk::make_managed<Gtk::Button>(text);
  // The visible text doubles as the widget name, which is how the test finds "Cobrar" and "Más".
  // Changing a text here means changing the lookup too.
  made->set_name(text);
  // A null class leaves the button with the theme's default look.
  if (cssClass != nullptr) made->get_style_context()->add_class(cssClass);
  made->set_sensitive(sensitive);
  return *made;
}

// Built anew for each brightness, as a screen would be.
class ThemeShowcase : public Gtk::Box {
 public:
  ThemeShowcase() : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 32) {
    // The border keeps the window's corner bare, so the pixel at (4, 4) shows the background and
    // no widget.
    set_border_width(24);
    auto* type = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    // One label per entry of the type scale, showing its own class name and pixel size, so a style
    // added to the scale appears here without further code.
    for (const TextStyleSpec& style : typeScale())
      type->pack_start(styledLabel(std::string(style.cssClass) + " " + std::to_string(style.sizePx), style.cssClass),
                       Gtk::PACK_SHRINK);
    pack_start(*type, Gtk::PACK_SHRINK);

    auto* controls = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    buttons->pack_start(button("Cobrar", "raised"), Gtk::PACK_SHRINK);
    buttons->pack_start(button("Cancelar", nullptr), Gtk::PACK_SHRINK);
    buttons->pack_start(button("Más", "flat"), Gtk::PACK_SHRINK);
    buttons->pack_start(button("Inactivo", "raised", false), Gtk::PACK_SHRINK);
    controls->pack_start(*buttons, Gtk::PACK_SHRINK);
    auto* entry = Gtk::make_managed<Gtk::Entry>();
    entry->set_placeholder_text("Nombre del producto");
    auto* wrong = Gtk::make_managed<Gtk::Entry>();
    wrong->set_name("wrong-entry");
    wrong->set_text("12,5,0");
    // The error look comes from this class alone; nothing on this screen checks the text.
    wrong->get_style_context()->add_class("error");
    controls->pack_start(*entry, Gtk::PACK_SHRINK);
    controls->pack_start(*wrong, Gtk::PACK_SHRINK);

    auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    card->get_style_context()->add_class("tarvex-card");
    auto* cardContent = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    cardContent->set_border_width(16);
    cardContent->pack_start(styledLabel("Ventas de hoy", "title-medium"), Gtk::PACK_SHRINK);
    cardContent->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    cardContent->pack_start(styledLabel("1.250,00 €  ·  38 tickets", "body-medium"), Gtk::PACK_SHRINK);
    card->pack_start(*cardContent, Gtk::PACK_SHRINK);
    controls->pack_start(*card, Gtk::PACK_SHRINK);

    auto* hero = Gtk::make_managed<BrandGradientBox>(16);
    hero->set_name("brand-hero");
    // A minimum size, so at a width of 420 the gradient is sampled at x = 20 and x = 400, far
    // enough apart for the colours to differ.
    hero->set_size_request(420, 110);
    auto* heroRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
    heroRow->set_border_width(20);
    heroRow->pack_start(*Gtk::make_managed<AppLogo>(56, 56, ImageFit::contain), Gtk::PACK_SHRINK);
    heroRow->pack_start(styledLabel("Tarvex POS", "headline-medium"), Gtk::PACK_SHRINK);
    hero->add(*heroRow);
    controls->pack_start(*hero, Gtk::PACK_SHRINK);

    auto* icons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
    // Mixes raw code points with named ones. Three of the raw codes, such as 0xF0679, lie above
    // 0xFFFF and would lose their top digit if a code were kept in 16 bits.
    for (int code : {0xF2AC, 0xF316, 0xF174, 0xF175, 0xF0679, 0xF0695, 0xF01D4, 0xF3EE, 0xEF8F, 0xF2BB,
                     IconCodes::info, IconCodes::checkCircle, IconCodes::warning, IconCodes::error, IconCodes::close,
                     IconCodes::helpOutline, IconCodes::pointOfSale})
      icons->pack_start(*Gtk::make_managed<IconGlyph>(code, 24), Gtk::PACK_SHRINK);
    controls->pack_start(*icons, Gtk::PACK_SHRINK);
    pack_start(*controls, Gtk::PACK_SHRINK);
  }
};

TEST(ThemeShowcase, ScreenshotsOfBothBrightnesses) {
  for (auto [brightness, file] : {std::pair{ThemeBrightness::light, "theme_light.png"},
                                  std::pair{ThemeBrightness::dark, "theme_dark.png"}}) {
    installAppTheme(brightness);
    widgettest::TestWindow window(860, 560);
    // Declared after the window, so the showcase is destroyed first, while the window that
    // displays it still exists.
    ThemeShowcase showcase;
    window.show(showcase);
    // One picture serves the pixel checks below, so they all describe the same frame.
    const widgettest::WindowPicture picture = widgettest::saveScreenshot(window.window(), file);
    SCOPED_TRACE(file);
    EXPECT_EQ(picture.at(4, 4), themeColour("surface", brightness)) << "the window's own colour";
    Gtk::Widget& pay = *widgettest::findByName(showcase, "Cobrar");
    // Six pixels in at half height is past the button's edge and before its centred text, so the
    // fill itself is read.
    EXPECT_EQ(picture.inside(pay, 6, pay.get_allocated_height() / 2), themeColour("primary", brightness))
        << "a raised button is filled with the primary colour";
    Gtk::Widget& plain = *widgettest::findByName(showcase, "Más");
    EXPECT_EQ(picture.inside(plain, 6, plain.get_allocated_height() / 2), themeColour("surface", brightness))
        << "a flat button shows the surface through";
    Gtk::Widget& wrong = *widgettest::findByName(showcase, "wrong-entry");
    // The top row of pixels is the border, and the middle of the width keeps clear of the corners.
    EXPECT_EQ(picture.inside(wrong, wrong.get_allocated_width() / 2, 0), themeColour("error", brightness))
        << "an entry marked wrong has the error colour's border";
    Gtk::Widget& hero = *widgettest::findByName(showcase, "brand-hero");
    const int middle = hero.get_allocated_height() / 2;
    // Asserts only that the two ends differ; the gradient's exact colours are not checked here.
    EXPECT_NE(picture.inside(hero, 20, middle), picture.inside(hero, hero.get_allocated_width() - 20, middle))
        << "the brand gradient runs across the box";
  }
  // The theme stays installed after the test, so the dark one of the last round is replaced.
  installAppTheme(ThemeBrightness::light);
}

}  // namespace
}  // namespace tarvex
