// SPDX-License-Identifier: MIT
#include "features/comandas/comanda_status_badge.h"

#include <gtkmm/label.h>

#include "core/l10n/app_localizations.h"
#include "data/enums/enum_support.h"
#include "features/common/theme/component_css.h"

namespace tarvex {
namespace {

// Provides the two chips of an order card, one for its status and one for a line's quantity. Both
// are boxes around a single label and take their looks from this style sheet through the classes
// their constructors add. They hold no state, so a changed value needs a new chip.
const ComponentCss comandaStatusBadgeCss("comanda_status_badge", R"(
box.comanda-status-badge { min-height: 22px; padding: 0 8px; border-radius: 11px; }
box.comanda-status-badge label { font-family: "Poppins"; font-size: 11px; font-weight: 600; }
box.comanda-status-bloqueado, box.comanda-status-entregado { background-color: alpha(@on_surface_variant, 0.15); }
box.comanda-status-bloqueado label, box.comanda-status-entregado label { color: @on_surface_variant; }
box.comanda-status-pendiente { background-color: alpha(@tertiary, 0.15); }
box.comanda-status-pendiente label { color: @tertiary; }
box.comanda-status-enPreparacion { background-color: alpha(@primary, 0.15); }
box.comanda-status-enPreparacion label { color: @primary; }
box.comanda-status-listo { background-color: alpha(@secondary, 0.15); }
box.comanda-status-listo label { color: @secondary; }
box.comanda-status-cancelado { background-color: alpha(@error, 0.15); }
box.comanda-status-cancelado label { color: @error; }
box.comanda-quantity { min-width: 28px; min-height: 22px; border-radius: 6px; background-color: @primary_container; }
box.comanda-quantity label { font-family: "Poppins"; font-size: 12px; font-weight: 700; color: @on_primary_container; }
)");

}  // namespace

ComandaStatusBadge::ComandaStatusBadge(ComandaStatus status) : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 0) {
  set_name("comanda-status-badge");
  get_style_context()->add_class("comanda-status-badge");
  // The status's enum name picks the colours and must match a selector above; listo gives
  // "comanda-status-listo". A status without a rule would get the chip's shape but no tint.
  get_style_context()->add_class("comanda-status-" + std::string(enumName(status)));
  set_valign(Gtk::ALIGN_CENTER);
  auto* text = Gtk::make_managed<Gtk::Label>(label(status));
  text->set_name("comanda-status-badge-text");
  pack_start(*text, Gtk::PACK_SHRINK);
  show_all();
}

// The label is the centre widget, so a short text stays in the middle when the minimum width of 28
// is wider than it needs.
ComandaQuantityBadge::ComandaQuantityBadge(std::int64_t quantity) {
  get_style_context()->add_class("comanda-quantity");
  set_center_widget(*Gtk::make_managed<Gtk::Label>(currentL10n()->sArg0X(quantity)));
}

}  // namespace tarvex
