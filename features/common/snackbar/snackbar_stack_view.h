// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/streams/subscription.h"
#include "presentation/snackbar/snackbar_stack.h"

namespace tarvex {

class RootOverlay;
class SnackbarCard;

/// The snackbar stack on screen: a layer of the RootOverlay at its
/// bottom-left corner (16 px in), the oldest card on top, 12 px between
/// cards, each 400 px wide or as wide as a narrower window leaves. The one
/// view of the process's one stack; it is on an overlay while the stack has
/// items and leaves it when the last one has gone.
class SnackbarStackView : public Gtk::Box {
 public:
  static constexpr int kInset = 16;
  static constexpr int kGap = 12;

  explicit SnackbarStackView(SnackbarStack& stack);
  ~SnackbarStackView() override;

  /// The view of SnackbarStack::shared(), made at the first use.
  static SnackbarStackView& shared();
  /// The shared view when it exists and lies on some overlay, else nullptr.
  static SnackbarStackView* sharedIfShown();

  /// Puts the view on `overlay` when it is not there yet: on top of every
  /// layer (dialogs included) at that moment. Leaves another overlay first.
  void attachTo(RootOverlay& overlay);
  RootOverlay* overlay() const { return overlay_; }

  /// The cards in stack order, oldest first.
  std::vector<SnackbarCard*> cards() const;

 private:
  void update(const SnackbarItems& items);
  void detach();
  void fitWidth();
  int cardWidth() const;

  SnackbarStack& stack_;
  std::map<std::string, std::unique_ptr<SnackbarCard>> cards_;
  std::vector<std::string> order_;
  RootOverlay* overlay_ = nullptr;
  unsigned long destroyHandler_ = 0;
  sigc::connection overlaySize_;
  sigc::connection fitLater_;
  int overlayWidth_ = -1;
  Subscription items_;
};

}  // namespace tarvex
