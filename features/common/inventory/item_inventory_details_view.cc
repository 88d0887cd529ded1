// SPDX-License-Identifier: MIT
#include "features/common/inventory/item_inventory_details_view.h"

#include <gtkmm/button.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>

#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "data/enums/entity_type.h"
#include "data/enums/enum_support.h"
#include "features/common/currency/currency_text.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/images/entity_images.h"
#include "features/common/layout/card_list_parts.h"
#include "features/common/layout/containers.h"
#include "features/common/layout/placeholders.h"
#include "features/common/theme/component_css.h"
#include "features/products/product_recipe_dialog.h"
#include "presentation/formatting/stock_quantity_format.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/stocks/item_details_texts.h"
#include "repositories/areas/area_providers.h"

namespace tarvex {
namespace {

// Shows one product or ingredient as a read-only column of titled sections. The constructor stores
// the item and builds the sections from top to bottom; general information, prices and images
// appear for both kinds, while status and recipe are for products only. The section methods fill a
// shared panel style with label-over-value fields and wrap the result under an icon and title.
// Nearly everything is read once from the stored item. The area name is the exception: its label
// starts as a dash and is filled through a provider subscription set up after the sections exist.
const ComponentCss itemDetailsCss("item-details", R"(
.item-details-panel { background-color: @card_surface; border: 1px solid @outline_variant; border-radius: 12px; padding: 16px; }
.item-details-label { color: @text_secondary; font-size: 12px; font-weight: 500; }
.item-details-value { color: @text_primary; font-size: 15px; font-weight: 500; }
.item-details-title { color: @text_primary; font-weight: 600; }
.item-details-pill { background-color: @primary_container; color: @on_primary_container; border-radius: 12px; padding: 2px 10px; }
.item-details-muted { color: @text_secondary; }
)");

// A label over its value (or a widget in its place).
Gtk::Box* infoField(const std::string& label, const std::string& value, int maxLines, const std::string& name = {},
                    Gtk::Widget* child = nullptr, Gtk::Label** valueOut = nullptr) {
  auto* field = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  field->pack_start(*cardListLabel(label, "item-details-label"), Gtk::PACK_SHRINK);
  // A given child takes the value's place: value, maxLines and name are then unused and valueOut
  // is not written. Callers that want the label back must therefore pass no child.
  if (child != nullptr) {
    field->pack_start(*child, Gtk::PACK_SHRINK);
  } else {
    auto* text = cardListLabel(value, "item-details-value", name);
    text->set_ellipsize(Pango::ELLIPSIZE_END);
    text->set_lines(maxLines);
    // A single-line field stays unwrapped and ends in an ellipsis when too long; a field with more
    // lines wraps up to its limit first. The description, with 3, is the one that wraps.
    text->set_line_wrap(maxLines > 1);
    field->pack_start(*text, Gtk::PACK_SHRINK);
    // Hands the label to a caller that will change its text later, as the area field does.
    if (valueOut != nullptr) *valueOut = text;
  }
  return field;
}

// The bordered card that the sections put their content in. Callers pack into it from top to
// bottom.
Gtk::Box* panel() {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  box->get_style_context()->add_class("item-details-panel");
  return box;
}

// Places an icon and title above content that is already built. The content is packed into the new
// box, so it must not have a parent yet.
Gtk::Box* section(int icon, const std::string& title, Gtk::Widget& content) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  box->pack_start(*Gtk::make_managed<SectionLabel>(icon, title), Gtk::PACK_SHRINK);
  box->pack_start(content, Gtk::PACK_SHRINK);
  return box;
}

}  // namespace

// The order of the calls is the order on screen. generalSection must also run before the
// subscription at the end, because it creates the area label that the callback writes to.
ItemInventoryDetailsView::ItemInventoryDetailsView(ProviderContainer& container, InventoryItemViewModel item)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 24), container_(container), item_(std::move(item)) {
  set_name("item-details");
  pack_start(*generalSection(), Gtk::PACK_SHRINK);
  pack_start(*pricesSection(), Gtk::PACK_SHRINK);
  // Points into the stored item, so it stays valid through the constructor. Null means an
  // ingredient, which skips the status, the recipe and the area subscription.
  const auto* product = std::get_if<ProductViewModel>(&item_);
  if (product != nullptr) pack_start(*statusSection(*product), Gtk::PACK_SHRINK);
  pack_start(*imagesSection(), Gtk::PACK_SHRINK);
  if (product != nullptr) pack_start(*ingredientsSection(*product), Gtk::PACK_SHRINK);
  show_all();
  if (product != nullptr) {
    // Copied so that the callback holds its own value instead of a pointer into the item.
    const std::optional<std::string> areaId = product->areaId;
    // Only products subscribe, since only they have an area label; for an ingredient area_ would
    // have nothing to point to. The subscription is kept in a member so that it lasts beyond the
    // constructor.
    areas_ = container_.listen(
        getAreasProvider,
        [this, areaId](const AsyncValue<std::vector<Area>>& areas) {
          // Runs for each state the provider reports. While there is no list of areas, nothing is
          // passed in its place and detailsAreaName decides what to show; once the list is there,
          // the name is looked up by the product's area id.
          area_->set_text(detailsAreaName(areas.hasValue() ? std::optional(areas.value()) : std::nullopt, areaId));
        },
        {}, true);
  }
}

ItemInventoryDetailsView::~ItemInventoryDetailsView() = default;

// Name and code share the first row in equal widths, then come the area, for products only, and
// the description. Separators stand between the rows, and the one after the area is added together
// with it, so an ingredient does not end up with two in a row.
Gtk::Widget* ItemInventoryDetailsView::generalSection() {
  const auto l10n = currentL10n();
  auto* content = panel();
  auto* first = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
  first->set_homogeneous(true);
  first->pack_start(*infoField(std::string(l10n->productNameLabel()), itemName(item_), 1, "item-details-name"),
                    Gtk::PACK_EXPAND_WIDGET);
  // Code and description exist on both kinds of item and are read with a generic visitor. orDash
  // supplies the text for a field without content.
  const std::string code = std::visit([](const auto& value) { return value.code; }, item_);
  first->pack_start(*infoField(std::string(l10n->productCodeLabel()), orDash(code), 1, "item-details-code"),
                    Gtk::PACK_EXPAND_WIDGET);
  content->pack_start(*first, Gtk::PACK_SHRINK);
  content->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
  if (std::holds_alternative<ProductViewModel>(item_)) {
    // The dash is what the user sees until the constructor's subscription delivers a name. Passing
    // the address of area_ is what connects this label to that callback.
    content->pack_start(*infoField(std::string(l10n->productAreaLabel()), "-", 1, "item-details-area", nullptr, &area_),
                        Gtk::PACK_SHRINK);
    content->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
  }
  const auto description = std::visit([](const auto& value) { return value.description; }, item_);
  content->pack_start(*infoField(std::string(l10n->productDescriptionLabel()), orDash(description), 3,
                                 "item-details-description"),
                      Gtk::PACK_SHRINK);
  return section(IconCodes::info, std::string(l10n->productGeneralInfo()), *content);
}

// Two panels of equal width, prices on the left and stock on the right. Both kinds of item have a
// buying price, a stock and a minimum; the selling price belongs to products alone.
Gtk::Widget* ItemInventoryDetailsView::pricesSection() {
  const auto l10n = currentL10n();
  const auto* product = std::get_if<ProductViewModel>(&item_);
  // The recipe is optional, so its presence is tested before its size. A product with no recipe
  // and one with an empty recipe are treated alike.
  const bool hasRecipe = product != nullptr && product->ingredients && !product->ingredients->empty();
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
  row->set_homogeneous(true);
  auto* prices = panel();
  prices->pack_start(*cardListLabel(std::string(l10n->sPrecios()), "item-details-title"), Gtk::PACK_SHRINK);
  const double buy = std::visit([](const auto& value) { return value.unitaryPriceBuy; }, item_);
  // One set of options for both amounts, so buying and selling price are displayed the same way.
  const CurrencyText::Options money{.showCode = true, .showHint = true};
  // The amount is unitaryPriceBuy in either case and only the caption changes: a product made from
  // a recipe calls it production cost, while other products and ingredients call it purchase
  // price.
  auto* buyField = infoField(std::string(hasRecipe ? l10n->sCostoDeProduccion() : l10n->sPrecioDeCompra()), "", 1, {},
                             Gtk::make_managed<CurrencyText>(container_, buy, money));
  // infoField packs its caption first, so the front child is the label. A change to that order
  // would put this name on the amount instead.
  buyField->get_children().front()->set_name("item-details-buy-label");
  prices->pack_start(*buyField, Gtk::PACK_SHRINK);
  // A null child makes infoField fall back to its text, so an ingredient shows a dash where a
  // product shows its selling price.
  prices->pack_start(*infoField(std::string(l10n->productSalePrice()), "-", 1, "item-details-sell",
                                product != nullptr
                                    ? Gtk::make_managed<CurrencyText>(container_, product->unitaryPriceSell, money)
                                    : nullptr),
                     Gtk::PACK_SHRINK);
  row->pack_start(*prices, Gtk::PACK_EXPAND_WIDGET);
  auto* stock = panel();
  stock->pack_start(*cardListLabel(std::string(l10n->sInventario()), "item-details-title"), Gtk::PACK_SHRINK);
  const double onHand = std::visit([](const auto& value) { return value.stock; }, item_);
  // The cast gives the visitor the same return type for both kinds, which std::visit requires, and
  // the type formatStockQuantity is also given for the current stock.
  const double minimum = std::visit([](const auto& value) { return static_cast<double>(value.stockMin); }, item_);
  stock->pack_start(*infoField(std::string(l10n->productCurrentStock()), formatStockQuantity(onHand), 1,
                               "item-details-stock"),
                    Gtk::PACK_SHRINK);
  stock->pack_start(*infoField(std::string(l10n->productMinStock()), formatStockQuantity(minimum), 1,
                               "item-details-stock-min"),
                    Gtk::PACK_SHRINK);
  row->pack_start(*stock, Gtk::PACK_EXPAND_WIDGET);
  return section(IconCodes::attachMoney, std::string(l10n->productPricesTitle()), *row);
}

// Takes the product by reference because the constructor calls it only after finding one. The
// title and the explaining line both follow the active flag, while the pill at the end takes its
// wording from the product's own activeText.
Gtk::Widget* ItemInventoryDetailsView::statusSection(const ProductViewModel& product) {
  const auto l10n = currentL10n();
  auto* content = panel();
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  row->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::checkCircle, 24), Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  texts->pack_start(*cardListLabel(std::string(product.active ? l10n->sProductoActivoEstado() : l10n->sProductoInactivoEstado()),
                                  "item-details-title", "item-details-status"),
                    Gtk::PACK_SHRINK);
  auto* line = cardListLabel(std::string(product.active ? l10n->sElProductoEstaVisibleYDisponible()
                                                       : l10n->sElProductoEstaOcultoYNoDisponible()),
                            "item-details-muted");
  line->set_line_wrap(true);
  line->set_lines(2);
  texts->pack_start(*line, Gtk::PACK_SHRINK);
  // The texts take the spare width, which pushes the pill to the right edge.
  row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  auto* pill = cardListLabel(product.activeText(), "item-details-pill");
  pill->set_valign(Gtk::ALIGN_CENTER);
  row->pack_start(*pill, Gtk::PACK_SHRINK);
  content->pack_start(*row, Gtk::PACK_SHRINK);
  return section(IconCodes::tune, std::string(l10n->productStatus()), *content);
}

// The gallery is told which kind of entity and which id to show, and receives a function that
// builds the widget for the case without pictures. That function captures nothing and fetches the
// translations itself, so it does not depend on this method's locals whenever it is called.
Gtk::Widget* ItemInventoryDetailsView::imagesSection() {
  const auto l10n = currentL10n();
  auto* content = panel();
  const EntityType kind = std::holds_alternative<ProductViewModel>(item_) ? EntityType::product : EntityType::ingredient;
  content->pack_start(*Gtk::make_managed<EntityImageGallery>(
                          container_, kind, itemId(item_),
                          [] {
                            auto* none = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
                            none->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::brokenImage, 40), Gtk::PACK_SHRINK);
                            auto* text = Gtk::make_managed<Gtk::Label>(std::string(currentL10n()->sNoHayImagenesDisponibles()));
                            text->get_style_context()->add_class("item-details-muted");
                            none->pack_start(*text, Gtk::PACK_SHRINK);
                            return none;
                          }),
                      Gtk::PACK_SHRINK);
  return section(IconCodes::addPhoto, std::string(l10n->productImagesTitle()), *content);
}

// Shows either a notice that there are no ingredients or a table of them with a button for the
// recipe dialog. A missing recipe and an empty one both lead to the notice.
Gtk::Widget* ItemInventoryDetailsView::ingredientsSection(const ProductViewModel& product) {
  const auto l10n = currentL10n();
  auto* content = panel();
  content->set_name("item-details-recipe");
  const auto& recipe = product.ingredients;
  if (!recipe || recipe->empty()) {
    content->pack_start(*Gtk::make_managed<EmptyInfo>(
                            EmptyInfo::Options{.icon = IconCodes::coffee, .text = std::string(l10n->productNoIngredients())}),
                        Gtk::PACK_SHRINK);
  } else {
    auto* table = Gtk::make_managed<Gtk::Grid>();
    table->set_column_homogeneous(false);
    table->set_row_spacing(8);
    table->set_column_spacing(16);
    auto* nameHead = cardListLabel(std::string(l10n->sIngrediente()), "item-details-label");
    // The name column takes all the spare width, leaving the quantity column as wide as its
    // content.
    nameHead->set_hexpand(true);
    table->attach(*nameHead, 0, 0);
    table->attach(*cardListLabel(std::string(l10n->sCantidad()), "item-details-label"), 1, 0);
    // Row 0 holds the headings, so a recipe of three ingredients fills rows 1 to 3.
    int rowIndex = 1;
    for (const ProductIngredientsModel& line : *recipe) {
      table->attach(*cardListLabel(line.ingredient.name, "item-details-value"), 0, rowIndex);
      // Joins quantity and unit in one cell, the unit written as the enum's name. The ingredient's
      // id in the widget name lets a single line be found.
      table->attach(*cardListLabel(recipeQuantityText(line.quantity) + " " + std::string(enumName(line.ingredient.unit)),
                                  "item-details-title", "item-details-recipe-" + line.ingredient.id),
                    1, rowIndex);
      ++rowIndex;
    }
    content->pack_start(*table, Gtk::PACK_SHRINK);
  }
  if (recipe && !recipe->empty()) {
    // The recipe dialog lists the same lines with their units' names, for one unit.
    auto* open = Gtk::make_managed<Gtk::Button>(std::string(l10n->sVerReceta()));
    open->set_name("item-details-recipe-open");
    open->set_halign(Gtk::ALIGN_END);
    // Only id and name are filled in; the other fields keep their defaults. The click handler
    // captures this small copy, so it does not hold on to the reference passed to this method.
    const Product opened{.id = product.id, .name = product.name};
    // The click handler cannot wait for the dialog, so the call is handed to spawn and the handler
    // returns.
    open->signal_clicked().connect(
        [this, opened] { spawn(showProductRecipeDialog(*this, container_, opened, 1)); });
    content->pack_start(*open, Gtk::PACK_SHRINK);
  }
  return section(IconCodes::coffee, std::string(l10n->productIngredients()), *content);
}

}  // namespace tarvex
