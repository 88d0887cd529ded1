// SPDX-License-Identifier: MIT
#include "features/common/icons/tarvex_icon_picker.h"

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/flowboxchild.h>
#include <gtkmm/label.h>

#include "core/l10n/app_localizations.h"
#include "features/common/icons/brand_picture.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/icons/tarvex_icon.h"
#include "features/common/theme/component_css.h"
#include "features/support/frame_wait.h"
#include "features/support/widget_harness.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {
namespace {

using widgettest::clickCentre;
using widgettest::findAs;
using widgettest::findByName;
using widgettest::isShown;
using widgettest::TestWindow;

// The code is written in decimal with its sign, so -2 gives "icon-cell--2" and 0xF2AC gives
// "icon-cell-62124".
std::string iconCellName(int code) { return "icon-cell-" + std::to_string(code); }

// A picker in an edit dialog's place: the owner takes each reported code and
// passes it back, as the dialogs do on their next build.
struct IconPickerScene {
  // The window is declared first and so destroyed last, after the page and the picker that it
  // shows. The picker's callback captures this, so a scene must not be copied or moved.
  TestWindow window{460, 420};
  Gtk::Box page{Gtk::ORIENTATION_VERTICAL};
  std::vector<int> reported;
  TarvexIconPicker picker;

  // The callback first records the code and then hands it back through setIconCode, still inside
  // the picker's own report. The picker has to cope with that re-entry without reporting again.
  // The colour is ARGB: 0xFF388E3C is opaque #388e3c, which the colour test looks for.
  explicit IconPickerScene(int iconCode, ThemeBrightness brightness = ThemeBrightness::light)
      : picker(iconCode, [this](int code) { reported.push_back(code); picker.setIconCode(code); }, 0xFF388E3C, 200) {
    installAppTheme(brightness);
    page.set_border_width(16);
    page.pack_start(picker, Gtk::PACK_SHRINK);
    window.show(page);
  }

  // Cells that the filter hides are still found, because the filter hides them without taking them
  // out of the tree. A code without a cell throws, so the test fails with the cell's name instead
  // of on a null pointer.
  Gtk::Widget& cell(int code) {
    Gtk::Widget* found = findByName(window.window(), iconCellName(code));
    if (!found) throw std::runtime_error("no cell " + iconCellName(code));
    return *found;
  }
  // A cell passes the filter when its grid child is shown.
  bool cellShown(int code) { return cell(code).get_parent()->get_child_visible(); }
  // The selection is read from the CSS class, the same mark that the theme styles.
  bool cellSelected(int code) { return cell(code).get_style_context()->has_class("selected"); }
  Gtk::Entry& search() { return *findAs<Gtk::Entry>(window.window(), "icon-picker-search"); }
  // Typing goes on at the caret, so two calls in a row build one query: "VISA" and then "x" search
  // for "VISAx".
  void type(const std::string& text) {
    if (!search().is_focus()) search().grab_focus();  // a new focus would select the text
    widgettest::typeText(window.window(), text);
    widgettest::waitForLayout(window.window());
  }
};

// The title, the placeholder and the icon names are compared in Spanish, so the locale is set
// before a scene is built.
class IconPickerTest : public ::testing::Test {
 protected:
  void SetUp() override { setDefaultLocaleName("es"); }
  void TearDown() override { clearDefaultLocaleName(); }
};

TEST_F(IconPickerTest, TypingFiltersTheGridAndANoMatchShowsNoResultsUntilCleared) {
  IconPickerScene scene(0xF2AC);
  EXPECT_EQ(findAs<Gtk::Label>(scene.window.window(), "icon-picker-title")->get_text(), "Icono");
  EXPECT_EQ(scene.search().get_placeholder_text(), "Buscar icono...");
  // The count without a query; clearing the search has to bring back the same number.
  EXPECT_EQ(scene.picker.visibleCellCount(), 486);
  Gtk::Widget* clear = findByName(scene.window.window(), "icon-picker-clear");
  EXPECT_FALSE(clear->get_visible());

  // Upper case on purpose: the filter ignores case, while query() gives the text back as it was
  // typed.
  scene.type("VISA");
  EXPECT_EQ(scene.picker.query(), "VISA");
  EXPECT_EQ(scene.picker.visibleCellCount(), 1);
  EXPECT_TRUE(scene.cellShown(-2));
  EXPECT_FALSE(scene.cellShown(-3));
  EXPECT_FALSE(scene.cellShown(0xF2AC));
  EXPECT_TRUE(isShown(*clear));

  // The query is now "VISAx", which matches nothing, so the message takes the grid's place.
  scene.type("x");
  Gtk::Widget* noResults = findByName(scene.window.window(), "icon-picker-no-results");
  EXPECT_TRUE(isShown(*noResults));
  EXPECT_EQ(static_cast<Gtk::Label*>(noResults)->get_text(), "Sin resultados");
  EXPECT_FALSE(isShown(*findByName(scene.window.window(), "icon-picker-grid")));

  clickCentre(*clear);
  widgettest::waitForLayout(scene.window.window());
  EXPECT_EQ(scene.search().get_text(), "");
  EXPECT_FALSE(clear->get_visible());
  EXPECT_FALSE(isShown(*noResults));
  // The earlier clear pointer is still used here, so the picker has to keep the button and only
  // hide it.
  EXPECT_EQ(scene.picker.visibleCellCount(), 486);
  // Brands first, in table order, then the glyphs.
  auto* grid = findAs<Gtk::FlowBox>(scene.window.window(), "icon-picker-grid");
  EXPECT_EQ(grid->get_child_at_index(0)->get_child()->get_name(), iconCellName(-1));
  // Indexes 0 to 19 hold the 20 brands, although the last code is -24, so the brand codes have
  // gaps and an index cannot be worked out from a code. Of the 486 cells, 466 are left for glyphs.
  EXPECT_EQ(grid->get_child_at_index(19)->get_child()->get_name(), iconCellName(-24));
  EXPECT_EQ(grid->get_child_at_index(20)->get_child()->get_name(), iconCellName(0xF2AC));
  EXPECT_TRUE(scene.cellShown(0xF2AC));

  scene.type("tarjeta");
  // "visa" and "mastercard" do not contain this word, so brands are matched by more than the name
  // in their tooltip.
  for (int brand : {-2, -3, -9, -10, -11, -12}) EXPECT_TRUE(scene.cellShown(brand)) << brand;
  EXPECT_FALSE(scene.cellShown(-1));
  // Six brands and one glyph make 7.
  EXPECT_EQ(scene.picker.visibleCellCount(), 7);  // and the glyph "tarjeta_credito"
}

TEST_F(IconPickerTest, TappingACellReportsItsCodeAndTheCodePassedBackIsTheOneSelected) {
  // F248 is both "parrilla" and "cobertizo": the one cell kept is selected.
  IconPickerScene scene(0xF248);
  EXPECT_TRUE(scene.cellSelected(0xF248));
  // The tooltip of a code with two names is the first of them.
  EXPECT_EQ(scene.cell(0xF248).get_tooltip_text(), "parrilla");

  clickCentre(scene.cell(0xF316));
  clickCentre(scene.cell(-3));
  // One entry for each click, in click order. The code passed back through setIconCode adds none,
  // so setting a code is not reported as a choice.
  EXPECT_EQ(scene.reported, (std::vector<int>{0xF316, -3}));
  EXPECT_TRUE(scene.cellSelected(-3));
  EXPECT_FALSE(scene.cellSelected(0xF316));
  // The starting cell has to lose its mark as well, which shows that the selection moves and does
  // not pile up.
  EXPECT_FALSE(scene.cellSelected(0xF248));
  EXPECT_EQ(scene.cell(-3).get_tooltip_text(), "mastercard");
  ASSERT_NE(dynamic_cast<BrandPicture*>(static_cast<Gtk::Button&>(scene.cell(-3)).get_child()), nullptr);

  // The selected glyph takes the picker's colour; the others the theme's.
  clickCentre(scene.cell(0xF049));
  // The colour is read from the glyph inside the button, since that is the widget that draws it.
  auto glyphColour = [&](int code) {
    return static_cast<Gtk::Button&>(scene.cell(code)).get_child()->get_style_context()->get_color();
  };
  EXPECT_EQ(glyphColour(0xF049), Gdk::RGBA("#388e3c"));
  EXPECT_NE(glyphColour(0xF316), Gdk::RGBA("#388e3c"));
}

TEST_F(IconPickerTest, TarvexIconDrawsAGlyphABrandPictureOrTheHelpIcon) {
  // This test builds no scene, whose constructor would have installed the theme, so it does that
  // itself.
  installAppTheme(ThemeBrightness::light);
  TestWindow window(200, 100);
  Gtk::Box row;
  TarvexIcon visa(-2, 32);
  // No brand has the code -14, so the icon falls back to the help glyph, which still takes the
  // colour given here.
  TarvexIcon unknown(-14, 32, 0xFFD32F2F);
  TarvexIcon restaurant(0xF316, 32, 0xFF1976D2);
  for (TarvexIcon* icon : {&visa, &unknown, &restaurant}) row.pack_start(*icon, Gtk::PACK_SHRINK);
  window.show(row);

  ASSERT_NE(visa.brandPicture(), nullptr);
  // A brand and a glyph exclude each other: the accessor of the one that is not drawn gives null.
  EXPECT_EQ(visa.glyph(), nullptr);
  EXPECT_EQ(visa.brandPicture()->assetPath(), "assets/icons/payment_brands/visa.svg");
  // The path alone would also match for a file that failed to load, so the loaded picture is
  // checked as well.
  EXPECT_TRUE(visa.brandPicture()->hasPicture());
  EXPECT_EQ(visa.brandPicture()->get_allocated_width(), 32);

  ASSERT_NE(unknown.glyph(), nullptr);
  EXPECT_EQ(unknown.glyph()->codePoint(), IconCodes::helpOutline);
  EXPECT_EQ(unknown.glyph()->get_style_context()->get_color(), Gdk::RGBA("#d32f2f"));
  ASSERT_NE(restaurant.glyph(), nullptr);
  EXPECT_EQ(restaurant.glyph()->codePoint(), 0xF316);
  EXPECT_EQ(restaurant.glyph()->sizePx(), 32);
  EXPECT_EQ(restaurant.glyph()->get_style_context()->get_color(), Gdk::RGBA("#1976d2"));

  // A stored code changed in place: the brand gives way to a glyph and back.
  visa.setIconCode(0xF188);
  widgettest::pump();
  // The child is asked for again after each change of code, because a pointer taken earlier may
  // belong to the child that was replaced.
  ASSERT_NE(visa.glyph(), nullptr);
  EXPECT_EQ(visa.brandPicture(), nullptr);
  EXPECT_TRUE(isShown(*visa.glyph()));
  visa.setIconCode(-24);
  widgettest::pump();
  ASSERT_NE(visa.brandPicture(), nullptr);
  EXPECT_EQ(visa.brandPicture()->assetPath(), "assets/icons/payment_brands/binance.svg");
  EXPECT_EQ(visa.glyph(), nullptr);
}

TEST_F(IconPickerTest, Screenshot) {
  IconPickerScene scene(-2);
  clickCentre(scene.cell(0xF316));
  widgettest::waitForLayout(scene.window.window());
  widgettest::saveScreenshot(scene.window.window(), "icon_picker.png");
  EXPECT_TRUE(scene.cellSelected(0xF316)) << "the clicked glyph is marked";
  EXPECT_FALSE(scene.cellSelected(-2));
  EXPECT_EQ(scene.reported, std::vector<int>{0xF316});
  // Taken from the scene without a query, as the upper bound for the filtered count below.
  const int everything = scene.picker.visibleCellCount();
  // The second scene's constructor installs the dark theme for the whole application, so the light
  // one is put back at the end of the test. The checks in between are EXPECTs, which do not return
  // early and skip that.
  IconPickerScene dark(0xF188, ThemeBrightness::dark);
  dark.type("pa");
  widgettest::saveScreenshot(dark.window.window(), "icon_picker_dark.png");
  EXPECT_GT(dark.picker.visibleCellCount(), 0);
  EXPECT_LT(dark.picker.visibleCellCount(), everything) << "the search keeps only the matching icons";
  installAppTheme(ThemeBrightness::light);
}

}  // namespace
}  // namespace tarvex
