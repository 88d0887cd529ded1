// SPDX-License-Identifier: MIT
#include "features/common/images/entity_images.h"

#include <gtkmm/flowbox.h>

#include "core/providers/provider_container.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/images/cover_picture.h"
#include "features/common/kit/clear_children.h"
#include "features/common/theme/component_css.h"
#include "presentation/icons/icon_codes.h"
#include "repositories/images/entity_images_providers.h"

namespace tarvex {
namespace {

// Puts an entity's stored pictures on screen, or hands them to a form. Each of the three widgets
// listens to a provider for one entity and keeps the subscription in watch_. EntityImage switches
// between two lasting children, EntityImageGallery discards and rebuilds its content on each
// answer, and EntityImagesPrefill shows its child and passes what arrives to a callback. Bytes are
// decoded by CoverPicture, whose setBytes() result decides between picture and placeholder.
const ComponentCss entityImagesCss("entity-images", R"(
flowbox.entity-gallery-tiles > flowboxchild { padding: 0; }
)");

}  // namespace

// Chooses the glyph once, here; any type other than ingredient gets the inventory glyph. The
// returned closure owns copies of its values, so it can be called repeatedly and after this call
// has ended, as the gallery does for each tile that fails to decode.
PlaceholderFactory entityGlyphPlaceholder(EntityType entityType, std::string cssClass, int glyphSize) {
  const int glyph = entityType == EntityType::ingredient ? IconCodes::restaurant : IconCodes::inventory;
  return [glyph, cssClass = std::move(cssClass), glyphSize]() -> Gtk::Widget* {
    auto* placeholder = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    placeholder->get_style_context()->add_class(cssClass);
    auto* icon = Gtk::make_managed<IconGlyph>(glyph, glyphSize);
    icon->set_vexpand(true);
    placeholder->pack_start(*icon, Gtk::PACK_EXPAND_WIDGET);
    return placeholder;
  };
}

EntityImage::EntityImage(ProviderContainer& container, EntityType entityType, std::string entityId,
                         PlaceholderFactory placeholder, EntityImageOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0) {
  set_name("entity-image");
  set_size_request(options.width, options.height);
  picture_ = Gtk::make_managed<CoverPicture>(options.width, options.height, options.cornerRadius.value_or(0));
  picture_->set_name("entity-image-picture");
  pack_start(*picture_, Gtk::PACK_EXPAND_WIDGET);
  // An empty factory is allowed and gives a plain box, so placeholder_ is never null in show().
  placeholder_ = placeholder ? placeholder() : Gtk::make_managed<Gtk::Box>();
  placeholder_->set_name("entity-image-placeholder");
  placeholder_->set_size_request(options.width, options.height);
  pack_start(*placeholder_, Gtk::PACK_EXPAND_WIDGET);
  // Runs before the no-show-all flags are set, because show_all would skip flagged widgets and
  // leave the placeholder's own contents hidden.
  show_all_children();
  // Which of the two shows is the provider's to say, whoever shows the view.
  picture_->hide();
  picture_->set_no_show_all(true);
  placeholder_->set_no_show_all(true);
  watch_ = container.listen(
      entityImageBytesProvider(EntityImageKey{std::move(entityId), entityType, options.index}),
      [this](const AsyncValue<std::optional<Bytes>>& image) {
        if (image.isLoading()) return;  // the previous picture stays while a changed one loads
        // An answer without a value, such as a failed load, is treated like an entity without a
        // picture and brings the placeholder back.
        show(image.hasValue() ? image.value() : std::nullopt);
      },
      [this](std::exception_ptr) { show(std::nullopt); }, true);
}

EntityImage::~EntityImage() = default;

bool EntityImage::showsPicture() const { return picture_->get_visible(); }

// The && keeps setBytes() from running without bytes. Exactly one of the two children is visible
// afterwards, and the size request of both is the same, so the switch does not change the space
// asked for.
void EntityImage::show(const std::optional<Bytes>& bytes) {
  const bool decoded = bytes && picture_->setBytes(*bytes);
  picture_->set_visible(decoded);
  placeholder_->set_visible(!decoded);
}

EntityImageGallery::EntityImageGallery(ProviderContainer& container, EntityType entityType, std::string entityId,
                                       PlaceholderFactory placeholder, int tileSize)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), placeholder_(std::move(placeholder)), tileSize_(tileSize) {
  set_name("entity-gallery");
  // Gives the gallery content before the first answer arrives.
  showPlaceholder();
  watch_ = container.listen(
      entityImagesBytesProvider(EntityImagesKey{std::move(entityId), entityType}),
      [this](const AsyncValue<std::vector<Bytes>>& images) {
        // Loading without a value, failure and an empty list all end in the placeholder; tiles are
        // built only for a list with at least one entry.
        if (images.hasValue() && !images.value().empty()) {
          show(images.value());
        } else {
          showPlaceholder();
        }
      },
      [this](std::exception_ptr) { showPlaceholder(); }, true);
}

EntityImageGallery::~EntityImageGallery() = default;

void EntityImageGallery::clear() {
  clearChildren(*this);
}

// Makes a new widget at each call, since clear() has just removed the previous one. Without a
// factory the gallery holds an empty box.
void EntityImageGallery::showPlaceholder() {
  clear();
  Gtk::Widget* shown = placeholder_ ? placeholder_() : Gtk::make_managed<Gtk::Box>();
  shown->set_name("entity-gallery-placeholder");
  pack_start(*shown, Gtk::PACK_SHRINK);
  show_all_children();
}

void EntityImageGallery::show(const std::vector<Bytes>& pictures) {
  clear();
  auto* tiles = Gtk::make_managed<Gtk::FlowBox>();
  tiles->set_name("entity-gallery-tiles");
  tiles->get_style_context()->add_class("entity-gallery-tiles");
  tiles->set_selection_mode(Gtk::SELECTION_NONE);
  tiles->set_column_spacing(12);
  tiles->set_row_spacing(12);
  tiles->set_homogeneous(false);
  tiles->set_max_children_per_line(64);
  tiles->set_valign(Gtk::ALIGN_START);
  for (const Bytes& bytes : pictures) {
    auto* tile = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    tile->set_name("entity-gallery-tile");
    tile->set_size_request(tileSize_, tileSize_);
    tile->set_halign(Gtk::ALIGN_START);
    tile->set_valign(Gtk::ALIGN_START);
    // The picture is held by the unique_ptr until it has decoded. Only then does release() with
    // Gtk::manage hand it to the tile; one that fails is deleted at the end of this pass, having
    // never been in a container.
    auto picture = std::make_unique<CoverPicture>(tileSize_, tileSize_, 12);
    if (picture->setBytes(bytes)) {
      picture->set_name("entity-gallery-picture");
      tile->pack_start(*Gtk::manage(picture.release()), Gtk::PACK_EXPAND_WIDGET);
    } else {
      // The tile keeps its place and size, so one unreadable picture does not shift the order of
      // the others.
      Gtk::Widget* shown = placeholder_ ? placeholder_() : Gtk::make_managed<Gtk::Box>();
      shown->set_name("entity-gallery-placeholder");
      tile->pack_start(*shown, Gtk::PACK_EXPAND_WIDGET);
    }
    tiles->add(*tile);
  }
  pack_start(*tiles, Gtk::PACK_SHRINK);
  show_all_children();
}

// Packs the child first, then waits for stored pictures. formHasPictures is asked when they
// arrive, not when the dialog is built, so pictures added in the meantime count. It may be empty,
// which means no check; fill has to be callable.
EntityImagesPrefill::EntityImagesPrefill(ProviderContainer& container, EntityType entityType, std::string entityId,
                                         std::function<bool()> formHasPictures,
                                         std::function<void(std::vector<PlatformImage>)> fill, Gtk::Widget& child)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0) {
  set_name("entity-images-prefill");
  pack_start(child, Gtk::PACK_EXPAND_WIDGET);
  // Not fired at once: only what arrives from now on, normally the first load.
  watch_ = container.listen(
      entityImagesBytesProvider(EntityImagesKey{std::move(entityId), entityType}),
      [this, formHasPictures = std::move(formHasPictures), fill = std::move(fill)](
          const AsyncValue<std::vector<Bytes>>& images) {
        // Loading, failure and an empty list leave the form as it is.
        if (!images.hasValue() || images.value().empty()) return;
        if (formHasPictures && formHasPictures()) return;  // the user's own pictures are never replaced
        fill(PlatformImage::fromBytesList(images.value()));
      },
      [](std::exception_ptr) {});
}

EntityImagesPrefill::~EntityImagesPrefill() = default;

}  // namespace tarvex
