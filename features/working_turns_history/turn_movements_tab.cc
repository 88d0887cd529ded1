// SPDX-License-Identifier: MIT
#include "features/working_turns_history/turn_movements_tab.h"

#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/currency/currency_text.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/images/entity_images.h"
#include "features/common/kit/async_content.h"
#include "features/common/kit/clear_children.h"
#include "features/common/kit/follow_into.h"
#include "features/common/layout/chips.h"
#include "features/common/layout/placeholders.h"
#include "features/common/layout/scrolled_column.h"
#include "features/common/theme/component_css.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/working_turns_history/turn_summary.h"
#include "repositories/currencies/currency_providers.h"

namespace tarvex {
namespace {

// Shows one shift's stock movements, waste and returns as three lists in a scrolled column. The
// constructor subscribes to six sources; each fills one member and then calls render(). render()
// empties the column and builds it again from those members, which carry the state from one update
// to the next. Its section lambda draws a list's header and picks the loader, error, empty notice
// or rows, while the free functions build the parts of a single row.
const ComponentCss turnMovementsCss("turn_movements_tab", R"(
.turn-movement-title { font-family: "Poppins"; font-size: 13px; font-weight: 600; color: @on_surface; }
.turn-movement-subtitle, .turn-movement-trailing { font-family: "Poppins"; font-size: 11px;
  color: @on_surface_variant; }
.turn-movement-section { font-family: "Poppins"; font-size: 14px; font-weight: 700; color: @on_surface; }
.turn-movement-section-icon { color: @primary; }
.turn-movement-tile-grey { background-color: @surface_container_highest; color: @on_surface_variant;
  border-radius: 8px; }
.turn-movement-tile-tertiary { background-color: @tertiary_container; color: @on_tertiary_container;
  border-radius: 8px; }
.turn-movement-tile-error { background-color: @error_container; color: @on_error_container; border-radius: 8px; }
)");

// Asks for the same 36 by 36 pixels as the entity pictures, so titles start at the same offset
// whichever leading widget a row has.
Gtk::Widget* turnMovementTile(int icon, const char* css) {
  auto* glyph = Gtk::make_managed<IconGlyph>(icon, 20);
  glyph->set_size_request(36, 36);
  glyph->get_style_context()->add_class(css);
  return glyph;
}

Gtk::Widget* turnMovementPicture(ProviderContainer& container, StockEntityType kind, const std::string& id) {
  // Any kind other than ingredient is treated as a product, both here and in the entity type
  // below, so a kind added to the enum would silently get the product icon and picture.
  const int icon = kind == StockEntityType::ingredient ? IconCodes::eco : IconCodes::inventory;
  // The fallback lambda copies the icon code instead of referring to the local, so it stays valid
  // if the image calls it after this function has returned.
  return Gtk::make_managed<EntityImage>(
      container, kind == StockEntityType::ingredient ? EntityType::ingredient : EntityType::product, id,
      [icon] { return turnMovementTile(icon, "turn-movement-tile-grey"); },
      EntityImageOptions{.width = 36, .height = 36, .cornerRadius = 8});
}

// The css class styles the label and the widget name identifies it. Ellipsizing lets a long text
// be cut instead of forcing the row wider.
Gtk::Label* turnMovementText(const std::string& text, const char* css, const char* name) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_name(name);
  label->set_xalign(0);
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  label->get_style_context()->add_class(css);
  return label;
}

// The leading widget must be a managed one, because the row takes it over. The two text lines
// expand, which pushes the trailing text to the right edge.
Gtk::Widget* turnMovementRow(Gtk::Widget& leading, const TurnRowTexts& texts, const std::string& name) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  row->set_name(name);
  row->set_border_width(4);
  leading.set_valign(Gtk::ALIGN_CENTER);
  row->pack_start(leading, Gtk::PACK_SHRINK);
  auto* lines = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  lines->pack_start(*turnMovementText(texts.title, "turn-movement-title", "turn-movement-title"), Gtk::PACK_SHRINK);
  lines->pack_start(*turnMovementText(texts.subtitle, "turn-movement-subtitle", "turn-movement-subtitle"),
                    Gtk::PACK_SHRINK);
  row->pack_start(*lines, Gtk::PACK_EXPAND_WIDGET);
  row->pack_end(*turnMovementText(texts.trailing, "turn-movement-trailing", "turn-movement-trailing"),
                Gtk::PACK_SHRINK);
  return row;
}

}  // namespace

TurnMovementsTab::TurnMovementsTab(ProviderContainer& container, std::string turnId)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), container_(container) {
  set_name("turn-movements");
  // render() dereferences column_, so it is set before any subscription that could call back.
  column_ = packScrolledColumn(*this, 6, 12);
  const auto follow = [this](const auto& provider, auto& into) {
    subscriptions_ += followInto(container_, provider, into, [this] { render(); });
  };
  // These three keep the whole AsyncValue, so each section can show its own loading or error state
  // while the others already have rows.
  follow(turnStockMovementsWithEntityProvider(turnId), movements_);
  follow(turnMermaProvider(turnId), waste_);
  follow(turnReturnsProvider(turnId), returns_);
  // These are plain values without a loading or error state: render() uses what they hold, which
  // is nothing at first, and runs again when they change.
  subscriptions_ += followValueInto(container_, turnInventoryEntityTypesProvider(turnId), kinds_, [this] { render(); });
  subscriptions_ += followValueInto(container_, turnInventorySnapshotProvider(turnId), sheets_, [this] { render(); });
  subscriptions_ += followBaseCurrencySymbol(container_, symbol_, [this] { render(); });
  // Draws the column even if no subscription has called render() during the set-up above.
  render();
}

// subscriptions_ is the last member declared and so the first destroyed, while the members its
// callbacks write to still exist.
TurnMovementsTab::~TurnMovementsTab() = default;

void TurnMovementsTab::render() {
  clearChildren(*column_);
  const auto l10n = currentL10n();
  // Built once per pass and shared by the stock and waste rows; the returns rows need no item
  // lookup.
  const TurnItemLookup lookup = turnItemLookup(sheets_);

  // The header with its count pill once loaded, then the loader, the error, the empty notice or the rows.
  const auto section = [&](const std::string& name, int icon, const std::string& title, auto& list,
                           const std::string& error, const std::string& empty, auto row) {
    // The header is packed before the list's state is checked, so the title stays visible during
    // loading, after an error and for an empty list.
    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    header->set_name(name);
    header->set_margin_top(8);
    auto* glyph = Gtk::make_managed<IconGlyph>(icon, 18);
    glyph->get_style_context()->add_class("turn-movement-section-icon");
    header->pack_start(*glyph, Gtk::PACK_SHRINK);
    auto* heading = Gtk::make_managed<Gtk::Label>(title);
    heading->get_style_context()->add_class("turn-movement-section");
    header->pack_start(*heading, Gtk::PACK_SHRINK);
    column_->pack_start(*header, Gtk::PACK_SHRINK);
    auto* rows = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    auto* faces = Gtk::make_managed<AsyncContent>(
        *rows, AsyncContent::Options{.name = name, .errorTitle = error, .spinnerSize = 24, .compact = true});
    column_->pack_start(*faces, Gtk::PACK_SHRINK);
    // The value is read further down only once loading and error are ruled out; keep these checks
    // first.
    if (list.isLoading()) return faces->showLoading();
    if (list.hasError()) return faces->showError(list.error());
    // The pill comes before the empty check, so a loaded list without entries shows 0 next to its
    // title.
    auto* count = Gtk::make_managed<TarvexChip>(TarvexChip::Options{.label = std::to_string(list.value().size())});
    count->set_name(name + "-count");
    header->pack_start(*count, Gtk::PACK_SHRINK);
    if (list.value().empty())
      return faces->showEmpty(*Gtk::make_managed<EmptyInfo>(EmptyInfo::Options{.icon = icon, .text = empty}));
    // Numbering restarts in each section: the first stock row is "turn-movements-stock-row-0" and
    // the first waste row "turn-movements-waste-row-0".
    for (std::size_t i = 0; i < list.value().size(); ++i)
      rows->pack_start(*row(list.value()[i], name + "-row-" + std::to_string(i)), Gtk::PACK_SHRINK);
    faces->showContent();
  };

  section("turn-movements-stock", IconCodes::swapVert, std::string(l10n->sMovimientosDeInventario()), movements_,
          std::string(l10n->sErrorCargandoMovimientos()), std::string(l10n->sSinMovimientos()),
          [&](const TurnStockMovementEntry& movement, const std::string& name) {
            return turnMovementRow(*turnMovementPicture(container_, movement.entityType, movement.entityId),
                                   turnMovementRowTexts(movement, lookup, *l10n), name);
          });
  section("turn-movements-waste", IconCodes::deleteOutline, std::string(l10n->sMermasRegistradas()), waste_,
          std::string(l10n->sErrorCargandoMermas()), std::string(l10n->sSinMermas()),
          [&](const TurnWasteEntry& waste, const std::string& name) {
            // A waste entry is matched to its kind by id alone. If the id is not in kinds_,
            // perhaps because the kinds have not arrived yet, the row gets a plain tile; the
            // render that follows their arrival can replace it with the picture.
            const auto kind = kinds_.find(waste.entityId);
            Gtk::Widget* leading = kind == kinds_.end()
                                       ? turnMovementTile(IconCodes::deleteSweep, "turn-movement-tile-tertiary")
                                       : turnMovementPicture(container_, kind->second, waste.entityId);
            return turnMovementRow(*leading, turnWasteRowTexts(waste, lookup, *l10n), name);
          });
  section("turn-movements-returns", IconCodes::undo, std::string(l10n->sDevoluciones()), returns_,
          std::string(l10n->sErrorCargandoDevoluciones()), std::string(l10n->sSinDevoluciones()),
          [&](const TurnReturnEntry& entry, const std::string& name) {
            // The row text is built with symbol_, which is why a change of currency symbol has to
            // render the tab again.
            return turnMovementRow(*turnMovementTile(IconCodes::undo, "turn-movement-tile-error"),
                                   turnReturnRowTexts(entry, symbol_), name);
          });
  // GTK 3 widgets start hidden, so the new tree must be shown after each rebuild. The early
  // returns above leave only the lambda, so this line is still reached.
  column_->show_all();
}

}  // namespace tarvex
