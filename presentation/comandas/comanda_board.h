// SPDX-License-Identifier: MIT
#pragma once
// The kitchen-order board without its widgets: the status and area filter,
// the rows of the signed-in user, the rights by role, the grouping by area
// and the grid's geometry.

#include <optional>
#include <string>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "core/providers/notifier.h"
#include "core/providers/provider.h"
#include "data/enums/comanda_status.h"
#include "data/enums/user_role.h"
#include "data/models/comanda_with_items.h"
#include "data/tables/areas.h"

namespace tarvex {

/// The status chips of the board, in their order.
enum class ComandaFilterStatus { all, pendiente, enPreparacion, listo, entregado, bloqueado, cancelado };

const std::vector<ComandaFilterStatus>& comandaFilterStatuses();
/// The status a chip selects; none for `all`.
std::optional<ComandaStatus> selectedComandaStatus(ComandaFilterStatus filter);
/// "Todas" for `all` (the same in every language), else the status's label.
std::string comandaFilterStatusLabel(ComandaFilterStatus filter, const AppLocalizations& l10n);
/// The chip's icon (a code point of the icon font).
int comandaFilterStatusIcon(ComandaFilterStatus filter);

struct ComandasFilter {
  std::optional<std::string> areaId;  ///< none: every area
  ComandaFilterStatus status = ComandaFilterStatus::all;
  bool operator==(const ComandasFilter&) const = default;
};

/// @brief The board's filter; it outlives the board (kept for the life of
/// the state container, across sign-out and sign-in).
class ComandasFilterNotifier : public Notifier<ComandasFilter> {
 public:
  ComandasFilterNotifier() : Notifier(ComandasFilter{}) {}
  void setAreaId(std::optional<std::string> areaId);
  void setStatus(ComandaFilterStatus status);
};

extern const NotifierProvider<ComandasFilterNotifier> comandasFilterProvider;

/// One card of the board: the order, its lines with their products, its area.
struct ComandaBoardRow {
  Comanda comanda;
  std::vector<ComandaItemWithProduct> items;
  Area area;
  bool operator==(const ComandaBoardRow&) const = default;
};

/// The name given to the area of an order whose area was deleted (the same in
/// every language).
inline constexpr const char* kDeletedComandaAreaName = "Área eliminada";

/// The rows the signed-in user sees, again on every change of the orders, the
/// open turn, the areas or the filter: empty when nobody is signed in, when no
/// turn is open or when the user has no area; loading while the turn or the
/// areas are not known. A waiter sees only "listo" orders; an area worker the
/// areas assigned to them, whatever the filter's area.
extern const StreamProvider<std::vector<ComandaBoardRow>> watchComandasForUserProvider;

struct ComandaBoardRights {
  bool mayReorder = false;
  bool mayManageStatus = false;
  bool mayDeliver = false;
  bool operator==(const ComandaBoardRights&) const = default;
};
ComandaBoardRights comandaBoardRights(std::optional<UserRole> role);

/// The cards can be dragged only with every status shown and the right to reorder.
bool useReorderableComandaBoard(const ComandaBoardRights& rights, const ComandasFilter& filter);

struct ComandaAreaGroup {
  Area area;
  std::vector<ComandaBoardRow> rows;
};

/// The rows by area (areas compared as whole values), areas by name in
/// character-code order (upper case first), rows in the order received.
std::vector<ComandaAreaGroup> groupComandasByArea(const std::vector<ComandaBoardRow>& rows);

inline constexpr int kComandaCardMaxWidth = 380;
inline constexpr int kComandaBoardGap = 12;

struct ComandaGridGeometry {
  int columns = 1;
  double cardWidth = 0;
  bool operator==(const ComandaGridGeometry&) const = default;
};
/// The grid for the available width: margins of 12, gaps of 12, 1 to 8
/// columns of cards at most 380 wide (a single column takes the whole width).
ComandaGridGeometry comandaGridGeometry(double width);
/// The card width of the reorderable layout.
double comandaReorderCardWidth(double width);

/// The ids of `rows` after moving the row at `from` to `to` (clamped to the
/// end); none when nothing moves.
std::optional<std::vector<std::string>> reorderedComandaIds(const std::vector<ComandaBoardRow>& rows,
                                                            std::size_t from, std::size_t to);

}  // namespace tarvex
