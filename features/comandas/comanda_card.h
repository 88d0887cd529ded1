// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/eventbox.h>

#include <functional>
#include <memory>
#include <string>

#include "core/async/spawn.h"
#include "core/streams/subscription.h"
#include "presentation/comandas/comanda_board.h"

namespace Gtk {
class Label;
}  // namespace Gtk

namespace tarvex {

class ProviderContainer;
class IconGlyph;

/// @brief One kitchen order on the board with its actions: start
/// preparation, mark ready, mark delivered, cancel with a reason. A badge
/// tells how long ago it was made (a warning from 15 minutes on), kept
/// current by the board's 15-second ticker.
///
/// Widget names, each followed by "-" and the order's id: "comanda-card",
/// "comanda-card-id", "comanda-card-area", "comanda-card-count",
/// "comanda-card-elapsed", "comanda-card-handle", "comanda-card-action",
/// "comanda-card-deliver", "comanda-card-cancel", "comanda-card-waiting",
/// "comanda-card-reason", "comanda-card-item-<product id>". The cancel
/// dialog: "comanda-cancel-reason", "comanda-cancel-back", "comanda-cancel-confirm".
/// Where a card's actions run: the board rebuilds its cards on every change
/// of the rows, so an action (a status change that makes the rows change, a
/// cancel dialog left open) runs in the board's scope and asks the board
/// whether the order is still shown.
struct ComandaCardHost {
  AsyncScope* actions = nullptr;
  std::function<bool(const std::string& comandaId)> stillShows{};
};

class ComandaCard : public Gtk::EventBox {
 public:
  /// Without a host the card runs its actions itself.
  ComandaCard(ProviderContainer& container, ComandaBoardRow row, ComandaBoardRights rights, bool reorderable,
              ComandaCardHost host = {});
  ~ComandaCard() override;

  const ComandaBoardRow& row() const { return row_; }
  /// The drag handle (reorderable cards only).
  Gtk::Widget* handle() const { return handle_; }

 protected:
  void on_realize() override;

 private:
  void addHeader(Gtk::Box& body);
  void addAreaLine(Gtk::Box& body);
  void addItems(Gtk::Box& body);
  void addButtons(Gtk::Box& body);
  void refreshElapsed();
  void setCssClassPair(bool overdue);
  void runGuarded(Task<void> action);
  void confirmCancel();
  AsyncScope& actions() { return host_.actions != nullptr ? *host_.actions : scope_; }

  ProviderContainer& container_;
  ComandaBoardRow row_;
  ComandaBoardRights rights_;
  bool reorderable_;
  ComandaCardHost host_;
  Gtk::Widget* handle_ = nullptr;
  Gtk::Label* elapsedText_ = nullptr;
  IconGlyph* elapsedIcon_ = nullptr;
  Subscription ticks_;
  AsyncScope scope_;
};

}  // namespace tarvex
