// SPDX-License-Identifier: MIT
#include "features/common/images/image_picker.h"

#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>

#include <cmath>
#include <utility>

#include "core/async/cancellation.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/refusal.h"
#include "core/platform/file_drops.h"
#include "core/providers/provider_container.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/images/cover_picture.h"
#include "features/common/kit/clear_children.h"
#include "features/common/layout/containers.h"
#include "features/common/platform/native_file_chooser.h"
#include "features/common/snackbar/show_snackbar.h"
#include "features/common/theme/component_css.h"
#include "features/common/theme/css_class.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/images/picture_files.h"
#include "presentation/images/picture_list.h"

namespace tarvex {
namespace {

// Edits the list of pictures held by a form control, which is the only copy of that list.
// Choosing, dropping, removing and reordering each compute a new list and give it to control_; the
// value change that control_ reports then makes rebuild() recreate the tiles. Choosing and loading
// run as coroutines in scope_. A drag on a tile goes through onTilePress(), onTileMotion() and
// onTileRelease(), which share tileDrag_ and read positions from tileWidgets_.
constexpr int kTileSide = 110;
// How far the pointer moves with the button held before a press becomes a drag.
constexpr double kTileDragThreshold = 6;

// The classes "drag-over", "hover", "dragging", "drop-target" and "main" are switched from the
// code below, so a selector renamed here has to be renamed there too.
const ComponentCss imagePickerCss("image-picker", R"(
box.tarvex-outliner-container.image-picker-field { transition: all 200ms ease-in-out; }
box.tarvex-outliner-container.image-picker-field.drag-over { border: 3px solid @primary;
  background-color: mix(@surface_container_highest, @primary, 0.08); }
button.image-drop-area, button.image-add-card { background-image: none; box-shadow: none; border-radius: 12px;
  border: 2px solid alpha(@outline, 0.4); background-color: transparent; transition: all 200ms ease-in-out; }
button.image-drop-area { padding: 32px 16px; }
button.image-drop-area.hover, button.image-add-card.hover { border-color: @primary;
  background-color: alpha(@primary, 0.06); }
button.image-drop-area .image-drop-icon, button.image-add-card .image-add-icon { color: @primary; }
button.image-drop-area label.image-drop-title { font-family: "Poppins"; font-size: 14px; font-weight: 500;
  color: @on_surface; }
button.image-drop-area label.image-drop-hint { font-family: "Poppins"; font-size: 12px; color: @on_surface_variant; }
button.image-add-card label { font-family: "Poppins"; font-size: 12px; font-weight: 500; color: @primary; }
eventbox.image-tile { border-radius: 12px; background-color: @surface_container; box-shadow: 0 1px 4px @shadow_soft;
  transition: box-shadow 200ms ease-in-out; }
eventbox.image-tile.dragging { box-shadow: 0 8px 16px @shadow_soft, 0 0 0 2px @primary; }
eventbox.image-tile.drop-target { box-shadow: 0 0 0 2px alpha(@primary, 0.6); }
eventbox.image-tile .image-tile-broken { color: @on_surface_variant; }
button.image-tile-remove { min-width: 24px; min-height: 24px; padding: 0; margin: 4px; border: none;
  border-radius: 12px; background-image: none; box-shadow: none; background-color: alpha(@scrim, 0.55);
  color: @text_inverted; }
box.image-tile-band { padding: 3px 6px; border-radius: 0 0 12px 12px; background-color: alpha(@scrim, 0.6);
  color: @text_inverted; }
box.image-tile-band.main { background-color: @primary; color: @on_primary; }
box.image-tile-band label { font-family: "Poppins"; font-size: 11px; font-weight: 600; }
flowbox.image-picker-tiles > flowboxchild { padding: 0; }
label.image-picker-count { font-family: "Poppins"; font-size: 12px; color: @on_surface_variant; }
button.image-picker-add-more { color: @primary; background-image: none; box-shadow: none; border: none;
  background-color: transparent; }
button.image-picker-add-more label { font-family: "Poppins"; font-weight: 500; color: @primary; }
)");

// The picture's look in a tile: the picture filling it, or a broken-picture icon.
Gtk::Widget* tilePicture(const PlatformImage& image) {
  // Held by the unique_ptr until the bytes decode; a picture that fails is deleted on leaving this
  // function and the icon takes its place.
  auto picture = std::make_unique<CoverPicture>(kTileSide, kTileSide, 12);
  if (picture->setBytes(image.bytes)) {
    picture->set_name("image-tile-picture");
    return Gtk::manage(picture.release());
  }
  auto* broken = Gtk::make_managed<IconGlyph>(IconCodes::brokenImage, 40);
  broken->set_name("image-tile-broken");
  broken->get_style_context()->add_class("image-tile-broken");
  // The icon takes the full tile size, so a picture that cannot be shown still leaves a tile that
  // can be dragged and removed like the others.
  broken->set_size_request(kTileSide, kTileSide);
  return broken;
}

// A point of the screen in the tile's own coordinates: a press on the tile
// may come through the window of the picture inside it.
std::pair<double, double> pointInTile(Gtk::Widget& tile, double rootX, double rootY) {
  int originX = 0;
  int originY = 0;
  tile.get_window()->get_origin(originX, originY);
  // A widget without a window of its own returns its parent's window, so its place inside that
  // window is added. With the window at (100, 50), the tile at (20, 10) and the pointer at (130,
  // 75), the result is (10, 15).
  if (!tile.get_has_window()) {
    originX += tile.get_allocation().get_x();
    originY += tile.get_allocation().get_y();
  }
  return {rootX - originX, rootY - originY};
}

// Labels the tile by its place in the list. Index 0 is the main picture and gets a star and a band
// across the full width; the others get a small band with their position counted from 1, so index
// 2 reads "3".
Gtk::Widget* tileBand(std::size_t index) {
  auto* band = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  band->set_name("image-tile-band");
  band->get_style_context()->add_class("image-tile-band");
  band->set_valign(Gtk::ALIGN_END);
  auto* text = Gtk::make_managed<Gtk::Label>();
  text->set_name("image-tile-band-text");
  if (index == 0) {
    band->get_style_context()->add_class("main");
    band->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::star, 12), Gtk::PACK_SHRINK);
    text->set_text(std::string(currentL10n()->sPrincipal()));
    // Lets a long translation be shortened instead of widening the tile.
    text->set_ellipsize(Pango::ELLIPSIZE_END);
  } else {
    text->set_text(std::to_string(index + 1));
  }
  band->pack_start(*text, Gtk::PACK_SHRINK);
  band->set_halign(index == 0 ? Gtk::ALIGN_FILL : Gtk::ALIGN_START);
  return band;
}

// A file refused as no picture: its own message, no report to send.
void showRefusal(Gtk::Widget& context, const Refusal& refusal) {
  showTarvexSnackbar(context, refusal.message(*currentL10n()), SnackbarVariant::error);
}

}  // namespace

// Builds both views once, the drop area for an empty list and the strip of tiles, then subscribes
// to the control and to file drops. The control must not be null, as it is used at once. Later
// changes only swap which view is visible and refill tiles_.
ImagePicker::ImagePicker(ProviderContainer& container, std::shared_ptr<PicturesControl> control)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), container_(container), control_(std::move(control)) {
  set_name("image-picker");
  auto l10n = currentL10n();

  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  field_ = Gtk::make_managed<TarvexOutlinerContainer>(*content);
  field_->get_style_context()->add_class("image-picker-field");
  pack_start(*field_, Gtk::PACK_EXPAND_WIDGET);

  // The empty list: one drop area that fills the field.
  auto* empty = Gtk::make_managed<Gtk::Button>();
  empty->set_name("image-picker-empty");
  empty->get_style_context()->add_class("image-drop-area");
  auto* emptyContent = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  auto* icon = Gtk::make_managed<IconGlyph>(IconCodes::addPhoto, 48);
  icon->get_style_context()->add_class("image-drop-icon");
  emptyContent->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* title = Gtk::make_managed<Gtk::Label>(std::string(l10n->sArrastraImagenesAquiOHazClicParaSeleccionar()));
  title->get_style_context()->add_class("image-drop-title");
  title->set_line_wrap(true);
  title->set_justify(Gtk::JUSTIFY_CENTER);
  emptyContent->pack_start(*title, Gtk::PACK_SHRINK);
  auto* hint = Gtk::make_managed<Gtk::Label>(std::string(l10n->sPngJpgMultiplesArchivosPermitidos()));
  hint->get_style_context()->add_class("image-drop-hint");
  emptyContent->pack_start(*hint, Gtk::PACK_SHRINK);
  empty->add(*emptyContent);
  pickOnPress(*empty);
  empty_ = empty;
  content->pack_start(*empty, Gtk::PACK_EXPAND_WIDGET);

  // One or more pictures: the tiles and the add card, the count and "add more" below.
  strip_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  strip_->set_name("image-picker-strip");
  tiles_ = Gtk::make_managed<Gtk::FlowBox>();
  tiles_->set_name("image-picker-tiles");
  tiles_->get_style_context()->add_class("image-picker-tiles");
  tiles_->set_selection_mode(Gtk::SELECTION_NONE);
  tiles_->set_column_spacing(12);
  tiles_->set_row_spacing(12);
  tiles_->set_homogeneous(false);
  tiles_->set_max_children_per_line(64);
  tiles_->set_activate_on_single_click(false);
  tiles_->set_valign(Gtk::ALIGN_START);
  strip_->pack_start(*tiles_, Gtk::PACK_SHRINK);
  auto* footer = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  count_ = Gtk::make_managed<Gtk::Label>();
  count_->set_name("image-picker-count");
  count_->get_style_context()->add_class("image-picker-count");
  count_->set_xalign(0);
  count_->set_ellipsize(Pango::ELLIPSIZE_END);
  footer->pack_start(*count_, Gtk::PACK_EXPAND_WIDGET);
  auto* more = Gtk::make_managed<Gtk::Button>();
  more->set_name("image-picker-add-more");
  more->get_style_context()->add_class("image-picker-add-more");
  auto* moreContent = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  moreContent->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::addPhoto, 18), Gtk::PACK_SHRINK);
  moreContent->pack_start(*Gtk::make_managed<Gtk::Label>(std::string(l10n->commonAddMore())), Gtk::PACK_SHRINK);
  more->add(*moreContent);
  more->signal_clicked().connect([this] { pickImages(); });
  footer->pack_end(*more, Gtk::PACK_SHRINK);
  strip_->pack_start(*footer, Gtk::PACK_SHRINK);
  content->pack_start(*strip_, Gtk::PACK_SHRINK);

  // Other kinds of change are ignored, so the tiles, and a drag in progress, are not discarded
  // when the value is the same.
  controlChanges_ = control_->changes().listen([this](const FormControlChange& change) {
    if (change == FormControlChange::value) rebuild();
  });
  drops_ = fileDrops()->events().listen([this](const FileDropEvent& event) { followDrop(event); });
  // Shows the contents of both views in one go. It has to come before the flags below, which make
  // show_all pass over the two views and everything in them.
  show_all_children();
  // Which of the two shows is the list's to say, whoever shows the field.
  empty_->set_no_show_all(true);
  strip_->set_no_show_all(true);
  // The control may already hold pictures, so the first fill does not wait for a change.
  rebuild();
}

ImagePicker::~ImagePicker() = default;

// A control without a value counts as an empty list. The result is a copy, so callers can work on
// it without altering the control.
std::vector<PlatformImage> ImagePicker::images() const { return control_->value().value_or(std::vector<PlatformImage>{}); }

void ImagePicker::pickImages() { scope_.spawn(pick()); }

// Keeps only the paths that pictureFilesAmong() accepts, so a mixed drop still adds its pictures;
// with none left, nothing is loaded and no message appears.
void ImagePicker::handleDroppedFiles(std::vector<std::filesystem::path> paths) {
  std::vector<std::filesystem::path> files = pictureFilesAmong(paths);
  if (files.empty()) return;
  scope_.spawn(addDropped(std::move(files)));
}

void ImagePicker::removeImage(std::size_t index) {
  const std::vector<PlatformImage> list = images();
  // An index past the end is ignored, which leaves the list as it was.
  if (index >= list.size()) return;
  // No tile is touched here: the tiles follow when the control reports the new value.
  control_->setValue(withPictureRemoved(list, index));
}

void ImagePicker::reorderImage(std::size_t from, std::size_t to) {
  const std::vector<PlatformImage> list = images();
  control_->setValue(withPictureMoved(list, from, to));
}

// Asks for files, loads them and appends the result. The list is written only at the very end, so
// a cancelled choice or a failure at any file adds nothing.
Task<void> ImagePicker::pick() {
  // Taken before the first suspension: the picker may be gone when the coroutine resumes, and the
  // handlers ask this for a widget before they show a message.
  const WidgetLiveness liveness(*this);
  auto l10n = currentL10n();
  std::vector<PlatformImage> added;
  try {
    std::shared_ptr<FileChooser> chooser = container_.read(fileChooserProvider);
    auto choosing = chooser->openFiles(OpenFileRequest{
        .title = std::string(l10n->sSeleccioneLasImagenes()),
        .filters = {FileTypeFilter{.name = std::string(l10n->sSeleccioneLasImagenes()),
                                   .patterns = pictureFilePatterns()}}});
    std::vector<std::filesystem::path> files = co_await std::move(choosing);
    // Nothing was chosen, so the control is not written and no change is reported.
    if (files.empty()) co_return;
    auto loading = loadPictureFiles(std::move(files));
    added = co_await std::move(loading);
  } catch (const OperationCancelled&) {
    throw;
  } catch (const Refusal& refusal) {
    if (Gtk::Widget* mounted = liveness.mounted()) showRefusal(*mounted, refusal);
    co_return;
  } catch (const std::exception&) {
    if (Gtk::Widget* mounted = liveness.mounted())
      showErrorSnackbar(*mounted, std::string(l10n->sNoSePudoCargarLaImagen()), std::current_exception());
    co_return;
  }
  // Behind what the control holds now, which others may have changed meanwhile.
  control_->setValue(withPicturesAppended(images(), added));
}

// Loads dropped files in the way pick() loads chosen ones, without a dialog. The paths are taken
// by value so that they live in the coroutine's own frame and do not depend on the drop event,
// which is over by the time loading resumes.
Task<void> ImagePicker::addDropped(std::vector<std::filesystem::path> files) {
  const WidgetLiveness liveness(*this);
  std::vector<PlatformImage> added;
  try {
    auto loading = loadPictureFiles(std::move(files));
    added = co_await std::move(loading);
  } catch (const Refusal& refusal) {
    // Not a picture whatever its name says: said, and nothing of the drop is added.
    if (Gtk::Widget* mounted = liveness.mounted()) showRefusal(*mounted, refusal);
    co_return;
  }
  // A file that cannot be read goes on to the central error reporter.
  control_->setValue(withPicturesAppended(images(), added));
}

void ImagePicker::rebuild() {
  // The control pressed (the add card, a tile's remove) goes with the tiles:
  // the keyboard stays in the picker, or the dialog around it would give it
  // to its first field and scroll back to its top.
  auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
  Gtk::Widget* focused = window != nullptr ? window->get_focus() : nullptr;
  // Has to be worked out before the tiles are cleared, because the focused widget may be one of
  // those about to be destroyed.
  const bool keepFocus = focused != nullptr && (focused == this || focused->is_ancestor(*this));
  // Must come before the tiles are cleared: it removes style classes through the pointers in
  // tileWidgets_, which are invalid once the tiles are destroyed.
  endTileDrag();
  // Removing a tile's wrapper destroys it with the tile.
  clearChildren(*tiles_);
  tileWidgets_.clear();
  // The hovered button may be the add card that was just destroyed, so the pointer is dropped
  // without touching the widget. The empty drop area survives a rebuild and keeps its hover state.
  if (hoverTarget_ != nullptr && hoverTarget_ != empty_) {
    hoverTarget_ = nullptr;
    hovering_ = false;
  }
  const std::vector<PlatformImage> list = images();
  empty_->set_visible(list.empty());
  strip_->set_visible(!list.empty());
  if (list.empty()) {
    if (keepFocus) focusKeepingPlace(*empty_);
    return;
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    Gtk::Widget* tile = tileFor(list[i], i);
    // Only picture tiles go into this vector, not the add card, so position i here is picture i in
    // the list. The drag code relies on that.
    tileWidgets_.push_back(tile);
    tiles_->add(*tile);
  }
  Gtk::Widget* add = addCard();
  tiles_->add(*add);
  tiles_->show_all();
  if (keepFocus) focusKeepingPlace(*add);
  count_->set_text(std::string(currentL10n()->imagesCountReorder(static_cast<std::int64_t>(list.size()))));
}

// Builds one tile: the picture at the bottom, the band and the remove button laid over it. The
// index is fixed in the handlers, which works because a changed list gets a full set of new tiles
// rather than a shifted one.
Gtk::Widget* ImagePicker::tileFor(const PlatformImage& image, std::size_t index) {
  auto* tile = Gtk::make_managed<Gtk::EventBox>();
  tile->set_name("image-tile-" + std::to_string(index));
  tile->get_style_context()->add_class("image-tile");
  // The event box only collects input and has no window to draw on, which is why pointInTile() has
  // to add the tile's allocation.
  tile->set_visible_window(false);
  tile->set_size_request(kTileSide, kTileSide);
  tile->set_halign(Gtk::ALIGN_START);
  // BUTTON1_MOTION reports movement only while the first button is held, so plain hovering does
  // not reach onTileMotion().
  tile->add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::BUTTON1_MOTION_MASK);
  tile->set_tooltip_text(image.name);
  auto* overlay = Gtk::make_managed<Gtk::Overlay>();
  Gtk::Widget* picture = tilePicture(image);
  // The picture draws on a window of its own, over the tile's input window:
  // it takes the presses and moves of a drag too, which go on to the tile.
  picture->add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::BUTTON1_MOTION_MASK);
  overlay->add(*picture);
  auto* remove = Gtk::make_managed<Gtk::Button>();
  remove->set_name("image-tile-remove");
  remove->get_style_context()->add_class("image-tile-remove");
  remove->add(*Gtk::make_managed<IconGlyph>(IconCodes::close, 16));
  remove->set_halign(Gtk::ALIGN_END);
  remove->set_valign(Gtk::ALIGN_START);
  remove->signal_clicked().connect([this, index] { removeImage(index); });
  overlay->add_overlay(*tileBand(index));
  // Added after the band, so it lies on top wherever the two overlap and still receives its
  // clicks.
  overlay->add_overlay(*remove);
  tile->add(*overlay);
  tile->signal_button_press_event().connect([this, index](GdkEventButton* e) { return onTilePress(index, e); });
  tile->signal_motion_notify_event().connect([this, index](GdkEventMotion* e) { return onTileMotion(index, e); });
  tile->signal_button_release_event().connect([this, index](GdkEventButton* e) { return onTileRelease(index, e); });
  return tile;
}

void ImagePicker::focusKeepingPlace(Gtk::Widget& control) {
  // A control not laid out yet is taken to lie at the top: the list around
  // the picker would scroll there.
  Gtk::Widget* around = get_parent();
  while (around != nullptr && dynamic_cast<Gtk::ScrolledWindow*>(around) == nullptr) around = around->get_parent();
  auto* scrolled = dynamic_cast<Gtk::ScrolledWindow*>(around);
  const double kept = scrolled != nullptr ? scrolled->get_vadjustment()->get_value() : 0;
  control.grab_focus();
  // Put back after grab_focus(), which may have scrolled the surroundings; in the other order the
  // saved position would be overwritten.
  if (scrolled != nullptr) scrolled->get_vadjustment()->set_value(kept);
}

// Made anew at each rebuild, since it sits among the tiles and is destroyed with them. It has the
// side of a tile, so it lines up as the last item of the wrap.
Gtk::Widget* ImagePicker::addCard() {
  auto* card = Gtk::make_managed<Gtk::Button>();
  card->set_name("image-picker-add");
  card->get_style_context()->add_class("image-add-card");
  card->set_size_request(kTileSide, kTileSide);
  card->set_halign(Gtk::ALIGN_START);
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  content->set_valign(Gtk::ALIGN_CENTER);
  auto* icon = Gtk::make_managed<IconGlyph>(IconCodes::add, 28);
  icon->get_style_context()->add_class("image-add-icon");
  content->pack_start(*icon, Gtk::PACK_SHRINK);
  content->pack_start(*Gtk::make_managed<Gtk::Label>(std::string(currentL10n()->commonAdd())), Gtk::PACK_SHRINK);
  card->add(*content);
  pickOnPress(*card);
  return card;
}

// Makes a button open the file chooser and follow the pointer with the "hover" class. Capturing
// the button by reference is sound because the handler belongs to that same button. Returning
// false lets GTK's own crossing handling run as well.
void ImagePicker::pickOnPress(Gtk::Button& button) {
  button.signal_clicked().connect([this] { pickImages(); });
  button.signal_enter_notify_event().connect([this, &button](GdkEventCrossing*) {
    hoverTarget_ = &button;
    setHovering(true);
    return false;
  });
  button.signal_leave_notify_event().connect([this](GdkEventCrossing*) {
    setHovering(false);
    return false;
  });
}

void ImagePicker::setHovering(bool hovering) {
  hovering_ = hovering;
  // The class is changed while the target is still known; on leaving, the pointer is forgotten
  // only afterwards. A leave event that comes when no target is set changes no style.
  if (hoverTarget_ != nullptr) setCssClass(*hoverTarget_, "hover", hovering);
  if (!hovering) hoverTarget_ = nullptr;
}

void ImagePicker::setDraggingOver(bool over) {
  // Pointer moves arrive in quick succession during a drop, so the styles are touched only when
  // the answer changes.
  if (draggingOver_ == over) return;
  draggingOver_ = over;
  setCssClass(*this, "drag-over", over);
  setCssClass(*field_, "drag-over", over);
}

bool ImagePicker::containsWindowPoint(double x, double y) {
  // A picker that is not on screen, for instance on a hidden page, takes no drop.
  if (!get_mapped()) return false;
  Gtk::Widget* top = get_toplevel();
  int left = 0;
  int topEdge = 0;
  if (top == nullptr || !translate_coordinates(*top, 0, 0, left, topEdge)) return false;
  // The left and top edges belong to the picker, the right and bottom ones do not: with left 100
  // and width 300, x counts from 100 up to but not including 400.
  return x >= left && y >= topEdge && x < left + get_allocated_width() && y < topEdge + get_allocated_height();
}

// Drop events carry window coordinates and arrive wherever the pointer is, so the picker checks
// its own area each time. The highlight is removed on a drop even when the files land elsewhere.
void ImagePicker::followDrop(const FileDropEvent& event) {
  switch (event.phase) {
    case FileDropEvent::Phase::entered:
    case FileDropEvent::Phase::moved:
      setDraggingOver(containsWindowPoint(event.x, event.y));
      break;
    case FileDropEvent::Phase::exited:
      setDraggingOver(false);
      break;
    case FileDropEvent::Phase::dropped:
      setDraggingOver(false);
      if (containsWindowPoint(event.x, event.y)) handleDroppedFiles(event.paths);
      break;
  }
}

bool ImagePicker::onTilePress(std::size_t index, GdkEventButton* event) {
  // Double and triple clicks come as other event types and are left alone, as are the other mouse
  // buttons.
  if (event->button != 1 || event->type != GDK_BUTTON_PRESS || index >= tileWidgets_.size()) return false;
  const auto [x, y] = pointInTile(*tileWidgets_[index], event->x_root, event->y_root);
  // Only the start is noted. Until the pointer has moved far enough this is still a click, and
  // releasing it changes nothing.
  tileDrag_ = TileDrag{.from = index, .startX = x, .startY = y};
  return true;
}

std::optional<std::size_t> ImagePicker::slotUnder(Gtk::Widget& tile, double x, double y) {
  int inTilesX = 0;
  int inTilesY = 0;
  // Moves the point from the tile's coordinates to those of tiles_, where the slots are measured:
  // in a tile at (122, 0) the point (30.4, 40) becomes (152, 40). When the translation is not
  // possible there is no target.
  if (!tile.translate_coordinates(*tiles_, static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)),
                                  inTilesX, inTilesY))
    return std::nullopt;
  std::vector<PictureSlot> slots;
  // Slots are collected in list order, so the index that pictureSlotAt() returns can be used
  // directly as a picture index.
  for (Gtk::Widget* widget : tileWidgets_) {
    int slotX = 0;
    int slotY = 0;
    widget->translate_coordinates(*tiles_, 0, 0, slotX, slotY);
    slots.push_back({static_cast<double>(slotX), static_cast<double>(slotY),
                     static_cast<double>(widget->get_allocated_width()),
                     static_cast<double>(widget->get_allocated_height())});
  }
  return pictureSlotAt(slots, inTilesX, inTilesY);
}

bool ImagePicker::onTileMotion(std::size_t index, GdkEventMotion* event) {
  // Only the tile on which the press began drives the drag; without a press, moves are passed on.
  if (!tileDrag_ || tileDrag_->from != index || index >= tileWidgets_.size()) return false;
  Gtk::Widget& tile = *tileWidgets_[index];
  const auto [x, y] = pointInTile(tile, event->x_root, event->y_root);
  if (!tileDrag_->moving) {
    // Measured in a straight line: a move of (3, 4) is 5 and stays a click, one of (6, 0) starts
    // the drag. Once moving is set, coming back near the start does not undo it.
    if (std::hypot(x - tileDrag_->startX, y - tileDrag_->startY) < kTileDragThreshold) return true;
    tileDrag_->moving = true;
    tile.get_style_context()->add_class("dragging");
  }
  const std::optional<std::size_t> target = slotUnder(tile, x, y);
  // Classes change only when the pointer enters another slot or leaves them all. The old target
  // loses its mark first, so no more than one tile is marked.
  if (target != tileDrag_->target) {
    if (tileDrag_->target && *tileDrag_->target < tileWidgets_.size())
      tileWidgets_[*tileDrag_->target]->get_style_context()->remove_class("drop-target");
    tileDrag_->target = target;
    // The dragged tile is stored as target but not marked, since dropping it on itself moves
    // nothing.
    if (target && *target != index) tileWidgets_[*target]->get_style_context()->add_class("drop-target");
  }
  return true;
}

bool ImagePicker::onTileRelease(std::size_t index, GdkEventButton* event) {
  if (!tileDrag_ || tileDrag_->from != index || event->button != 1 || index >= tileWidgets_.size()) return false;
  std::optional<std::size_t> target;
  // The target is computed again from the point of release, so it does not depend on the last
  // motion event. Without a real drag it stays empty and the release does nothing more.
  if (tileDrag_->moving) {
    const auto [x, y] = pointInTile(*tileWidgets_[index], event->x_root, event->y_root);
    target = slotUnder(*tileWidgets_[index], x, y);
  }
  // Ends the drag before reordering, because reorderImage() changes the control and the rebuild
  // that follows replaces these tiles.
  endTileDrag();
  // A release outside the slots or on the tile's own slot leaves the order as it was and does not
  // write to the control.
  if (target && *target != index) reorderImage(index, *target);
  return true;
}

// Clears both drag classes from all tiles rather than tracking which ones have them. Without a
// drag it returns at once, so rebuild() can call it unconditionally.
void ImagePicker::endTileDrag() {
  if (!tileDrag_) return;
  for (Gtk::Widget* tile : tileWidgets_) {
    tile->get_style_context()->remove_class("dragging");
    tile->get_style_context()->remove_class("drop-target");
  }
  tileDrag_.reset();
}

}  // namespace tarvex
