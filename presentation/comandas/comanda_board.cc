// SPDX-License-Identifier: MIT
#include "presentation/comandas/comanda_board.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/streams/combinators.h"
#include "data/providers/auth_provider.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/root/open_working_turn.h"
#include "repositories/areas/area_providers.h"
#include "repositories/comandas/comanda_rights.h"
#include "repositories/comandas/comandas_repository_provider.h"

namespace tarvex {

// Decides which orders a user's board shows and how they are laid out. The signed-in user, the
// open turn, the areas and the filter held by ComandasFilterNotifier together shape the query in
// watchComandasForUserProvider, which joins each order to its area. The functions after it hold no
// state: they work on the resulting rows, the rights and the width to group by area, choose the
// reorderable board, size the cards and compute the sequence of ids after a move.
const std::vector<ComandaFilterStatus>& comandaFilterStatuses() {
  static const std::vector<ComandaFilterStatus> all{
      ComandaFilterStatus::all,      ComandaFilterStatus::pendiente, ComandaFilterStatus::enPreparacion,
      ComandaFilterStatus::listo,    ComandaFilterStatus::entregado, ComandaFilterStatus::bloqueado,
      ComandaFilterStatus::cancelado};
  return all;
}

std::optional<ComandaStatus> selectedComandaStatus(ComandaFilterStatus filter) {
  switch (filter) {
    case ComandaFilterStatus::all:
      return std::nullopt;
    case ComandaFilterStatus::pendiente:
      return ComandaStatus::pendiente;
    case ComandaFilterStatus::enPreparacion:
      return ComandaStatus::enPreparacion;
    case ComandaFilterStatus::listo:
      return ComandaStatus::listo;
    case ComandaFilterStatus::entregado:
      return ComandaStatus::entregado;
    case ComandaFilterStatus::bloqueado:
      return ComandaStatus::bloqueado;
    case ComandaFilterStatus::cancelado:
      return ComandaStatus::cancelado;
  }
  // A value that matches no case is treated like all, as in the icon's fallback below.
  return std::nullopt;
}

std::string comandaFilterStatusLabel(ComandaFilterStatus filter, const AppLocalizations&) {
  const std::optional<ComandaStatus> status = selectedComandaStatus(filter);
  return status ? label(*status) : std::string("Todas");
}

int comandaFilterStatusIcon(ComandaFilterStatus filter) {
  switch (filter) {
    case ComandaFilterStatus::all:
      return IconCodes::dashboard;
    case ComandaFilterStatus::pendiente:
      return IconCodes::hourglassEmpty;
    case ComandaFilterStatus::enPreparacion:
      return IconCodes::soupKitchen;
    case ComandaFilterStatus::listo:
      return IconCodes::checkCircle;
    case ComandaFilterStatus::entregado:
      return IconCodes::taskAlt;
    case ComandaFilterStatus::bloqueado:
      return IconCodes::block;
    case ComandaFilterStatus::cancelado:
      return IconCodes::cancel;
  }
  return IconCodes::dashboard;
}

void ComandasFilterNotifier::setAreaId(std::optional<std::string> areaId) {
  // Editing a copy of the current state keeps the chosen status while the area changes.
  ComandasFilter next = state();
  next.areaId = std::move(areaId);
  setState(std::move(next));
}

void ComandasFilterNotifier::setStatus(ComandaFilterStatus status) {
  ComandasFilter next = state();
  next.status = status;
  setState(std::move(next));
}

const NotifierProvider<ComandasFilterNotifier> comandasFilterProvider(
    [](Ref&) { return std::make_shared<ComandasFilterNotifier>(); }, {.name = "comandasFilterProvider"});

namespace {

// The name and creation time are fixed rather than taken from the moment of the call, so that
// placeholders built for the same id can compare equal and groupComandasByArea can put their rows
// together.
Area deletedComandaArea(const std::string& areaId) {
  Area area;
  area.id = areaId;
  area.name = kDeletedComandaAreaName;
  area.active = false;
  area.createdAt = DateTime::fromMicroseconds(0);
  return area;
}

}  // namespace

const StreamProvider<std::vector<ComandaBoardRow>> watchComandasForUserProvider(
    [](Ref& ref) -> Stream<std::vector<ComandaBoardRow>> {
      using Rows = std::vector<ComandaBoardRow>;
      const std::optional<UserViewModel> user = ref.watch(authProvider);
      if (!user) return Stream<Rows>::value({});
      const AsyncValue<std::optional<WorkingTurn>> turn = ref.watch(openWorkingTurnStreamProvider);
      // A stream that never emits leaves the board waiting until the turn is known; an empty list
      // here would wrongly say that there are no orders.
      if (turn.isLoading()) return Stream<Rows>::never();
      if (turn.hasError()) return Stream<Rows>::error(turn.error());
      if (!isTurnOpen(turn.value())) return Stream<Rows>::value({});
      const AsyncValue<std::vector<Area>> areas = ref.watch(watchAreasProvider);
      if (areas.isLoading()) return Stream<Rows>::never();
      auto byId = std::make_shared<std::map<std::string, Area>>();
      // Without a list of areas the map stays empty instead of failing the board: an area worker's
      // own areas or a filtered area are still queried, and their rows get the placeholder area.
      if (const std::vector<Area>* list = areas.valueOrNull()) {
        for (const Area& area : *list) byId->emplace(area.id, area);
      }
      const ComandasFilter filter = ref.watch(comandasFilterProvider);
      std::optional<ComandaStatus> status = selectedComandaStatus(filter.status);
      // Replaces the filter's status, so a waiter's query asks for listo whatever was chosen.
      if (user->role == UserRole::waiter) status = ComandaStatus::listo;
      std::vector<std::string> areaIds;
      // The worker's assigned areas take precedence, so an area left in the filter can neither
      // widen nor narrow them.
      if (user->role == UserRole::areaWorker) {
        areaIds = user->areaIds;
      } else if (filter.areaId) {
        areaIds = {*filter.areaId};
      } else {
        // With no area chosen, only areas in the map are queried, so orders of an area missing
        // from it do not appear in this view.
        for (const auto& [id, area] : *byId) areaIds.push_back(id);
      }
      // Both a worker without areas and an empty map end here, so the repository is not asked with
      // an empty list.
      if (areaIds.empty()) return Stream<Rows>::value({});
      Stream<std::vector<ComandaWithItems>> source =
          ref.watch(comandasRepositoryProvider)->watchComandasWithItemsByAreas(areaIds, status, turn.value()->id);
      // The lambda shares ownership of the map, because it runs for later results, after this
      // function has returned.
      return map(source, [byId](const std::vector<ComandaWithItems>& orders) {
        Rows rows;
        rows.reserve(orders.size());
        for (const ComandaWithItems& order : orders) {
          auto found = byId->find(order.comanda.areaId);
          rows.push_back(ComandaBoardRow{order.comanda, order.items,
                                         found != byId->end() ? found->second : deletedComandaArea(order.comanda.areaId)});
        }
        return rows;
      });
    },
    {.name = "watchComandasForUserProvider"});

ComandaBoardRights comandaBoardRights(std::optional<UserRole> role) {
  // Filled by position, so the order must follow the fields of ComandaBoardRights.
  return {mayReorderComandas(role), mayManageComandaStatus(role), mayDeliverComandas(role)};
}

bool useReorderableComandaBoard(const ComandaBoardRights& rights, const ComandasFilter& filter) {
  // A status filter hides some orders, and a sequence built from the visible ones would leave
  // those out.
  return rights.mayReorder && filter.status == ComandaFilterStatus::all;
}

std::vector<ComandaAreaGroup> groupComandasByArea(const std::vector<ComandaBoardRow>& rows) {
  std::vector<ComandaAreaGroup> groups;
  for (const ComandaBoardRow& row : rows) {
    // Matches on the whole area, not just its id. Rows are appended in the order they arrive, so
    // each group keeps the sequence of the input.
    auto group = std::find_if(groups.begin(), groups.end(), [&](const ComandaAreaGroup& g) { return g.area == row.area; });
    if (group == groups.end()) {
      groups.push_back(ComandaAreaGroup{row.area, {}});
      group = std::prev(groups.end());
    }
    group->rows.push_back(row);
  }
  // Being stable, the sort leaves areas with the same name in the order in which they first
  // appeared.
  std::stable_sort(groups.begin(), groups.end(),
                   [](const ComandaAreaGroup& a, const ComandaAreaGroup& b) { return a.area.name < b.area.name; });
  return groups;
}

ComandaGridGeometry comandaGridGeometry(double width) {
  const double usable = width - 2 * kComandaBoardGap;
  // n cards need only n - 1 gaps, so one gap is added before dividing by card plus gap. Were the
  // gap 10 and the widest card 300, a width of 650 would leave 630 usable, and 640 / 310 gives 2
  // columns.
  const int fit = static_cast<int>(std::floor((usable + kComandaBoardGap) / (kComandaCardMaxWidth + kComandaBoardGap)));
  const int columns = std::clamp(fit, 1, 8);
  // A single column takes all the usable width, even beyond kComandaCardMaxWidth; the cap applies
  // from two columns on.
  if (columns == 1) return {1, std::max(0.0, usable)};
  const double card = (usable - (columns - 1) * kComandaBoardGap) / columns;
  return {columns, std::clamp(card, 0.0, static_cast<double>(kComandaCardMaxWidth))};
}

double comandaReorderCardWidth(double width) {
  if (width >= 360) return kComandaCardMaxWidth;
  return std::max(0.0, width - 2 * kComandaBoardGap);
}

std::optional<std::vector<std::string>> reorderedComandaIds(const std::vector<ComandaBoardRow>& rows,
                                                            std::size_t from, std::size_t to) {
  // Also covers an empty board, where no index is valid.
  if (from >= rows.size()) return std::nullopt;
  std::vector<std::string> ids;
  for (const ComandaBoardRow& row : rows) ids.push_back(row.comanda.id);
  std::string moved = ids[from];
  ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(from));
  // The target counts positions after the moved id is taken out: moving A in A, B, C to 2 gives B,
  // C, A. Anything larger means the end.
  to = std::min(to, ids.size());
  // Compared after the cut above, so dragging the last of three from 2 to 5 becomes 2 and counts
  // as no move.
  if (to == from) return std::nullopt;
  ids.insert(ids.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
  return ids;
}

}  // namespace tarvex
