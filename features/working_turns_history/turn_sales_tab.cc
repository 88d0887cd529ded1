// SPDX-License-Identifier: MIT
#include "features/working_turns_history/turn_sales_tab.h"

#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "core/values/format_real.h"
#include "features/common/currency/currency_text.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/images/entity_images.h"
#include "features/common/kit/async_content.h"
#include "features/common/kit/clear_children.h"
#include "features/common/layout/chips.h"
#include "features/common/layout/placeholders.h"
#include "features/common/theme/component_css.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/working_turns_history/turn_details_providers.h"
#include "repositories/currencies/currency_providers.h"

namespace tarvex {
namespace {

// Lists what one shift sold, one row per product, under a header with the number of products. The
// constructor sets up a content box inside an AsyncContent, then listens to the base currency and
// to the shift's sales. Both listeners end in render(), which empties the box and shows the
// loader, the error, the empty notice or the ranked rows. The sales are not kept in a member: the
// currency listener reads them from the container again, and only the symbol is stored between
// updates.
const ComponentCss turnSalesTabCss("turn_sales_tab", R"(
.turn-sales-name { font-family: "Poppins"; font-size: 13px; font-weight: 600; color: @on_surface; }
.turn-sales-code { font-family: "Poppins"; font-size: 11px; color: @on_surface_variant; }
.turn-sales-returned { font-family: "Poppins"; font-size: 11px; color: @error; }
.turn-sales-total { font-family: "Poppins"; font-size: 13px; font-weight: 700; color: @on_surface; }
.turn-sales-note { font-family: "Poppins"; font-size: 12px; color: @on_surface_variant; }
.turn-sales-placeholder { background-color: @primary_container; color: @on_primary_container; border-radius: 8px; }
)");

// The product's first picture, or an inventory icon on a tinted square when it
// has none (or the line's product no longer exists).
Gtk::Widget* turnSalesPicture(ProviderContainer& container, const std::string& productId) {
  // Captures nothing, so it can be called right here for an empty id and also be handed to the
  // image as its fallback for later use.
  const auto placeholder = [] {
    auto* glyph = Gtk::make_managed<IconGlyph>(IconCodes::inventory, 22);
    glyph->set_size_request(44, 44);
    glyph->set_name("turn-sales-placeholder");
    glyph->get_style_context()->add_class("turn-sales-placeholder");
    return glyph;
  };
  // With no product id there is nothing to look a picture up by, so no image widget is created.
  if (productId.empty()) return placeholder();
  return Gtk::make_managed<EntityImage>(container, EntityType::product, productId, placeholder,
                                        EntityImageOptions{.width = 44, .height = 44, .cornerRadius = 8});
}

Gtk::Widget* turnSalesRow(ProviderContainer& container, const TurnProductSales& sold, const std::string& symbol,
                          int index) {
  const auto l10n = currentL10n();
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  // The index is the position after ranking, so row 0 is the top product and a product's row name
  // can change when the totals do.
  row->set_name("turn-sales-row-" + std::to_string(index));
  row->set_border_width(8);
  row->pack_start(*turnSalesPicture(container, sold.id), Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  auto* name = Gtk::make_managed<Gtk::Label>(sold.name);
  name->set_name("turn-sales-name");
  name->get_style_context()->add_class("turn-sales-name");
  name->set_xalign(0);
  // Together with the expanding text column, this cuts a long product name and leaves room for the
  // quantity and total.
  name->set_ellipsize(Pango::ELLIPSIZE_END);
  texts->pack_start(*name, Gtk::PACK_SHRINK);
  auto* below = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  auto* code = Gtk::make_managed<Gtk::Label>(sold.code);
  code->get_style_context()->add_class("turn-sales-code");
  below->pack_start(*code, Gtk::PACK_SHRINK);
  // The label is left out at zero, so products without returns show just their code on the second
  // line.
  if (sold.returned > 0) {
    auto* returned = Gtk::make_managed<Gtk::Label>(l10n->sDevueltosCount(sold.returned));
    returned->set_name("turn-sales-returned");
    returned->get_style_context()->add_class("turn-sales-returned");
    below->pack_start(*returned, Gtk::PACK_SHRINK);
  }
  texts->pack_start(*below, Gtk::PACK_SHRINK);
  row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  // Shows the quantity as it comes in the entry; the returned units are not subtracted here.
  auto* qty = Gtk::make_managed<TarvexChip>(TarvexChip::Options{
      .label = std::to_string(sold.qty), .foreground = "on_primary_container", .background = "primary_container"});
  qty->set_name("turn-sales-qty");
  row->pack_start(*qty, Gtk::PACK_SHRINK);
  // The symbol is fixed when the row is built, so a new currency needs the rows rebuilt.
  auto* total = Gtk::make_managed<CurrencyText>(container, sold.total,
                                                CurrencyText::Options{.prefix = symbol, .xalign = 1});
  total->set_name("turn-sales-total");
  total->get_style_context()->add_class("turn-sales-total");
  row->pack_start(*total, Gtk::PACK_SHRINK);
  return row;
}

}  // namespace

// The widgets come first and the subscriptions after them, because render() uses both content_ and
// faces_.
TurnSalesTab::TurnSalesTab(ProviderContainer& container, std::string turnId)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), container_(container), turnId_(std::move(turnId)) {
  set_name("turn-sales");
  set_border_width(12);
  content_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  faces_ = Gtk::make_managed<AsyncContent>(
      *content_, AsyncContent::Options{.name = "turn-sales",
                                       .errorTitle = std::string(currentL10n()->sErrorCargandoVentas())});
  pack_start(*faces_, Gtk::PACK_EXPAND_WIDGET);
  // render() shows only the children of content_, so the outer widgets have to be made visible
  // here.
  show_all();
  subscriptions_ += container_.listen(
      baseCurrencyProvider,
      [this](const AsyncValue<std::optional<CurrencyViewModel>>& base) {
        // There are two ways to have no currency: a null pointer when the provider has no value,
        // and an empty optional when it has one but no base currency is set. Both fall back to
        // "$".
        const auto* value = base.valueOrNull();
        const std::string symbol = value != nullptr && *value ? (*value)->symbol : "$";
        // Avoids a rebuild when the symbol is unchanged. Since symbol_ starts as "$", a base
        // currency that also uses "$" causes no extra render.
        if (symbol == symbol_) return;
        symbol_ = symbol;
        // render() reads symbol_, so the new symbol is stored before this call.
        render(container_.read(turnProductSalesProvider(turnId_)));
      },
      {}, true);
  subscriptions_ += container_.listen(
      turnProductSalesProvider(turnId_),
      [this](const AsyncValue<std::vector<TurnProductSales>>& sales) { render(sales); }, {}, true);
  // Draws the current state at once, without relying on a listener having been called.
  render(container_.read(turnProductSalesProvider(turnId_)));
}

void TurnSalesTab::render(const AsyncValue<std::vector<TurnProductSales>>& sales) {
  // The old rows go before the state is checked, so they are also dropped when the sales return to
  // loading or fail.
  clearChildren(*content_);
  const auto l10n = currentL10n();
  // Loading and error must be ruled out before value() is read below.
  if (sales.isLoading()) return faces_->showLoading();
  if (sales.hasError()) return faces_->showError(sales.error());
  if (sales.value().empty()) {
    return faces_->showEmpty(*Gtk::make_managed<EmptyState>(
        EmptyState::Options{.icon = IconCodes::pointOfSale, .title = std::string(l10n->sSinVentasEnEsteTurno())}));
  }
  // Ranks into a separate vector; the provider's list is const here and keeps its own order.
  const std::vector<TurnProductSales> rows = rankTurnProductSales(sales.value());
  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  // Counts rows, not units: two products sold 5 and 3 times give 2, not 8.
  auto* count = Gtk::make_managed<Gtk::Label>(l10n->sProductosDistintos(static_cast<std::int64_t>(rows.size())));
  count->set_name("turn-sales-count");
  header->pack_start(*count, Gtk::PACK_SHRINK);
  auto* note = Gtk::make_managed<Gtk::Label>(std::string(l10n->sTopPorTotal()));
  note->get_style_context()->add_class("turn-sales-note");
  header->pack_end(*note, Gtk::PACK_SHRINK);
  content_->pack_start(*header, Gtk::PACK_SHRINK);
  auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // A separator goes before each row except the first, so three rows get two separators and none
    // trails at the end.
    if (i > 0) list->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    list->pack_start(*turnSalesRow(container_, rows[i], symbol_, static_cast<int>(i)), Gtk::PACK_SHRINK);
  }
  // Only the list scrolls, so the count and note stay in view. With horizontal scrolling off, rows
  // have to fit the available width, which is where the cut names matter. The scrolled window is
  // new on each render, so an update starts the list at the top again.
  auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroll->add(*list);
  content_->pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);
  // The new widgets start hidden and are shown before the content face is switched in.
  content_->show_all();
  faces_->showContent();
}

// The subscriptions are the last member and are destroyed first, before the symbol and turn id
// their callbacks use.
TurnSalesTab::~TurnSalesTab() = default;

}  // namespace tarvex
