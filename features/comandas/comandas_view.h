// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

#include <optional>
#include <string>
#include <vector>

#include "core/async/spawn.h"
#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "features/common/kit/idle_once.h"
#include "data/models/user_view_model.h"
#include "presentation/comandas/comanda_board.h"

namespace Gtk {
class ScrolledWindow;
class Widget;
}  // namespace Gtk

namespace tarvex {

class AsyncContent;
class ProviderContainer;

/// @brief The kitchen-order board: the orders of the open working turn that
/// the signed-in user may see, grouped by preparation area, each a card that
/// moves its order on. With every status shown, those who may reorder drag
/// the cards by their handles to change an area's queue.
///
/// Widget names: "comandas-view", "comandas-filter-bar", "comandas-filter-<member>",
/// "comandas-area-filter", "comandas-board-loading", "comandas-board-error", "comandas-empty",
/// "comandas-list", "comandas-area-<area id>", "comandas-section-<area id>",
/// "comandas-line" and the cards' own (ComandaCard).
class ComandasView : public Gtk::Box {
 public:
  explicit ComandasView(ProviderContainer& container);
  ~ComandasView() override;

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void rebuildFilterBar();
  void rebuildContent();
  void showList(const std::vector<ComandaBoardRow>& rows);
  Gtk::Widget* areaHeader(const Area& area, bool first);
  Gtk::Widget* card(const ComandaBoardRow& row, bool reorderable);
  void attachDrag(Gtk::Widget& handle, Gtk::Box& section, const std::string& areaId, std::size_t index);
  std::size_t dropSlot(Gtk::Box& section, double x, double y) const;
  void reorder(const std::string& areaId, std::size_t from, std::size_t to);
  bool showsComanda(const std::string& comandaId) const;
  /// Not under a card being dragged: its handle must see the release.
  void rebuildUnlessDragging();

  ProviderContainer& container_;
  std::optional<UserViewModel> user_;
  ComandasFilter filter_;
  AsyncValue<std::vector<ComandaBoardRow>> rows_;
  AsyncValue<std::vector<Area>> areas_;
  std::vector<ComandaAreaGroup> groups_;
  Gtk::Box* filterBar_ = nullptr;
  Gtk::Box* content_ = nullptr;
  AsyncContent* states_ = nullptr;
  int width_ = 0;
  int laidOutFor_ = -1;
  // Never inside a size allocation or a signal of a widget about to go.
  IdleOnce rebuild_{*this, [this] { rebuildUnlessDragging(); }};
  bool rebuildAfterDrag_ = false;
  struct Drag {
    std::string areaId;
    std::size_t from = 0;
    bool moved = false;
  };
  std::optional<Drag> drag_;
  SubscriptionBag subscriptions_;
  AsyncScope scope_;
};

}  // namespace tarvex
