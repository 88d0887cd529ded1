// SPDX-License-Identifier: MIT
#pragma once
// The two controls of an expanded cart line: its fire timing and its note.

#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>

#include <memory>
#include <optional>
#include <vector>

#include "data/models/comanda_with_items.h"
#include "presentation/pos/cart_panel_actions.h"
#include "repositories/cart/cart_view_models.h"
#include "features/common/errors/widget_liveness.h"

namespace Gtk {
class ComboBoxText;
}

namespace tarvex {

class ProviderContainer;

/// @brief When the line's product is ordered from its area: not yet, at
/// once, or after another product of the cart is ready. Locked once a
/// kitchen order of the line has started. A refused change shows the stored
/// strategy again. Names: "<prefix>-strategy" (the drop-down),
/// "<prefix>-strategy-lock", "<prefix>-no-rush".
class CartItemSendStrategy : public Gtk::Box {
 public:
  CartItemSendStrategy(ProviderContainer& container, std::string namePrefix, CartItemViewModel line,
                       CartInstanceViewModel cart, std::optional<std::vector<ComandaWithItems>> comandas,
                       CartPanelActions actions);
  ~CartItemSendStrategy() override;

  /// Shows the line's stored strategy again.
  void resetChoice();
  int resets() const { return resetCount_; }

 private:
  void onChanged();
  static Task<void> change(WidgetLiveness alive, CartItemSendStrategy* self, CartPanelActions actions,
                           CartItemViewModel line, SendStrategy strategy, std::optional<ProductViewModel> dependsOn);

  ProviderContainer& container_;
  CartItemViewModel line_;
  CartInstanceViewModel cart_;
  CartPanelActions actions_;
  Gtk::ComboBoxText* choices_ = nullptr;
  bool showing_ = false;
  int resetCount_ = 0;
};

/// @brief The line's note as a row; a tap on an unsent line opens the note
/// editor. Names: "<prefix>-note" (the row), "<prefix>-note-text".
/// The editor: "cart-note-field", "cart-note-cancel", "cart-note-save".
class CartItemNotes : public Gtk::EventBox {
 public:
  CartItemNotes(std::string namePrefix, CartItemViewModel line, CartPanelActions actions);

 protected:
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_button_release_event(GdkEventButton* event) override;

 private:
  CartItemViewModel line_;
  CartPanelActions actions_;
};

/// Opens the note editor of a line; returns at once.
void showCartNoteEditor(Gtk::Widget& context, CartItemViewModel line, CartPanelActions actions);

}  // namespace tarvex
