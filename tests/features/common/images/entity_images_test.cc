// SPDX-License-Identifier: MIT
// The stored pictures of a product over a real database file: its main
// picture, the gallery and the edit dialog's prefill.
#include "features/common/images/entity_images.h"

#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include "core/providers/provider_container.h"
#include "data/daos/products_dao.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "features/common/images/image_picker.h"
#include "features/common/theme/component_css.h"
#include "features/support/frame_wait.h"
#include "features/support/widget_harness.h"
#include "presentation/forms/dirty_tracker.h"
#include "repositories/images/entity_images_providers.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"
#include "support/test_pictures.h"
#include "support/steady_database.h"

namespace tarvex {
namespace {

using widgettest::countVisibleByName;
using widgettest::findByName;
using widgettest::runUntil;
using widgettest::TestWindow;

// Passed as a function and not as a widget, because a GTK widget can have just one parent and
// several images need a placeholder of their own. The label is managed, so the image that takes it
// owns it.
Gtk::Widget* noPicture() { return Gtk::make_managed<Gtk::Label>("–"); }

class EntityImagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installAppTheme(ThemeBrightness::light);
    // Two pictures that decode and three bytes that do not, so one product covers both kinds of
    // tile.
    addProduct("con-fotos", std::vector<Bytes>{main, testing::testPictureBytes({.width = 30, .height = 90}), Bytes{1, 2, 3}});
    addProduct("rota", std::vector<Bytes>{Bytes{'x', 'y'}});
    // Without a list the images field is left unset, which is another case than a list with
    // nothing in it.
    addProduct("sin-fotos", std::nullopt);
  }
  void TearDown() override {
    // The container goes first because its providers use the database. Closing is asynchronous, so
    // the loop runs until it is done, before the folder with the file is deleted.
    container.reset();
    testing::runUntilComplete(database->close());
  }
  void addProduct(const std::string& id, std::optional<std::vector<Bytes>> images) {
    ProductsCompanion product{.id = id, .name = id};
    if (images) product.images = std::optional<ImageList>(ImageList(*images));
    testing::runUntilComplete(database->productsDao().createProduct(product));
  }

  // The database file lies in this folder, so the folder is declared before the database and
  // outlives it.
  testing::TemporaryFolder folder;
  std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(
      testing::steadyDatabaseOptions((folder.path() / "pictures.sqlite").string()));
  std::unique_ptr<ProviderContainer> container =
      std::make_unique<ProviderContainer>(std::vector<Override>{databaseProvider.overrideWithValue(database)});
  // Kept as a member so that the prefill test can compare the stored bytes with it. It is set
  // before SetUp runs, which writes it into the first product.
  Bytes main = testing::testPictureBytes({.width = 80, .height = 60});
  TestWindow window{700, 500};
};

TEST_F(EntityImagesTest, TheMainPictureShowsAndAnythingElseShowsThePlaceholder) {
  Gtk::Box column(Gtk::ORIENTATION_VERTICAL, 8);
  auto* shown = Gtk::make_managed<EntityImage>(*container, EntityType::product, "con-fotos", noPicture);
  auto* broken = Gtk::make_managed<EntityImage>(*container, EntityType::product, "rota", noPicture);
  auto* none = Gtk::make_managed<EntityImage>(*container, EntityType::product, "sin-fotos", noPicture,
                                              EntityImageOptions{.index = 0, .width = 40, .height = 40, .cornerRadius = 8});
  // The id exists, but as a product. The entity type is part of the lookup, so the product's
  // picture must not turn up here.
  auto* gone = Gtk::make_managed<EntityImage>(*container, EntityType::ingredient, "con-fotos", noPicture);
  for (Gtk::Widget* image : {static_cast<Gtk::Widget*>(shown), static_cast<Gtk::Widget*>(broken),
                             static_cast<Gtk::Widget*>(none), static_cast<Gtk::Widget*>(gone)})
    column.pack_start(*image, Gtk::PACK_SHRINK);
  window.show(column);
  // The three checks for no picture would also hold before anything has loaded, so the good
  // picture is waited for first.
  ASSERT_TRUE(runUntil([&] { return shown->showsPicture(); }));
  widgettest::pump();
  EXPECT_FALSE(broken->showsPicture()) << "bytes that do not decode";
  EXPECT_FALSE(none->showsPicture());
  EXPECT_FALSE(gone->showsPicture()) << "no ingredient of that id";
  // One each for the broken, the missing and the unknown entity.
  EXPECT_EQ(countVisibleByName(column, "entity-image-placeholder"), 3);
}

TEST_F(EntityImagesTest, TheGalleryShowsATilePerPictureAndThePlaceholderWithoutAny) {
  Gtk::Box column(Gtk::ORIENTATION_VERTICAL, 8);
  auto* gallery = Gtk::make_managed<EntityImageGallery>(*container, EntityType::product, "con-fotos", noPicture, 120);
  auto* empty = Gtk::make_managed<EntityImageGallery>(*container, EntityType::product, "sin-fotos", noPicture, 120);
  column.pack_start(*gallery, Gtk::PACK_SHRINK);
  column.pack_start(*empty, Gtk::PACK_SHRINK);
  window.show(column);
  // The bytes that do not decode still get a tile, so the count is 3 and not 2.
  ASSERT_TRUE(runUntil([&] { return countVisibleByName(*gallery, "entity-gallery-tile") == 3; }));
  EXPECT_EQ(countVisibleByName(*gallery, "entity-gallery-picture"), 2);
  EXPECT_EQ(countVisibleByName(*gallery, "entity-gallery-placeholder"), 1) << "the tile of the bytes that do not decode";
  // Without pictures the placeholder stands alone, outside a tile. It has the same name as the one
  // inside a broken tile, so both counts are needed to tell the cases apart.
  EXPECT_EQ(countVisibleByName(*empty, "entity-gallery-tile"), 0);
  EXPECT_EQ(countVisibleByName(*empty, "entity-gallery-placeholder"), 1);
  widgettest::waitForLayout(window.window());
  // The width is the size passed to the gallery, not the 80 or 30 pixels of the stored pictures.
  EXPECT_EQ(findByName(*gallery, "entity-gallery-picture")->get_allocated_width(), 120);
}

TEST_F(EntityImagesTest, ThePrefillFillsAFormWithoutPicturesAndLeavesItUnchanged) {
  auto control = std::make_shared<PicturesControl>();
  auto form = std::make_shared<FormGroup>();
  form->add("images", control);
  auto tracker = DirtyTracker::forForm(form);
  auto* picker = Gtk::make_managed<ImagePicker>(*container, control);
  // Null and an empty list both count as having no pictures, so the prefill may fill in either
  // case.
  auto hasPictures = [control] { return control->value().has_value() && !control->value()->empty(); };
  auto fill = [control, tracker](std::vector<PlatformImage> images) {
    control->setValue(std::move(images));
    // Resetting after the value is set makes the stored pictures the new clean state; a reset
    // before it would leave the form dirty as soon as the dialog had loaded.
    tracker->reset();
  };
  EntityImagesPrefill prefill(*container, EntityType::product, "con-fotos", hasPictures, fill, *picker);
  window.show(prefill);
  ASSERT_TRUE(runUntil([&] { return control->value().has_value(); }));
  // All three entries arrive, the undecodable one too: the prefill hands over the stored bytes
  // without sorting them out. The ASSERT also guards the front() below.
  ASSERT_EQ(control->value()->size(), 3u);
  EXPECT_EQ(control->value()->front().bytes, main);
  EXPECT_FALSE(tracker->isDirty()) << "stored pictures are no change";
  // Tiles count from 0, so this is the third one; the picker has followed the value written by the
  // prefill.
  EXPECT_NE(findByName(*picker, "image-tile-2"), nullptr);
}

TEST_F(EntityImagesTest, PicturesTheUserAddedFirstAreNeverReplaced) {
  auto control = std::make_shared<PicturesControl>();
  // Counted by reference from the callback, so it is declared before the prefill and outlives it.
  int fills = 0;
  Gtk::Label child("editor");
  EntityImagesPrefill prefill(
      *container, EntityType::product, "con-fotos", [control] { return control->value().has_value(); },
      [&fills](std::vector<PlatformImage>) { ++fills; }, child);
  const PlatformImage own{.name = "mia.png", .size = 3, .bytes = {1, 2, 3}};
  // Set before the prefill is shown, so the user's picture is already there when the stored ones
  // arrive.
  control->setValue(std::vector<PlatformImage>{own});
  window.show(prefill);
  // Reads the product's stored pictures by their own key to know when they have arrived. Without
  // this wait, fills would be 0 just because nothing had loaded yet; the pump then gives the
  // prefill its chance to react.
  ASSERT_TRUE(runUntil([&] { return container->read(entityImagesBytesProvider({"con-fotos", EntityType::product})).hasValue(); }));
  widgettest::pump();
  EXPECT_EQ(fills, 0);
  EXPECT_EQ(control->value(), std::vector<PlatformImage>{own});
}

}  // namespace
}  // namespace tarvex
