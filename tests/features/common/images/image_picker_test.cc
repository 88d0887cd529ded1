// SPDX-License-Identifier: MIT
// The pictures field in a real window: picking through a scripted file
// chooser, dropping through the engine's file-drop plug-in, removing and
// reordering by dragging, as a user would.
#include "features/common/images/image_picker.h"

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <filesystem>

#include "core/l10n/app_localizations.h"
#include "core/platform/file_chooser.h"
#include "core/platform/file_drops.h"
#include "core/providers/provider_container.h"
#include "features/common/platform/native_file_chooser.h"
#include "features/common/snackbar/snackbar_card.h"
#include "features/common/theme/component_css.h"
#include "features/support/frame_wait.h"
#include "features/support/pointer_drag.h"
#include "features/support/snackbar_test_clock.h"
#include "features/support/widget_harness.h"
#include "support/fake_plugin_host.h"
#include "support/temporary_folder.h"
#include "support/test_pictures.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;
using widgettest::clickCentre;
using widgettest::findAs;
using widgettest::findByName;
using widgettest::isShown;
using widgettest::runUntil;
using widgettest::TestWindow;

// Answers with tasks that are already complete, so no native dialog opens and the test decides
// what was chosen.
class PictureChooser final : public FileChooser {
 public:
  // Stays in place after a pick, as openFiles returns a copy, so a test sets it again before the
  // next click. An empty list stands for a cancelled dialog.
  std::vector<fs::path> next;
  // Shows that the chooser was really asked, which matters most where the pick itself changes
  // nothing.
  std::vector<OpenFileRequest> requests;
  Task<std::optional<fs::path>> openFile(OpenFileRequest) override { return readyTask(std::optional<fs::path>()); }
  Task<std::vector<fs::path>> openFiles(OpenFileRequest request) override {
    requests.push_back(std::move(request));
    return readyTask(next);
  }
  Task<std::optional<fs::path>> saveFile(SaveFileRequest) override { return readyTask(std::optional<fs::path>()); }
};

std::vector<std::string> pickerNames(const std::vector<PlatformImage>& images) {
  std::vector<std::string> names;
  for (const PlatformImage& image : images) names.push_back(image.name);
  return names;
}

// Gives an empty list while no snackbar stack is shown, so callers can poll it from the start.
std::vector<std::string> snackbarTexts() {
  std::vector<std::string> texts;
  if (SnackbarStackView* view = SnackbarStackView::sharedIfShown())
    for (SnackbarCard* card : view->cards()) texts.push_back(findAs<Gtk::Label>(*card, "snackbar-message")->get_text());
  return texts;
}

using Names = std::vector<std::string>;

class ImagePickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setDefaultLocaleName("es");
    installAppTheme(ThemeBrightness::light);
    // The drop source is set for the whole process and refers to this fixture's engine, so
    // TearDown takes it out before the engine is destroyed.
    setFileDrops(pluginFileDrops(engine.host()));
  }
  void TearDown() override {
    setFileDrops(nullptr);
    clearDefaultLocaleName();
  }

  /// A picture file of its own colour gradient and size.
  fs::path pictureFile(const std::string& name, int width, int height, const char* type = "png") {
    return testing::writeTestFile(folder.path() / name, testing::testPictureBytes({.width = width, .height = height}, type));
  }
  PlatformImage picture(const std::string& name, int width, int height) {
    return PlatformImage::fromPlatformFile(pictureFile(name, width, height));
  }
  // With an empty list the control is left at null, and tests rely on that to tell "never touched"
  // from "emptied". The value is set before the picker is built, so the picker starts with the
  // pictures in place.
  void showPicker(std::vector<PlatformImage> images) {
    if (!images.empty()) control->setValue(std::move(images));
    picker = std::make_unique<ImagePicker>(*container, control);
    window.show(*picker);
  }
  // Null and an empty list both give no names; tests that care about the difference look at the
  // control itself.
  Names shownNames() { return pickerNames(control->value().value_or(std::vector<PlatformImage>{})); }
  // The index is the position in the list and not a fixed identity: after a removal or a move the
  // same index means another picture. The tile must exist, since the result is dereferenced.
  Gtk::Widget& tile(int index) { return *findByName(*picker, "image-tile-" + std::to_string(index)); }
  std::string bandOf(int index) { return findAs<Gtk::Label>(tile(index), "image-tile-band-text")->get_text(); }
  // Counts upwards from tile 0 and stops at the first index without a tile, so it relies on the
  // tiles being numbered without gaps.
  int tileCount() {
    int count = 0;
    while (findByName(*picker, "image-tile-" + std::to_string(count)) != nullptr) ++count;
    return count;
  }
  // Aims at the centre of the widget in window coordinates: at x 20 with a width of 100 the event
  // says 70. The paths are given as the text of a JSON array and left out of the event when empty.
  void sendDrop(const char* event, Gtk::Widget& at, const std::string& paths = "") {
    const Gdk::Rectangle where = widgettest::allocationInWindow(at);
    const std::string x = std::to_string(where.get_x() + where.get_width() / 2);
    const std::string y = std::to_string(where.get_y() + where.get_height() / 2);
    engine.send("file_drop", event,
                "{\"x\": " + x + ", \"y\": " + y + (paths.empty() ? "" : ", \"paths\": " + paths) + "}");
  }

  testing::TemporaryFolder folder;
  testing::FakePluginHost engine;
  widgettest::SnackbarTestClock snackbarClock;
  // Declared before the container, whose override takes it. The test keeps the concrete type to
  // script it, while the picker sees only the FileChooser.
  std::shared_ptr<PictureChooser> chooser = std::make_shared<PictureChooser>();
  std::unique_ptr<ProviderContainer> container = std::make_unique<ProviderContainer>(
      std::vector<Override>{fileChooserProvider.overrideWithValue(std::shared_ptr<FileChooser>(chooser))});
  std::shared_ptr<PicturesControl> control = std::make_shared<PicturesControl>();
  TestWindow window{900, 560};
  // Not a managed widget but owned here, and declared last, so it is destroyed before the window,
  // the control and the container it works with.
  std::unique_ptr<ImagePicker> picker;
};

TEST_F(ImagePickerTest, PickedPicturesGoBehindTheOnesThereAndCancellingChangesNothing) {
  showPicker({picture("plato.png", 160, 120), picture("postre.png", 120, 160), picture("bebida.png", 200, 200)});
  EXPECT_EQ(tileCount(), 3);
  // The first tile carries the word for the main picture and the others their position from 1, so
  // index 1 shows "2" and index 4 shows "5".
  EXPECT_EQ(bandOf(0), "Principal");
  EXPECT_EQ(bandOf(1), "2");
  EXPECT_EQ(findAs<Gtk::Label>(*picker, "image-picker-count")->get_text(), "3 imágenes · Arrastra para reordenar");
  EXPECT_FALSE(isShown(*findByName(*picker, "image-picker-empty")));
  widgettest::waitForLayout(window.window());
  widgettest::saveScreenshot(window.window(), "image_strip.png");

  // One picture small enough to keep and one of 2400 by 1200 that is not. The second comes back as
  // "local.jpg", so scaling down also changes the format and the name.
  chooser->next = {pictureFile("menu.jpg", 300, 200, "jpeg"), pictureFile("local.png", 2400, 1200)};
  clickCentre(*findByName(*picker, "image-picker-add-more"));
  ASSERT_TRUE(runUntil([&] { return tileCount() == 5; }));
  EXPECT_EQ(shownNames(), (Names{"plato.png", "postre.png", "bebida.png", "menu.jpg", "local.jpg"}))
      << "the large picture is kept scaled down";
  EXPECT_EQ(bandOf(0), "Principal") << "the main picture stays";
  EXPECT_EQ(bandOf(4), "5");
  EXPECT_EQ(findAs<Gtk::Label>(*picker, "image-picker-count")->get_text(), "5 imágenes · Arrastra para reordenar");
  // One request for two files: the picker lets the user choose several at once.
  ASSERT_EQ(chooser->requests.size(), 1u);
  EXPECT_EQ(chooser->requests[0].title, "Seleccione las imágenes");
  ASSERT_EQ(chooser->requests[0].filters.size(), 1u);
  // The patterns are compared in order, so the filter has to list them sorted.
  EXPECT_EQ(chooser->requests[0].filters[0].patterns, (Names{"*.bmp", "*.gif", "*.jpeg", "*.jpg", "*.png", "*.webp"}));

  chooser->next = {};
  clickCentre(*findByName(*picker, "image-picker-add"));
  widgettest::pump();
  // The second request proves that the button opened the chooser, so the unchanged list below is
  // the result of the cancelled pick and not of a missed click.
  EXPECT_EQ(chooser->requests.size(), 2u);
  EXPECT_EQ(control->value()->size(), 5u);
  EXPECT_TRUE(snackbarTexts().empty());
}

TEST_F(ImagePickerTest, AFileThatIsNoPictureOrCannotBeReadIsSaidAndTheListStaysAsItWas) {
  showPicker({});
  EXPECT_TRUE(isShown(*findByName(*picker, "image-picker-empty")));
  const std::string text = "precios";
  const fs::path notes = testing::writeTestFile(folder.path() / "notas.png", Bytes(text.begin(), text.end()));
  // The good picture comes first, so the check below shows that it is held back until the whole
  // pick has been read.
  chooser->next = {pictureFile("plato.png", 40, 40), notes};
  clickCentre(*findByName(*picker, "image-picker-empty"));
  ASSERT_TRUE(runUntil([&] { return !snackbarTexts().empty(); }));
  EXPECT_EQ(snackbarTexts(), (Names{"El archivo notas.png no es una imagen"}));
  // The control is still null, not an empty list, so a failed pick does not touch the form at all.
  EXPECT_FALSE(control->value().has_value()) << "nothing of the pick is added";

  // This path was never written, so reading fails before the content can be judged, and the user
  // gets the other message.
  chooser->next = {folder.path() / "borrada.png"};
  clickCentre(*findByName(*picker, "image-picker-empty"));
  // The first message is still on screen, so the new one is the second in the list.
  ASSERT_TRUE(runUntil([&] { return snackbarTexts().size() == 2; }));
  EXPECT_EQ(snackbarTexts()[1], "No se pudo cargar la imagen");
  EXPECT_FALSE(control->value().has_value());
  EXPECT_TRUE(isShown(*findByName(*picker, "image-picker-empty")));
}

TEST_F(ImagePickerTest, FilesDroppedOnThePickerAddThePicturesInDropOrderAndIgnoreTheRest) {
  showPicker({});
  Gtk::Widget& field = *picker;
  sendDrop("entered", field);
  // The drag state and the CSS class go together, so the field is highlighted while files hover
  // over it.
  EXPECT_TRUE(picker->isDraggingOver());
  EXPECT_TRUE(picker->get_style_context()->has_class("drag-over"));
  sendDrop("exited", field);
  EXPECT_FALSE(picker->isDraggingOver());

  const std::string text = "notas";
  // The extension is in upper case: a drop is sorted by extension without regard to case, and the
  // name is kept as it is.
  const fs::path upper = pictureFile("PLATO.PNG", 60, 40);
  const fs::path jpeg = pictureFile("postre.jpeg", 40, 60, "jpeg");
  const fs::path notes = testing::writeTestFile(folder.path() / "notas.txt", Bytes(text.begin(), text.end()));
  const std::string paths = "[\"" + upper.string() + "\", \"" + jpeg.string() + "\", \"" + notes.string() + "\"]";

  // Dropped beside the picker: not the picker's.
  engine.send("file_drop", "dropped", "{\"x\": 2, \"y\": 2000, \"paths\": " + paths + "}");
  // The loop runs before the check, so a drop wrongly taken would have had time to show. The point
  // at y 2000 lies far below the window's height of 560.
  widgettest::pump();
  EXPECT_FALSE(control->value().has_value());

  sendDrop("entered", field);
  sendDrop("updated", field);
  EXPECT_TRUE(picker->isDraggingOver());
  // The exit comes before the drop, so the picker cannot rely on its drag state to accept files;
  // it has to go by the position of the drop.
  sendDrop("exited", field);
  sendDrop("dropped", field, paths);
  EXPECT_FALSE(picker->isDraggingOver());
  ASSERT_TRUE(runUntil([&] { return tileCount() == 2; }));
  // The text file was last in the drop, and the two pictures keep their order.
  EXPECT_EQ(shownNames(), (Names{"PLATO.PNG", "postre.jpeg"}));
  EXPECT_TRUE(snackbarTexts().empty()) << "the text file is left out without a word";

  // A text file named like a picture is refused by name, and nothing of that drop is kept.
  const std::string prices = "precios";
  const fs::path disguised = testing::writeTestFile(folder.path() / "precios.png", Bytes(prices.begin(), prices.end()));
  const fs::path drink = pictureFile("bebida.png", 30, 30);
  sendDrop("dropped", field, "[\"" + drink.string() + "\", \"" + disguised.string() + "\"]");
  // The message is the sign that this drop has been dealt with; the unchanged names would prove
  // nothing before it.
  ASSERT_TRUE(runUntil([&] { return !snackbarTexts().empty(); }));
  EXPECT_EQ(snackbarTexts(), (Names{"El archivo precios.png no es una imagen"}));
  // bebida.png was a good picture and came first, but it is dropped together with the disguised
  // file.
  EXPECT_EQ(shownNames(), (Names{"PLATO.PNG", "postre.jpeg"}));
  EXPECT_EQ(tileCount(), 2);
}

TEST_F(ImagePickerTest, RemovingMovesThePicturesUpAndTheLastOneLeavesTheDropArea) {
  showPicker({picture("a.png", 50, 50), picture("b.png", 60, 50), picture("c.png", 70, 50)});
  clickCentre(*findByName(tile(0), "image-tile-remove"));
  // The tiles are numbered anew after each removal, so tile(1) further down is c.png, which
  // started as tile 2.
  ASSERT_TRUE(runUntil([&] { return tileCount() == 2; }));
  EXPECT_EQ(shownNames(), (Names{"b.png", "c.png"}));
  EXPECT_EQ(bandOf(0), "Principal") << "the former second picture is the main one";
  EXPECT_EQ(bandOf(1), "2");
  EXPECT_EQ(findAs<Gtk::Label>(*picker, "image-picker-count")->get_text(), "2 imágenes · Arrastra para reordenar");
  clickCentre(*findByName(tile(1), "image-tile-remove"));
  ASSERT_TRUE(runUntil([&] { return tileCount() == 1; }));
  // A single picture needs the singular text, so the count cannot be put into one fixed sentence.
  EXPECT_EQ(findAs<Gtk::Label>(*picker, "image-picker-count")->get_text(), "1 imagen · Arrastra para reordenar");
  clickCentre(*findByName(tile(0), "image-tile-remove"));
  ASSERT_TRUE(runUntil([&] { return tileCount() == 0; }));
  // After the last removal the control holds an empty list and not null, unlike a field that was
  // never touched.
  EXPECT_TRUE(control->value()->empty());
  // Waited for, since the drop area need not be on screen at the moment the last tile goes.
  EXPECT_TRUE(runUntil([&] { return isShown(*findByName(*picker, "image-picker-empty")); }));
  EXPECT_FALSE(isShown(*findByName(*picker, "image-picker-strip")));
}

TEST_F(ImagePickerTest, DraggingTheThirdTileToTheFirstMakesItTheMainPicture) {
  showPicker({picture("a.png", 50, 50), picture("b.png", 60, 50), picture("c.png", 70, 50)});
  widgettest::waitForLayout(window.window());
  // Presses on the third tile and holds it; nothing is reordered until the release.
  widgettest::PointerDrag drag(tile(2));
  drag.moveTo(tile(0));
  EXPECT_TRUE(runUntil([&] { return tile(2).get_style_context()->has_class("dragging"); })) << "drawn raised while it moves";
  EXPECT_TRUE(tile(0).get_style_context()->has_class("drop-target"));
  drag.release();
  // The picture is taken out and put in at the target, and the others move back by one: a, b, c
  // becomes c, a, b. Swapping the two would give c, b, a.
  ASSERT_TRUE(runUntil([&] { return shownNames() == Names{"c.png", "a.png", "b.png"}; }));
  EXPECT_EQ(tile(0).get_tooltip_text(), "c.png");
  EXPECT_EQ(bandOf(0), "Principal");
  // The mark must not stay with the tile that now stands in the first place.
  EXPECT_FALSE(tile(0).get_style_context()->has_class("dragging"));

  // A press that never moves far enough is no drag.
  widgettest::PointerDrag still(tile(1));
  // Released where it was pressed, so the order has to stay as the drag above left it.
  still.release();
  EXPECT_EQ(shownNames(), (Names{"c.png", "a.png", "b.png"}));
}

TEST_F(ImagePickerTest, TheFieldFollowsAListOthersWriteIntoTheControl) {
  showPicker({});
  control->setValue(std::vector<PlatformImage>{picture("a.png", 50, 50), picture("b.png", 50, 50)});
  // Checked without running the loop: the picker rebuilds its tiles while the control's value is
  // being set.
  EXPECT_EQ(tileCount(), 2);
  EXPECT_FALSE(isShown(*findByName(*picker, "image-picker-empty")));
  // Null has to empty the field just as removing the last picture does, and bring back the drop
  // area.
  control->setValue(std::nullopt);
  EXPECT_EQ(tileCount(), 0);
  EXPECT_TRUE(runUntil([&] { return isShown(*findByName(*picker, "image-picker-empty")); }));
}

}  // namespace
}  // namespace tarvex
