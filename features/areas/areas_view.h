// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <vector>

#include "core/async/spawn.h"
#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "data/tables/areas.h"
#include "features/common/layout/card_list_page.h"

namespace tarvex {

class ProviderContainer;

/// @brief The management hub's preparation areas: a card per area (icon,
/// name, status, description, and a menu to edit, pause or resume, and
/// delete), a summary of how many are active and paused, the details and the
/// create and edit dialog.
///
/// Widget names: "areas", "areas-list", "areas-summary" (its values
/// "areas-summary-count", "-active", "-paused"), "area-<id>" with
/// "area-menu-<id>", "area-edit-<id>", "area-toggle-<id>", "area-delete-<id>",
/// "areas_create"; the dialog's "area-form" with "area-form-name",
/// "-description", "-active", "-cancel", "-save"; the details' "area-details"
/// and "area-details-edit".
class AreasView : public CardListPage {
 public:
  explicit AreasView(ProviderContainer& container);
  ~AreasView() override;

 private:
  void renderSummary(const std::vector<Area>& areas);
  Gtk::Widget* makeCard(const Area& area);
  void showAreaDialog(std::optional<Area> area);
  void showDetails(const Area& area);
  void confirmDelete(const Area& area);
  Task<void> toggleActive(Area area);

  ProviderContainer& container_;
  Subscription areasWatch_;
  AsyncScope scope_;
};

}  // namespace tarvex
