// SPDX-License-Identifier: MIT
#pragma once
// The stored pictures of a product or ingredient on screen, read through the
// entity-image provider families (repositories/images/entity_images_providers.h).
#include <gtkmm/box.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/streams/subscription.h"
#include "data/enums/entity_type.h"
#include "data/types/bytes.h"
#include "repositories/images/platform_image.h"

namespace Gtk {
class FlowBox;
}

namespace tarvex {

class CoverPicture;
class ProviderContainer;

/// Makes a new placeholder widget (managed) each time it is called.
using PlaceholderFactory = std::function<Gtk::Widget*()>;

/// The usual placeholder of an entity without a picture: its kind's glyph
/// (a box for a product, a dish for an ingredient) of `glyphSize`, centred in
/// a box of class `cssClass`.
PlaceholderFactory entityGlyphPlaceholder(EntityType entityType, std::string cssClass, int glyphSize);

struct EntityImageOptions {
  int index = 0;
  int width = 48;
  int height = 48;
  std::optional<double> cornerRadius;
};

/// One picture of an entity (its main one by default), filling the size
/// given; the placeholder while it loads, when it fails, when there is none
/// or when it does not decode. A changed picture replaces the one shown only
/// once it has arrived. Names: "entity-image", "entity-image-picture",
/// "entity-image-placeholder".
class EntityImage : public Gtk::Box {
 public:
  EntityImage(ProviderContainer& container, EntityType entityType, std::string entityId,
              PlaceholderFactory placeholder, EntityImageOptions options = {});
  ~EntityImage() override;
  bool showsPicture() const;

 private:
  void show(const std::optional<Bytes>& bytes);

  CoverPicture* picture_ = nullptr;
  Gtk::Widget* placeholder_ = nullptr;
  Subscription watch_;
};

/// All pictures of an entity as a wrap of square tiles 12 apart; the
/// placeholder alone while they load, on failure or without pictures, and
/// in the tile of a picture that does not decode. Names: "entity-gallery",
/// "entity-gallery-tiles", "entity-gallery-tile", "entity-gallery-placeholder".
class EntityImageGallery : public Gtk::Box {
 public:
  EntityImageGallery(ProviderContainer& container, EntityType entityType, std::string entityId,
                     PlaceholderFactory placeholder, int tileSize = 120);
  ~EntityImageGallery() override;

 private:
  void show(const std::vector<Bytes>& pictures);
  void showPlaceholder();
  void clear();

  PlaceholderFactory placeholder_;
  int tileSize_;
  Subscription watch_;
};

/// Wraps an edit dialog: the first time the entity's stored pictures arrive
/// after it is built, and only when they are some and `formHasPictures`
/// answers no, hands them to `fill` (which writes them into the form and
/// resets its change tracker). Builds its child unchanged.
class EntityImagesPrefill : public Gtk::Box {
 public:
  EntityImagesPrefill(ProviderContainer& container, EntityType entityType, std::string entityId,
                      std::function<bool()> formHasPictures,
                      std::function<void(std::vector<PlatformImage>)> fill, Gtk::Widget& child);
  ~EntityImagesPrefill() override;

 private:
  Subscription watch_;
};

}  // namespace tarvex
