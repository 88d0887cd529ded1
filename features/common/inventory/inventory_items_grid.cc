// SPDX-License-Identifier: MIT
#include "features/common/errors/widget_liveness.h"
#include "features/common/inventory/inventory_items_grid.h"

#include <glibmm/main.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>

#include "core/l10n/app_localizations.h"
#include "data/enums/entity_type.h"
#include "features/common/currency/currency_text.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/images/entity_images.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/kit/clear_children.h"
#include "features/common/layout/chips.h"
#include "features/common/theme/component_css.h"
#include "presentation/formatting/stock_quantity_format.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {
namespace {

// Builds the picture cards for products and ingredients and lays them out in a vertically
// scrolling grid that grows as the user nears its end. Setting a list clears the old cards and
// builds the first page; scrolling then appends further pages from the same stored list. A change
// of width is handled apart from that: it queues a layout pass that sets the column count and
// resizes the cards already made. The two paths meet in the remembered card height, which later
// pages apply to their new cards. A card works from its own copy of the item and the callbacks,
// and asks for confirmation before it deletes.
const ComponentCss inventoryCardCss("inventory-card", R"(
.inventory-card { background-color: @card_surface; border: 1px solid @outline_variant; border-radius: 12px; padding: 0; }
.inventory-card:hover { border-color: @outline; margin-top: -2px; margin-bottom: 2px; }
.inventory-card-placeholder { background-color: @surface_container_high; color: @on_surface_variant; }
.inventory-card-name { color: @text_inverted; font-weight: 600; }
.inventory-card-shade { background-image: linear-gradient(to bottom, alpha(@scrim, 0) 45%, alpha(@scrim, 0.65)); }
.inventory-card-action { border-radius: 16px; min-width: 28px; min-height: 28px; padding: 2px; }
.inventory-card-edit { background-color: @primary_container; color: @on_primary_container; }
.inventory-card-delete { background-color: @error_container; color: @on_error_container; }
.inventory-card-inactive { background-color: @surface_container_high; border-radius: 14px; padding: 4px; }
)");

// Cards built per step. A list of 100 items is shown as 48, then 96, then 100 cards.
constexpr std::size_t kInventoryGridPage = 48;
constexpr int kInventoryCardImageSize = 180;

bool isLow(const InventoryItemViewModel& item) { return isStockMin(item); }

// Shared by the edit and delete buttons. Keyboard focus is refused here for the same reason as on
// the card's body: a click must not draw the scanner's typing away from the screen. With only an
// icon inside, the tooltip is the one text that explains the button.
Gtk::Button* cardAction(int icon, const std::string& name, const char* cssClass, const std::string& tooltip) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_name(name);
  button->set_relief(Gtk::RELIEF_NONE);
  button->set_tooltip_text(tooltip);
  button->set_can_focus(false);
  button->add(*Gtk::make_managed<IconGlyph>(icon, 16));
  button->get_style_context()->add_class("inventory-card-action");
  button->get_style_context()->add_class(cssClass);
  return button;
}

}  // namespace

// Both kinds of item carry a stock field, so one generic visitor reads it whichever the variant
// holds. The wording follows isLow, the same test that picks the chip's colours and icon, so text
// and colour agree.
std::string inventoryStockChipText(const InventoryItemViewModel& item) {
  const auto l10n = currentL10n();
  const double stock = std::visit([](const auto& value) { return value.stock; }, item);
  const std::string quantity = formatStockQuantity(stock);
  return isLow(item) ? l10n->sArg0Disponibles(quantity) : l10n->sArg0EnStock(quantity);
}

// Item and options are kept as members because the click handlers read them long after the
// constructor has returned. The handlers capture the card itself, which works because the buttons
// are its descendants and go away with it.
InventoryItemCard::InventoryItemCard(ProviderContainer& container, InventoryItemViewModel item,
                                     const InventoryItemCardOptions& options)
    : item_(std::move(item)), options_(options) {
  const auto l10n = currentL10n();
  const std::string id = itemId(item_);
  auto* body = Gtk::make_managed<Gtk::Button>();
  body->set_name("inventory-card-" + id);
  body->set_relief(Gtk::RELIEF_NONE);
  body->set_can_focus(false);  // a scanner keeps typing into the screen's listener
  body->get_style_context()->add_class("inventory-card");
  if (!options_.tooltip.empty()) body->set_tooltip_text(options_.tooltip);
  // The button's child is a box of pictures and labels rather than a plain caption, so the item's
  // name is set explicitly for screen readers.
  setAccessibleName(*body, itemName(item_));
  body->signal_clicked().connect([this] {
    if (options_.onTap) options_.onTap(item_);
  });
  // Null means the item is an ingredient. The entity type, the price and the inactive mark below
  // all depend on this pointer.
  const auto* product = std::get_if<ProductViewModel>(&item_);

  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  auto* overlay = Gtk::make_managed<Gtk::Overlay>();
  const EntityType entity = product != nullptr ? EntityType::product : EntityType::ingredient;
  auto* image = Gtk::make_managed<EntityImage>(
      container, entity, id, entityGlyphPlaceholder(entity, "inventory-card-placeholder", 48),
      EntityImageOptions{.width = kInventoryCardImageSize, .height = kInventoryCardImageSize, .cornerRadius = std::nullopt});
  image->set_hexpand(true);
  image->set_vexpand(true);
  overlay->add(*image);
  auto* shade = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  shade->get_style_context()->add_class("inventory-card-shade");
  shade->set_valign(Gtk::ALIGN_FILL);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  texts->set_valign(Gtk::ALIGN_END);
  texts->set_vexpand(true);
  texts->set_margin_start(10);
  texts->set_margin_end(10);
  texts->set_margin_bottom(8);
  auto* name = Gtk::make_managed<Gtk::Label>(itemName(item_));
  name->set_xalign(0);
  name->set_lines(2);
  name->set_line_wrap(true);
  name->set_ellipsize(Pango::ELLIPSIZE_END);
  name->get_style_context()->add_class("inventory-card-name");
  texts->pack_start(*name, Gtk::PACK_SHRINK);
  // Products show what they sell for, ingredients what they cost to buy. The std::get is reached
  // only when the item is not a product; on the wrong alternative it would throw.
  const double price = product != nullptr ? product->unitaryPriceSell
                                          : std::get<IngredientViewModel>(item_).unitaryPriceBuy;
  auto* amount = Gtk::make_managed<CurrencyText>(container, price, CurrencyText::Options{.showCode = true});
  amount->set_name("inventory-card-price-" + id);
  texts->pack_start(*amount, Gtk::PACK_SHRINK);
  shade->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  overlay->add_overlay(*shade);
  // The shade covers the whole picture to darken its lower part under the texts. Without
  // pass-through it would take the pointer events meant for what lies beneath it.
  overlay->set_overlay_pass_through(*shade, true);

  // Only products are checked for being inactive; an ingredient never gets this mark.
  if (product != nullptr && !product->active) {
    auto* inactive = Gtk::make_managed<IconGlyph>(IconCodes::visibilityOff, 16);
    inactive->set_name("inventory-card-inactive-" + id);
    inactive->set_tooltip_text("Producto inactivo");
    inactive->get_style_context()->add_class("inventory-card-inactive");
    inactive->set_halign(Gtk::ALIGN_START);
    inactive->set_valign(Gtk::ALIGN_START);
    inactive->set_margin_start(8);
    inactive->set_margin_top(8);
    overlay->add_overlay(*inactive);
  }
  column->pack_start(*overlay, Gtk::PACK_EXPAND_WIDGET);
  // The buttons lie over the card, beside its tap area rather than inside
  // it: a button inside the tap button would never get the click.
  Gtk::Box* actions = nullptr;
  // An empty callback means no button, and with both empty the row is not created at all. The
  // handlers can therefore call their callback without testing it again.
  if (options_.onEdit || options_.onDelete) {
    actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    actions->set_halign(Gtk::ALIGN_END);
    actions->set_valign(Gtk::ALIGN_START);
    actions->set_margin_end(9);
    actions->set_margin_top(9);
    if (options_.onEdit) {
      auto* edit = cardAction(IconCodes::edit, "inventory-card-edit-" + id, "inventory-card-edit",
                              std::string(l10n->commonEdit()));
      edit->signal_clicked().connect([this] { options_.onEdit(item_); });
      actions->pack_start(*edit, Gtk::PACK_SHRINK);
    }
    if (options_.onDelete) {
      auto* remove = cardAction(IconCodes::deleteOutline, "inventory-card-delete-" + id, "inventory-card-delete",
                                std::string(l10n->commonDelete()));
      remove->signal_clicked().connect([this] { confirmDelete(); });
      actions->pack_start(*remove, Gtk::PACK_SHRINK);
    }
  }

  // Without onlyLowStockChip the chip is always there; with it, only low items have one. An item
  // with plenty of stock thus shows a chip in the first case and none in the second.
  showsChip_ = !options_.onlyLowStockChip || isLow(item_);
  if (showsChip_) {
    const bool low = isLow(item_);
    auto* chip = Gtk::make_managed<TarvexChip>(TarvexChip::Options{
        .label = inventoryStockChipText(item_),
        .foreground = low ? "on_error_container" : "on_surface_variant",
        .background = low ? "error_container" : "surface_container_high",
        .icon = low ? IconCodes::warning : IconCodes::inventory});
    chip->set_name("inventory-card-chip-" + id);
    chip->set_halign(Gtk::ALIGN_START);
    chip->set_margin_start(8);
    chip->set_margin_top(6);
    chip->set_margin_bottom(6);
    column->pack_start(*chip, Gtk::PACK_SHRINK);
  }
  body->add(*column);
  add(*body);
  // Added to the card's own overlay after the body, so the buttons are drawn above it and receive
  // their clicks first.
  if (actions != nullptr) add_overlay(*actions);
}

// Runs only from the delete button, which exists only when onDelete is set. Callback and item are
// copied into locals so that the dialog's closure owns them: the grid may replace its cards while
// the question is still open, and the confirmation must not reach back into a destroyed card.
void InventoryItemCard::confirmDelete() {
  const auto l10n = currentL10n();
  const bool product = std::holds_alternative<ProductViewModel>(item_);
  InventoryItemAction onDelete = options_.onDelete;
  InventoryItemViewModel item = item_;
  showBinaryDialog(*get_child(), BinaryDialogOptions{
                              .title = product ? "Eliminar producto" : "Eliminar ingrediente",
                              .message = std::string(product ? l10n->sEstaSeguroQueDeseaEliminarEsteProducto()
                                                             : l10n->sEstaSeguroQueDeseaEliminarEsteIngrediente()),
                              .onConfirmed = [onDelete, item] { onDelete(item); },
                              .isDestructive = true});
}

// The closing applyLayout(0) gives the grid columns and spacing before its width is known; card
// heights wait for the first real allocation.
InventoryItemGrid::InventoryItemGrid(ProviderContainer& container, InventoryItemCardOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), container_(container), options_(std::move(options)) {
  scroller_ = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller_->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  cards_ = Gtk::make_managed<Gtk::FlowBox>();
  cards_->set_name("inventory-grid");
  cards_->set_selection_mode(Gtk::SELECTION_NONE);
  cards_->set_homogeneous(true);
  cards_->set_valign(Gtk::ALIGN_START);
  cards_->set_margin_start(kInventoryGridMargin);
  cards_->set_margin_end(kInventoryGridMargin);
  cards_->set_margin_top(kInventoryGridMargin);
  cards_->set_margin_bottom(96);
  scroller_->add(*cards_);
  scroller_->get_vadjustment()->signal_value_changed().connect([this] {
    auto adjustment = scroller_->get_vadjustment();
    // Loads more once less than about one viewport is left below the visible part. With a page
    // size of 600 and an upper bound of 3000, this starts at a scroll value of 1800, where the
    // view ends at 2400.
    if (adjustment->get_value() + adjustment->get_page_size() * 2 >= adjustment->get_upper()) appendPage();
  });
  pack_start(*scroller_, Gtk::PACK_EXPAND_WIDGET);
  applyLayout(0);
}

InventoryItemGrid::~InventoryItemGrid() = default;

// Replaces the whole list. The counter must return to zero before appendPage, which continues from
// it; a leftover count would skip the start of the new list. An empty list leaves the grid without
// cards.
void InventoryItemGrid::setItems(std::vector<InventoryItemViewModel> items) {
  clearChildren(*cards_);
  items_ = std::move(items);
  shown_ = 0;
  appendPage();
}

// Continues at shown_, which is both the number of cards built and the index of the next item. The
// end is capped at the list's size, so a call after the last item does nothing and a short last
// page is fine.
void InventoryItemGrid::appendPage() {
  const std::size_t end = std::min(items_.size(), shown_ + kInventoryGridPage);
  for (; shown_ < end; ++shown_) {
    auto* card = Gtk::make_managed<InventoryItemCard>(container_, items_[shown_], options_);
    cards_->add(*card);
    // FlowBox wraps the card in a cell of its own, and that cell could take keyboard focus even
    // though the card's buttons refuse it.
    if (Gtk::Widget* cell = card->get_parent()) cell->set_can_focus(false);
    // Zero until a layout with a real width has run. Cards made before that get their height from
    // applyLayout instead.
    if (cardHeight_ > 0) card->set_size_request(-1, cardHeight_);
    card->show_all();
    // show_all works downwards from the card, so the wrapping cell above it is shown separately.
    if (Gtk::Widget* cell = card->get_parent()) cell->show();
  }
}

// Reacts to width alone, since a new height changes neither columns nor card size. The layout is
// put off to an idle callback because it changes size requests, which should not happen in the
// middle of an allocation. The callback reads width_ when it runs, so after several quick changes
// the latest width counts. whileAlive covers a grid that is destroyed before then.
void InventoryItemGrid::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  if (allocation.get_width() == width_) return;
  width_ = allocation.get_width();
  Glib::signal_idle().connect_once(whileAlive(*this, [this] { applyLayout(width_); }));
}

// Equal minimum and maximum pin the column count. The width left after margins and gaps is shared
// between the columns, and the height follows from the aspect ratio: 620 usable pixels in 3
// columns give 206, and at a ratio of 0.8 a height of 257. The floor of 80 keeps a very narrow
// grid from producing tiny or negative heights.
void InventoryItemGrid::applyLayout(int width) {
  layout_ = inventoryGridLayout(width);
  cards_->set_min_children_per_line(static_cast<guint>(layout_.columns));
  cards_->set_max_children_per_line(static_cast<guint>(layout_.columns));
  cards_->set_column_spacing(static_cast<guint>(layout_.gap));
  cards_->set_row_spacing(static_cast<guint>(layout_.gap));
  if (width <= 0) return;
  const int usable = width - 2 * kInventoryGridMargin - (layout_.columns - 1) * layout_.gap;
  const int cardWidth = std::max(80, usable / layout_.columns);
  const int cardHeight = static_cast<int>(cardWidth / layout_.aspectRatio);
  cardHeight_ = cardHeight;
  // Cards already on screen are resized here; only the height is requested, as the width is left
  // to the FlowBox.
  for (Gtk::Widget* cell : cards_->get_children()) {
    if (auto* flowCell = dynamic_cast<Gtk::FlowBoxChild*>(cell)) {
      if (Gtk::Widget* card = flowCell->get_child()) card->set_size_request(-1, cardHeight);
    }
  }
}

}  // namespace tarvex
