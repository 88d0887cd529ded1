// SPDX-License-Identifier: MIT
#include "features/common/errors/widget_liveness.h"
#include "features/common/inventory/inventory_item_search_field.h"

#include <glibmm/main.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/listbox.h>
#include <gtkmm/scrolledwindow.h>

#include <gtkmm/eventbox.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/currency/currency_popover.h"
#include "features/common/kit/follow_into.h"
#include "features/common/kit/clear_children.h"
#include "features/common/layout/card_list_parts.h"
#include "presentation/currency/currency_equivalence.h"
#include "repositories/currencies/currency_providers.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/theme/component_css.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/stocks/inventory_item_search.h"

namespace tarvex {
namespace {

// Offers the inventory items that match typed text in a list under an entry and hands the chosen
// one to the owner's callback. Typing, gaining focus and, while focused, new items lead to
// refreshMatches, which rebuilds the rows from offered_; a click or Enter leads to choose with a
// position in that same vector. The focus flag decides whether a refresh may show the list. With a
// provider container the field also follows the base currency and the currency list, which a
// price's popover uses while the pointer is on it.
const ComponentCss inventorySearchCss("inventory-item-search", R"(
.inventory-search-label { color: @on_surface_variant; font-size: 12px; }
.inventory-search-matches { background-color: @card_surface; border: 1px solid @outline_variant; border-radius: 8px; }
.inventory-search-name { color: @text_primary; font-weight: 600; }
.inventory-search-muted { color: @text_secondary; font-size: 12px; }
.inventory-search-low { color: @error; font-size: 12px; }
.inventory-search-badge { border-radius: 4px; padding: 0 4px; font-size: 11px; }
.inventory-search-badge-ingredient { background-color: @secondary_container; color: @on_secondary_container; }
.inventory-search-badge-product { background-color: @primary_container; color: @on_primary_container; }
)");

constexpr int kInventorySearchListHeight = 220;

}  // namespace

InventoryItemSearchField::InventoryItemSearchField(std::vector<InventoryItemViewModel> items,
                                                   InventoryItemSearchFieldOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4), items_(std::move(items)), options_(std::move(options)) {
  const auto l10n = currentL10n();
  auto* label = cardListLabel(options_.label.value_or(std::string(l10n->sBuscarProductoOIngrediente())),
                              "inventory-search-label");
  // The parts' names start with the field's own: a field named "search" has "search-label" and
  // "search-matches", so fields with different names stay apart.
  label->set_name(options_.name + "-label");
  pack_start(*label, Gtk::PACK_SHRINK);
  entry_ = Gtk::make_managed<Gtk::Entry>();
  entry_->set_name(options_.name);
  entry_->set_placeholder_text(options_.hint.value_or(std::string(l10n->sEscribeParaBuscar())));
  entry_->set_icon_from_icon_name("edit-find-symbolic", Gtk::ENTRY_ICON_PRIMARY);
  entry_->set_icon_tooltip_text(std::string(l10n->commonClearSearch()), Gtk::ENTRY_ICON_SECONDARY);
  entry_->signal_changed().connect([this] {
    const std::string text = entry_->get_text();
    entry_->set_icon_from_icon_name(text.empty() ? "" : "edit-clear-symbolic", Gtk::ENTRY_ICON_SECONDARY);
    // The owner hears of the text before the matching, so items it passes to setItems from this
    // callback are already in the list refreshed next.
    if (options_.onChanged) options_.onChanged(text);
    refreshMatches();
  });
  entry_->signal_icon_release().connect([this](Gtk::EntryIconPosition position, const GdkEventButton*) {
    if (position != Gtk::ENTRY_ICON_SECONDARY) return;
    entry_->set_text("");
    entry_->grab_focus();
    if (options_.onChanged) options_.onChanged("");
  });
  entry_->signal_activate().connect([this] {
    // Enter picks the highlighted entry: the first one unless the arrows moved it.
    Gtk::ListBoxRow* row = matches_->get_selected_row();
    const int index = row != nullptr ? row->get_index() : 0;
    if (!offered_.empty()) choose(static_cast<std::size_t>(index));
  });
  // Moves the highlight while the keyboard stays in the entry. Without a selection Down starts
  // from -1 and lands on 0, and Up goes from 0 to -1 and is clamped back to 0; with three matches,
  // Down on the last goes to 3 and is clamped to 2. The check for an empty list must come first,
  // as the clamp's upper bound would be -1. Connected with false, this runs before the entry's own
  // key handling, and returning true stops that.
  entry_->signal_key_press_event().connect(
      [this](GdkEventKey* event) {
        if (offered_.empty() || (event->keyval != GDK_KEY_Down && event->keyval != GDK_KEY_Up)) return false;
        Gtk::ListBoxRow* row = matches_->get_selected_row();
        int index = row != nullptr ? row->get_index() : (event->keyval == GDK_KEY_Down ? -1 : 0);
        index += event->keyval == GDK_KEY_Down ? 1 : -1;
        index = std::clamp(index, 0, static_cast<int>(offered_.size()) - 1);
        matches_->select_row(*matches_->get_row_at_index(index));
        return true;
      },
      false);
  entry_->signal_focus_in_event().connect([this](GdkEventFocus*) {
    focused_ = true;
    refreshMatches();
    return false;
  });
  entry_->signal_focus_out_event().connect([this](GdkEventFocus*) {
    // The flag drops at once but the list stays up for another 150 ms; the late check reads the
    // flag again, so focus that returns in that time keeps the list open.
    focused_ = false;
    // After the click that moved the focus onto an entry of the list.
    Glib::signal_timeout().connect_once(whileAlive(*this, [this] { if (!focused_) showMatches(false); }), 150);
    return false;
  });
  pack_start(*entry_, Gtk::PACK_SHRINK);

  scroller_ = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller_->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  // The list is as tall as its rows up to the maximum set next, and scrolls beyond that.
  scroller_->set_propagate_natural_height(true);
  scroller_->set_max_content_height(kInventorySearchListHeight);
  scroller_->get_style_context()->add_class("inventory-search-matches");
  matches_ = Gtk::make_managed<Gtk::ListBox>();
  matches_->set_name(options_.name + "-matches");
  matches_->set_selection_mode(Gtk::SELECTION_SINGLE);
  matches_->set_activate_on_single_click(true);
  matches_->signal_row_activated().connect(
      [this](Gtk::ListBoxRow* row) { choose(static_cast<std::size_t>(row->get_index())); });
  scroller_->add(*matches_);
  // Keeps an owner's show_all from revealing the list while nothing is offered; its visibility is
  // left to showMatches.
  scroller_->set_no_show_all(true);
  pack_start(*scroller_, Gtk::PACK_SHRINK);

  // Without a container there are no currencies to follow, and makePrice gives plain labels. Setup
  // that every field needs has to stay above this return.
  if (options_.container == nullptr) return;
  subscriptions_ += options_.container->listen(
      baseCurrencyProvider,
      [this](const AsyncValue<std::optional<CurrencyViewModel>>& base) {
        const auto* value = base.valueOrNull();
        baseCode_ = baseCurrencyCode(value != nullptr ? *value : std::nullopt);
      },
      {}, true);
  // The callback is empty because currencies_ is read when the pointer enters a price, so a change
  // needs no redraw.
  subscriptions_ += followValueInto(*options_.container, currenciesStreamProvider, currencies_, [] {});
}

// A price popover still open when the field goes away is closed with it.
InventoryItemSearchField::~InventoryItemSearchField() {
  for (auto& [price, popover] : popovers_)
    if (popover) popover->remove();
}

Gtk::Widget* InventoryItemSearchField::makePrice(const std::string& text, double amount) {
  auto* label = cardListLabel(text, "inventory-search-muted");
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  if (options_.container == nullptr) return label;
  // A label has no window of its own in GTK 3, so the event box around it receives the enter and
  // leave events.
  auto* hover = Gtk::make_managed<Gtk::EventBox>();
  hover->add(*label);
  hover->add_events(Gdk::ENTER_NOTIFY_MASK | Gdk::LEAVE_NOTIFY_MASK);
  // The cursor belongs to the window, which exists only once the widget is realized.
  hover->signal_realize().connect([hover] {
    if (auto window = hover->get_window()) window->set_cursor(Gdk::Cursor::create(hover->get_display(), "pointer"));
  });
  hover->signal_enter_notify_event().connect([this, hover, amount](GdkEventCrossing*) {
    // The lookup adds an empty slot for this price, and the slot stays empty when there is no
    // other currency to show. That is why the loops over popovers_ test each entry before removing
    // it.
    auto& open = popovers_[hover];
    if (open && open->isInserted()) return false;
    if (!hasOtherCurrencies(currencies_, baseCode_)) return false;
    open = CurrencyPopup::show(baseCode_, *hover, currencies_, amount, /*showBackdrop=*/false);
    return false;
  });
  hover->signal_leave_notify_event().connect([this, hover](GdkEventCrossing*) {
    const auto open = popovers_.find(hover);
    if (open == popovers_.end()) return false;
    if (open->second) open->second->remove();
    popovers_.erase(open);
    return false;
  });
  return hover;
}

void InventoryItemSearchField::setItems(std::vector<InventoryItemViewModel> items) {
  items_ = std::move(items);
  if (focused_) refreshMatches();
}

void InventoryItemSearchField::refreshMatches() {
  // The popovers are anchored to prices inside the rows and keyed by those widgets, so they have
  // to go before the rows are cleared.
  for (auto& [price, popover] : popovers_)
    if (popover) popover->remove();
  popovers_.clear();
  clearChildren(*matches_);
  offered_ = matchingInventoryItems(items_, entry_->get_text());
  // One row per match, in the same order: a row's index is its position in offered_, which choose
  // relies on.
  for (const InventoryItemViewModel* item : offered_) matches_->append(*makeEntryRow(*item));
  // The scroller ignores show_all, so the list and its new rows are shown from here.
  matches_->show_all();
  showMatches(focused_ && !offered_.empty());
}

void InventoryItemSearchField::showMatches(bool shown) {
  scroller_->set_visible(shown);
  if (shown) scroller_->show_all();
}

void InventoryItemSearchField::choose(std::size_t index) {
  // Also catches a row index of -1, which the callers' cast to size_t turns into a huge number.
  if (index >= offered_.size()) return;
  // A copy, because set_text below fires the changed handler, which refills offered_ and may let
  // the owner replace items_; a pointer or reference could dangle by the time onSelected runs.
  const InventoryItemViewModel item = *offered_[index];
  entry_->set_text(itemName(item));
  // Has to follow set_text: its refresh shows the list again when the entry has the focus and the
  // chosen name still matches.
  showMatches(false);
  if (options_.onSelected) options_.onSelected(item);
}

Gtk::Widget* InventoryItemSearchField::makeEntryRow(const InventoryItemViewModel& item) {
  const auto l10n = currentL10n();
  auto* row = Gtk::make_managed<Gtk::ListBoxRow>();
  row->set_name(options_.name + "-match-" + itemId(item));
  auto* lines = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  lines->set_margin_start(12);
  lines->set_margin_end(12);
  lines->set_margin_top(6);
  lines->set_margin_bottom(6);
  lines->pack_start(*cardListLabel(itemName(item), "inventory-search-name"), Gtk::PACK_SHRINK);
  auto* subtitle = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  if (options_.showTypeBadge) {
    const bool ingredient = std::holds_alternative<IngredientViewModel>(item);
    auto* badge = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 2);
    badge->get_style_context()->add_class("inventory-search-badge");
    badge->get_style_context()->add_class(ingredient ? "inventory-search-badge-ingredient"
                                                     : "inventory-search-badge-product");
    badge->pack_start(*Gtk::make_managed<IconGlyph>(ingredient ? IconCodes::eco : IconCodes::inventory, 12),
                      Gtk::PACK_SHRINK);
    badge->pack_start(*Gtk::make_managed<Gtk::Label>(std::string(ingredient ? l10n->sIngrediente() : l10n->sProducto())),
                      Gtk::PACK_SHRINK);
    subtitle->pack_start(*badge, Gtk::PACK_SHRINK);
  }
  const InventoryItemSubtitle texts = inventoryItemSubtitle(item);
  subtitle->pack_start(*cardListLabel(texts.priceLabel, "inventory-search-muted"), Gtk::PACK_SHRINK);
  // The label gets the formatted text, while the popover needs the bare amount. The visit reads
  // the same field from either kind of item.
  Gtk::Widget* price =
      makePrice(texts.price, std::visit([](const auto& value) { return value.unitaryPriceBuy; }, item));
  price->set_name(options_.name + "-price-" + itemId(item));
  subtitle->pack_start(*price, Gtk::PACK_SHRINK);
  auto* stock = cardListLabel(texts.stock, texts.lowStock ? "inventory-search-low" : "inventory-search-muted");
  stock->set_name(options_.name + "-stock-" + itemId(item));
  subtitle->pack_start(*stock, Gtk::PACK_SHRINK);
  lines->pack_start(*subtitle, Gtk::PACK_SHRINK);
  row->add(*lines);
  return row;
}

}  // namespace tarvex
