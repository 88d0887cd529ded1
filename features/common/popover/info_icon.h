// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/button.h>

#include <chrono>
#include <memory>
#include <string>

#include "core/async/clock.h"
#include "features/common/popover/popup_progress.h"
#include "presentation/popover/info_placement.h"

namespace tarvex {

class RootOverlay;

/// A small info glyph beside a field or a header; a click opens a card with
/// the title and the explanation beside it, over a dimmed window on the
/// window's top layer. A second click, or a click anywhere on the dimmed
/// window, closes it. The card fades in and grows from beside the icon in
/// 180 ms, and shrinks and fades out in 120 ms, by the
/// clock given; it goes at once when the icon leaves the screen.
///
/// Widget names: the icon as given ("info-icon" by default); the card's layer
/// "info-popover", its barrier "popover-barrier", the card "info-card" with
/// "info-card-title" and "info-card-message".
class InfoIcon : public Gtk::Button {
 public:
  InfoIcon(std::string title, std::string message, std::shared_ptr<Clock> clock = systemClock());
  ~InfoIcon() override;

  bool isOpen() const { return layer_ != nullptr; }
  bool isClosing() const { return closing_; }
  /// The side and width of the open card.
  const InfoPlacement& placement() const { return placement_; }

  void toggle();
  void openCard();
  /// Runs the closing animation; ignored while it already runs.
  void closeCard();
  /// The card's opacity now: 0 closed, 1 open.
  double opacity() const;
  /// The scale the card is drawn at now, about the point beside the icon.
  double scale() const;

  class Layer;

 private:
  friend class Layer;
  void removeLayer();
  void layerDestroyed();

  std::string title_;
  std::string message_;
  Layer* layer_ = nullptr;
  RootOverlay* overlay_ = nullptr;
  InfoPlacement placement_;
  bool closing_ = false;
  PopupProgress progress_;
};

}  // namespace tarvex
