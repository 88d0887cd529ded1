// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/overlay.h>

#include <memory>
#include <string>
#include <vector>

#include "core/async/clock.h"
#include "features/common/popover/popup_progress.h"
#include "presentation/currency/currency_equivalence.h"
#include "repositories/currencies/currency_view_model.h"

namespace tarvex {

class CurrencyPopover;
class RootOverlay;
class TransformBin;

/// The opener's hold on one pop-over: it may remove it at any time, also
/// after the pop-over went by itself.
class CurrencyPopoverEntry {
 public:
  bool isInserted() const { return popover_ != nullptr; }
  /// The pop-over while it is inserted, else nullptr.
  CurrencyPopover* popover() const { return popover_; }
  /// Removes the pop-over at once; nothing when it has gone.
  void remove();

 private:
  friend class CurrencyPopover;
  CurrencyPopover* popover_ = nullptr;
};

/// @brief The equivalence card as a layer of the window's RootOverlay,
/// anchored to the widget that opened it: below it when there is at least as
/// much room below as above, else above, kept 8 pixels from the window's
/// edges, following the anchor while it moves. With the backdrop, the window
/// is dimmed and a click on it dismisses; Escape and the card's close button
/// dismiss too. It fades in and grows from its corner at the anchor over
/// 180 ms, and shrinks and fades out over 120 ms, by the clock given.
///
/// Widget names: the layer "currency-popover", its backdrop "currency-popover-barrier".
class CurrencyPopover : public Gtk::Overlay {
 public:
  CurrencyPopover(Gtk::Widget& anchor, RootOverlay& overlay, double amount, std::vector<CurrencyViewModel> currencies,
                  std::string baseCode, bool showBackdrop, std::shared_ptr<Clock> clock,
                  std::shared_ptr<CurrencyPopoverEntry> entry);
  ~CurrencyPopover() override;

  /// Plays the closing animation, then removes the layer; once.
  void dismiss();
  bool isDismissing() const { return dismissing_; }
  const CurrencyPopoverPlacement& placement() const { return placement_; }
  /// 0 closed … 1 open.
  double progress() const { return progress_.value(); }
  /// The card is drawn at this scale about its corner at the anchor.
  double scale() const;

 private:
  friend class CurrencyPopoverEntry;
  bool placeCard(Gtk::Widget* widget, Gdk::Rectangle& rect);
  bool anchorOrigin(int& x, int& y);
  void removeNow();
  static void* anchorGone(void* data);
  static void widgetDestroyed(GtkWidget* widget, gpointer self);

  Gtk::Widget* anchor_;
  RootOverlay* overlay_;
  std::shared_ptr<CurrencyPopoverEntry> entry_;
  Gtk::Widget* card_ = nullptr;
  TransformBin* grow_ = nullptr;
  CurrencyPopoverPlacement placement_;
  Gdk::Rectangle lastCard_;
  bool dismissing_ = false;
  bool removed_ = false;
  gulong destroyHandler_ = 0;
  PopupProgress progress_;
};

namespace CurrencyPopup {

/// Opens a new pop-over on the anchor's RootOverlay with what `amount` (in
/// the currency `baseCode`) comes to in `currencies`; a null entry when the
/// anchor is in no RootOverlay.
std::shared_ptr<CurrencyPopoverEntry> show(std::string baseCode, Gtk::Widget& anchor,
                                           std::vector<CurrencyViewModel> currencies, double amount,
                                           bool showBackdrop = true, std::shared_ptr<Clock> clock = systemClock());

}  // namespace CurrencyPopup

}  // namespace tarvex
