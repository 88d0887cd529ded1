// SPDX-License-Identifier: MIT
#include "features/comandas_history/comanda_history_detail_dialog.h"

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include "core/l10n/app_localizations.h"
#include "data/models/comanda_display_id.h"
#include "features/comandas/comanda_status_badge.h"
#include "features/common/clipboard/copyable_id.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/kpi/detail_cells.h"
#include "features/common/layout/card_list_parts.h"
#include "features/common/theme/component_css.h"
#include "presentation/comandas/comanda_elapsed.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {
namespace {

// Builds the details of one kitchen order and opens them in a large dialog. historyDetailBody
// works through the entry from top to bottom: first a grid of labelled cells about the order
// itself, then a heading with the line count, then one row for each item. Facts that can be
// missing are treated in two ways: area, origin, user and turn fall back to a dash, while sale and
// cancellation reason get no cell at all. The widgets are made once from the entry and follow no
// provider, so a later change to the order does not reach an open dialog.
const ComponentCss comandaHistoryDetailCss("comanda_history_detail", R"(
.history-detail-heading { font-family: "Poppins"; font-size: 14px; font-weight: 700; color: @on_surface; }
.history-detail-name { font-family: "Poppins"; font-size: 13px; color: @on_surface; }
.history-detail-notes { font-family: "Poppins"; font-size: 12px; font-style: italic; color: @on_surface_variant; }
.history-detail-muted { font-family: "Poppins"; font-size: 13px; color: @on_surface_variant; }
)");

Gtk::Widget* historyDetailBody(const ComandaHistoryEntry& entry) {
  const auto l10n = currentL10n();
  const Comanda& comanda = entry.comanda;
  auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  body->set_name("history-detail");
  auto* grid = Gtk::make_managed<DetailGrid>();
  auto cell = [&](int icon, std::string label, std::optional<std::string> value, Gtk::Widget* widget = nullptr) {
    grid->append(*Gtk::make_managed<DetailCell>(
        DetailCell::Options{.icon = icon, .label = std::move(label), .value = std::move(value), .valueWidget = widget}));
  };
  // A cell takes either a text or a widget. Where the value is std::nullopt, the widget in the
  // last argument supplies the content, as it does for the id, the sale and the status.
  cell(IconCodes::receiptLong, "ID", std::nullopt, Gtk::make_managed<CopyableId>(comanda.id));
  cell(IconCodes::schedule, std::string(l10n->sFecha()), formatComandaMoment(comanda.createdAt, "%d/%m/%Y %H:%M"));
  cell(IconCodes::place, std::string(l10n->productAreaLabel()), entry.area ? entry.area->name : std::string("-"));
  cell(IconCodes::shoppingCart, std::string(l10n->sOrigen()),
       entry.cartInstance ? entry.cartInstance->name : std::string("-"));
  cell(IconCodes::person, std::string(l10n->sUsuario()), entry.user ? entry.user->name : std::string("-"));
  // The turn is identified by its start time, in the same day/month/year format as the order's own
  // date.
  cell(IconCodes::work, std::string(l10n->sTurno()),
       entry.workingTurn ? formatComandaMoment(entry.workingTurn->startTime, "%d/%m/%Y %H:%M") : std::string("-"));
  if (comanda.saleId) {
    cell(IconCodes::pointOfSale, std::string(l10n->sVenta()), std::nullopt, Gtk::make_managed<CopyableId>(*comanda.saleId));
  }
  cell(IconCodes::info, std::string(l10n->productStatus()), std::nullopt,
       Gtk::make_managed<ComandaStatusBadge>(comanda.status));
  // Both conditions count: a reason stored on an order with another status stays hidden, and a
  // cancelled order without a reason gets no cell.
  if (comanda.status == ComandaStatus::cancelado && comanda.cancellationReason) {
    cell(IconCodes::cancel, std::string(l10n->sMotivoDeCancelacion()), *comanda.cancellationReason);
  }
  body->pack_start(*grid, Gtk::PACK_SHRINK);
  // This counts the lines, not the units: two lines with quantities 3 and 1 give 2 here, and the
  // quantities appear in the badges below.
  auto* heading = cardListLabel(l10n->sItemsArg0(std::to_string(entry.items.size())), "history-detail-heading");
  heading->set_name("history-detail-items");
  body->pack_start(*heading, Gtk::PACK_SHRINK);
  // With no items the heading shows 0 and this text stands in for the rows, since the loop below
  // then adds nothing.
  if (entry.items.empty()) {
    body->pack_start(*cardListLabel(std::string(l10n->sSinArticulos()), "history-detail-muted"), Gtk::PACK_SHRINK);
  }
  for (const auto& [item, product] : entry.items) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->set_name("history-detail-item");
    auto* quantity = Gtk::make_managed<ComandaQuantityBadge>(item.quantity);
    quantity->set_valign(Gtk::ALIGN_START);
    row->pack_start(*quantity, Gtk::PACK_SHRINK);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    auto* name = cardListLabel(product.name, "history-detail-name");
    // A long product name is cut to one line, whereas the notes below wrap, so that the whole
    // instruction can be read.
    name->set_ellipsize(Pango::ELLIPSIZE_END);
    texts->pack_start(*name, Gtk::PACK_SHRINK);
    // Absent and empty notes are treated alike. An empty label would still take up height and the
    // box's spacing under the name.
    if (item.notes && !item.notes->empty()) {
      auto* notes = cardListLabel(*item.notes, "history-detail-notes");
      notes->set_line_wrap(true);
      texts->pack_start(*notes, Gtk::PACK_SHRINK);
    }
    row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    body->pack_start(*row, Gtk::PACK_SHRINK);
  }
  // GTK 3 widgets start hidden, so this has to follow the last pack_start. Anything packed into
  // the body afterwards would need its own show call.
  body->show_all();
  return body;
}

}  // namespace

// The builder captures the entry by value because this function does not wait for the dialog: the
// caller's reference, such as a table row's entry, need not outlive the call. The body never uses
// the dialog handle, so no result comes from it and the returned value is dropped.
void showComandaHistoryDetailDialog(Gtk::Widget& context, const ComandaHistoryEntry& entry) {
  const std::string title(currentL10n()->sDetalleDeComanda());
  const std::string subtitle = formatComandaDisplayId(entry.comanda.id, entry.comanda.turnNumber);
  auto ignored = showResponsiveDialog<bool>(
      context, title, [entry](const DialogHandle<bool>&) { return historyDetailBody(entry); }, subtitle, {},
      DialogSize::large);
  (void)ignored;
}

}  // namespace tarvex
