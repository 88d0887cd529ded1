// SPDX-License-Identifier: MIT
#pragma once
// The pictures field of the product and ingredient editors. Its form control
// is the only holder of the list (position 0 is the main picture): the field
// shows what the control holds and writes every change back as a new list.
//
// Names: "image-picker" (the field, class "drag-over" while files are dragged
// over it), "image-picker-empty" (the drop area of an empty list),
// "image-picker-tiles", "image-tile-<position>" (each with "image-tile-remove"
// and "image-tile-band"), "image-picker-add" (the add card),
// "image-picker-count", "image-picker-add-more".
#include <gtkmm/box.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "core/async/spawn.h"
#include "core/streams/subscription.h"
#include "presentation/forms/form_control.h"
#include "repositories/images/platform_image.h"

namespace Gtk {
class Button;
class EventBox;
class FlowBox;
class Label;
}  // namespace Gtk

namespace tarvex {

class ProviderContainer;
struct FileDropEvent;

using PicturesControl = FormControl<std::vector<PlatformImage>>;

class ImagePicker : public Gtk::Box {
 public:
  ImagePicker(ProviderContainer& container, std::shared_ptr<PicturesControl> control);
  ~ImagePicker() override;

  /// The control's list; an absent value is an empty list.
  std::vector<PlatformImage> images() const;

  /// Opens the file chooser and appends the chosen pictures.
  void pickImages();
  /// Appends the dropped files that end like pictures, in drop order.
  void handleDroppedFiles(std::vector<std::filesystem::path> paths);
  /// Removes the picture at `index`; an index outside the list does nothing.
  void removeImage(std::size_t index);
  /// Moves the picture at `from` to `to`.
  void reorderImage(std::size_t from, std::size_t to);

  bool isHovering() const { return hovering_; }
  bool isDraggingOver() const { return draggingOver_; }

 private:
  Task<void> pick();
  Task<void> addDropped(std::vector<std::filesystem::path> files);
  void rebuild();
  Gtk::Widget* tileFor(const PlatformImage& image, std::size_t index);
  /// Gives `control` the keyboard with the scrolling list around the picker where it is.
  void focusKeepingPlace(Gtk::Widget& control);
  Gtk::Widget* addCard();
  /// `button` (the empty field, the add card) opens the picker and shows the hover look.
  void pickOnPress(Gtk::Button& button);
  void setHovering(bool hovering);
  void setDraggingOver(bool over);
  void followDrop(const FileDropEvent& event);
  bool containsWindowPoint(double x, double y);

  // Reordering by dragging a tile.
  bool onTilePress(std::size_t index, GdkEventButton* event);
  bool onTileMotion(std::size_t index, GdkEventMotion* event);
  bool onTileRelease(std::size_t index, GdkEventButton* event);
  std::optional<std::size_t> slotUnder(Gtk::Widget& tile, double x, double y);
  void endTileDrag();

  ProviderContainer& container_;
  std::shared_ptr<PicturesControl> control_;
  Gtk::Box* field_ = nullptr;
  Gtk::Widget* empty_ = nullptr;
  Gtk::Box* strip_ = nullptr;
  Gtk::FlowBox* tiles_ = nullptr;
  Gtk::Label* count_ = nullptr;
  std::vector<Gtk::Widget*> tileWidgets_;
  Gtk::Widget* hoverTarget_ = nullptr;
  bool hovering_ = false;
  bool draggingOver_ = false;
  struct TileDrag {
    std::size_t from = 0;
    double startX = 0;
    double startY = 0;
    bool moving = false;
    std::optional<std::size_t> target{};
  };
  std::optional<TileDrag> tileDrag_;
  Subscription controlChanges_;
  Subscription drops_;
  AsyncScope scope_;
};

}  // namespace tarvex
