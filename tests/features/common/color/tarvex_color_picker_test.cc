// SPDX-License-Identifier: MIT
#include "features/common/color/tarvex_color_picker.h"

#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include "core/l10n/app_localizations.h"
#include "features/common/color/colour_swatches.h"
#include "features/common/theme/component_css.h"
#include "features/support/frame_wait.h"
#include "features/support/pointer_drag.h"
#include "features/support/widget_harness.h"

namespace tarvex {
namespace {

using widgettest::clickCentre;
using widgettest::DragPoint;
using widgettest::dragAcross;
using widgettest::findAs;
using widgettest::findByName;
using widgettest::TestWindow;

// A picker as an edit dialog holds it: each reported value is passed back.
struct ColourPickerScene {
  TestWindow window{720, 620};
  Gtk::Box page{Gtk::ORIENTATION_VERTICAL};
  // Values in the order the picker reported them; empty means it has not called back yet.
  std::vector<Argb> reported;
  TarvexColorPicker picker;

  explicit ColourPickerScene(Argb start)
      : picker(start, [this](Argb colour) { reported.push_back(colour); }) {
    installAppTheme(ThemeBrightness::light);
    page.set_border_width(16);
    page.pack_start(picker, Gtk::PACK_SHRINK);
    window.show(page);
  }

  // Positions count from 1, as in the widgets' names. The result is dereferenced unchecked, so the
  // swatch must exist.
  ColourSwatch& swatch(int position) {
    return *findAs<ColourSwatch>(window.window(), "colour-swatch-" + std::to_string(position));
  }
  // Asks all eight swatches, so comparing with a one-element list also proves that no second
  // swatch is selected.
  std::vector<int> selectedPositions() {
    std::vector<int> selected;
    for (int position = 1; position <= 8; ++position)
      if (swatch(position).selected()) selected.push_back(position);
    return selected;
  }
  // Searches from the window down and gives null when nothing has that name, which press() takes
  // as the sign that the dialog has closed.
  Gtk::Widget* inDialog(const std::string& name) { return findByName(window.window(), name); }
  // Returns void because a fatal assertion such as ASSERT_NE can only be used in a void function.
  void openCustom() {
    clickCentre(*findByName(window.window(), "colour-custom"));
    widgettest::waitForLayout(window.window());
    ASSERT_NE(inDialog("colour-sv-square"), nullptr);
  }
  std::string hexText() { return findAs<Gtk::Label>(window.window(), "colour-preview-hex")->get_text(); }
  // Waits for the dialog's square to disappear, then handles the events still pending, so the
  // checks that follow see the settled state.
  void press(const std::string& action) {
    clickCentre(*inDialog(action));
    widgettest::runUntil([&] { return inDialog("colour-sv-square") == nullptr; });
    widgettest::pump();
  }
};

// The expected texts are Spanish, so the default locale is set before each test and cleared after
// it, to keep it from reaching other tests.
class ColourPickerTest : public ::testing::Test {
 protected:
  void SetUp() override { setDefaultLocaleName("es"); }
  void TearDown() override { clearDefaultLocaleName(); }
};

TEST_F(ColourPickerTest, TheEqualSwatchIsSelectedAndATapReportsItsValue) {
  ColourPickerScene scene(0xFF388E3C);
  EXPECT_EQ(findAs<Gtk::Label>(scene.window.window(), "colour-picker-title")->get_text(), "Color");
  EXPECT_EQ(scene.selectedPositions(), std::vector<int>{2});
  EXPECT_EQ(findByName(scene.window.window(), "colour-custom")->get_tooltip_text(), "Color personalizado");

  // Listed in swatch order: position 1 is index 0.
  const std::vector<Argb> presets{0xFF1976D2, 0xFF388E3C, 0xFFF9A825, 0xFFEF6C00,
                                  0xFFD32F2F, 0xFF7B1FA2, 0xFF757575, 0xFF00897B};
  for (int position = 1; position <= 8; ++position) {
    clickCentre(scene.swatch(position));
    EXPECT_EQ(scene.reported.back(), presets[position - 1]) << position;
    // The click alone moves the selection; the test does not call setColorValue() here.
    EXPECT_EQ(scene.selectedPositions(), std::vector<int>{position});
  }
  scene.picker.setColorValue(0xFF123456);  // none of the eight
  EXPECT_TRUE(scene.selectedPositions().empty());
}

// Cancelling leaves both the report list and the picker's value alone. Selecting reports the
// colour even if it was not edited.
TEST_F(ColourPickerTest, TheCustomDialogStartsFromTheColourAndReportsOnlyWhenSelected) {
  ColourPickerScene scene(0xFFD32F2F);
  scene.openCustom();
  // The alpha comes first in the text: FF, then D32F2F.
  EXPECT_EQ(scene.hexText(), "#FFD32F2F");
  scene.press("colour-dialog-cancel");
  EXPECT_TRUE(scene.reported.empty());
  EXPECT_EQ(scene.picker.colorValue(), 0xFFD32F2Fu);

  scene.openCustom();
  scene.press("colour-dialog-select");
  EXPECT_EQ(scene.reported, std::vector<Argb>{0xFFD32F2F});
}

TEST_F(ColourPickerTest, DraggingTheSquareAndTheHueBarEditsTheColourAndKeepsItsAlpha) {
  ColourPickerScene scene(0x80D32F2F);
  scene.openCustom();
  Gtk::Widget& square = *scene.inDialog("colour-sv-square");
  Gtk::Widget& hue = *scene.inDialog("colour-hue-bar");
  const double width = square.get_allocated_width();
  // The drags below rely on this height: 80 and 120 lie inside the square, 400 well below it.
  ASSERT_EQ(square.get_allocated_height(), 160);

  // A tap without movement changes nothing.
  dragAcross(square, {{width / 2, 20}});
  EXPECT_EQ(scene.hexText(), "#80D32F2F");
  // Past the bottom edge: value 0, black whatever the hue.
  dragAcross(square, {{width / 2, 80}, {width / 2, 120}, {width * 0.8, 400}});
  EXPECT_EQ(scene.hexText(), "#80000000");
  // The top-left corner: saturation 0, value 1.
  dragAcross(square, {{10, 10}, {-30, -30}});
  EXPECT_EQ(scene.hexText(), "#80FFFFFF");
  // The top-right corner: the pure hue.
  dragAcross(square, {{10, 10}, {width + 50, -5}});
  // The start colour has equal green and blue, which is hue 0, red. That hue has survived black
  // and white, neither of which has one, so the dialog must keep it apart from the colour value.
  EXPECT_EQ(scene.hexText(), "#80FF0000");
  // The hue thumb to the middle (cyan), then past the right end (360: red again).
  dragAcross(hue, {{5, 12}, {hue.get_allocated_width() / 2.0, 12}});
  // The pointer rests on a whole pixel: the middle one is within a pixel of
  // the half turn.
  EXPECT_TRUE(scene.hexText().starts_with("#8000FF") && scene.hexText() >= "#8000FFF0") << scene.hexText();
  dragAcross(hue, {{5, 12}, {hue.get_allocated_width() + 80.0, 12}});
  EXPECT_EQ(scene.hexText(), "#80FF0000");

  scene.press("colour-dialog-select");
  EXPECT_EQ(scene.reported, std::vector<Argb>{0x80FF0000});
}

TEST_F(ColourPickerTest, Screenshot) {
  ColourPickerScene scene(0xFFF9A825);
  scene.openCustom();
  Gtk::Widget& square = *scene.inDialog("colour-sv-square");
  // Ends at a saturation of about 0.7 and a value of about 1 − 50/160 = 0.69, clearly darker than
  // the start colour.
  dragAcross(square, {{10, 10}, {square.get_allocated_width() * 0.7, 50}});
  widgettest::waitForLayout(scene.window.window());
  const widgettest::WindowPicture picture = widgettest::saveScreenshot(scene.window.window(), "colour_picker.png");
  EXPECT_NE(scene.hexText(), "#FFF9A825") << "the drag chose another colour";
  // The preview shows the chosen colour (opaque, so it reads back as it is).
  Gtk::Widget& preview = *scene.inDialog("colour-preview");
  const Argb shown = picture.inside(preview, preview.get_allocated_width() / 2, preview.get_allocated_height() / 2);
  // Drops the "#" and reads the rest as base 16. With the alpha in front, the number has the same
  // layout as an Argb.
  EXPECT_EQ(shown, static_cast<Argb>(std::stoul(scene.hexText().substr(1), nullptr, 16))) << scene.hexText();
  scene.press("colour-dialog-cancel");
}

}  // namespace
}  // namespace tarvex
