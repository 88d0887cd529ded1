// SPDX-License-Identifier: MIT
#include "features/dashboard/dashboard_detail_dialogs.h"

#include <gtkmm/label.h>

#include <functional>
#include <optional>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "data/enums/enum_support.h"
#include "data/tables/areas.h"
#include "data/tables/ingredients.h"
#include "data/tables/product_categories.h"
#include "data/tables/products.h"
#include "data/tables/taxes.h"
#include "features/common/clipboard/copyable_id.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/images/entity_images.h"
#include "features/common/kit/async_content.h"
#include "features/common/kit/clear_children.h"
#include "features/common/kpi/detail_cells.h"
#include "features/common/layout/chips.h"
#include "features/common/theme/component_css.h"
#include "presentation/dashboard/dashboard_display.h"
#include "presentation/dashboard/dashboard_provider.h"
#include "presentation/formatting/currency_formatter.h"
#include "presentation/formatting/stock_quantity_format.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {
namespace {

// Shows one product or one ingredient, looked up by its id, in a read-only dialog. Each public
// call goes through showRecordDialog, which puts a RecordDetailBody into a responsive dialog; that
// body listens to the look-up and switches between loading, error, not-found and content faces.
// When a row arrives, productBody or ingredientBody turns it into cells, and stockItemBody sets
// them between the id and name and the stock figures, under the hero. Category, area and tax are
// known only by id, so each gets a RelatedDetailCell that listens to a look-up of its own.
const ComponentCss dashboardDetailCss("dashboard-detail", R"(
.dashboard-detail-error-icon { color: @error; }
.dashboard-detail-not-found { color: @on_surface_variant; }
label.dashboard-detail-title { font-family: "Poppins"; font-size: 18px; font-weight: 700; color: @on_surface; }
box.dashboard-detail-avatar-placeholder { background-color: @primary_container; color: @on_primary_container; border-radius: 28px; }
)");

// Half of this is the 28px border radius written in the CSS above for the placeholder; change both
// together, or the placeholder and the picture get different outlines.
constexpr int kAvatarSize = 56;

std::string money(double amount) { return "$" + CurrencyFormatter::formatPrice(amount); }

// The field becomes part of the widget name: "stock" gives "dashboard-detail-stock". The colour is
// a theme colour name such as "error"; without one the cell is given no colour of its own.
DetailCell* cell(const std::string& field, int icon, std::string_view label, std::string value,
                 std::optional<std::string> colour = std::nullopt) {
  auto* made = Gtk::make_managed<DetailCell>(
      DetailCell::Options{.icon = icon, .label = std::string(label), .value = std::move(value), .valueColour = colour});
  made->set_name("dashboard-detail-" + field);
  return made;
}

// The variant for a value that is itself a widget. The cell receives only its address, so the
// callers pass managed widgets rather than locals.
DetailCell* widgetCell(const std::string& field, int icon, std::string_view label, Gtk::Widget& value) {
  auto* made = Gtk::make_managed<DetailCell>(
      DetailCell::Options{.icon = icon, .label = std::string(label), .valueWidget = &value});
  made->set_name("dashboard-detail-" + field);
  return made;
}

/// A cell whose value names a related row read by id: "…" while reading,
/// "-" when the read fails or finds nothing, else the row's text.
template <class Row>
class RelatedDetailCell : public Gtk::Box {
 public:
  // Builds the label first and subscribes last, because the callback writes through value_ as soon
  // as it runs. The text function is kept for the cell's lifetime, since it is needed again for
  // each row delivered.
  RelatedDetailCell(ProviderContainer& container, const Family<FutureProvider<std::optional<Row>>, std::string>& lookUp,
                    const std::string& id, const std::string& field, int icon, std::string_view label,
                    std::function<std::string(const Row&)> text)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), text_(std::move(text)) {
    value_ = Gtk::make_managed<Gtk::Label>("…");
    value_->set_name("dashboard-detail-" + field + "-value");
    value_->get_style_context()->add_class("tarvex-detail-value");
    value_->set_xalign(0);
    value_->set_line_wrap(true);
    value_->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
    // A tiny natural width keeps a long name from widening the whole grid column; the label still
    // takes the width it is allotted and wraps there.
    value_->set_max_width_chars(1);
    auto* made = widgetCell(field, icon, label, *value_);
    value_->set_halign(Gtk::ALIGN_FILL);  // wraps at the cell's width, as a plain value does
    pack_start(*made, Gtk::PACK_EXPAND_WIDGET);
    watch_ = container.listen(
        lookUp(id), [this](const AsyncValue<std::optional<Row>>& row) { show(row); }, {}, true);
  }

 private:
  // A failed read has no value and a missing row is an empty optional; both tests must come before
  // the dereference. A row whose text is empty shows as blank, not as "-".
  void show(const AsyncValue<std::optional<Row>>& row) {
    if (row.isLoading()) return value_->set_text("…");
    value_->set_text(row.hasValue() && row.value() ? text_(*row.value()) : "-");
  }

  std::function<std::string(const Row&)> text_;
  Gtk::Label* value_ = nullptr;
  // Declared last, so it is destroyed first, while text_, which the callback uses, still exists.
  Subscription watch_;
};

// The flag picks the label, both colours and the icon together, so the state can be read without
// relying on colour alone.
Gtk::Widget* activeBadge(bool active) {
  const auto l10n = currentL10n();
  auto* badge = Gtk::make_managed<TarvexChip>(TarvexChip::Options{
      .label = std::string(active ? l10n->sActiva() : l10n->sInactiva()),
      .foreground = active ? "on_primary_container" : "on_surface_variant",
      .background = active ? "primary_container" : "surface_container_high",
      .icon = active ? IconCodes::check : IconCodes::pause});
  badge->set_name("dashboard-detail-status-badge");
  return badge;
}

// The corner radius is half the side, 56 / 2.0 = 28, which turns the square picture into a circle.
Gtk::Widget* hero(ProviderContainer& container, EntityType entity, const std::string& id, const std::string& name) {
  auto* avatar = Gtk::make_managed<EntityImage>(
      container, entity, id, entityGlyphPlaceholder(entity, "dashboard-detail-avatar-placeholder", 26),
      EntityImageOptions{.width = kAvatarSize, .height = kAvatarSize, .cornerRadius = kAvatarSize / 2.0});
  avatar->set_vexpand(false);  // the picture's own expansion stays inside the hero
  avatar->set_hexpand(false);
  auto* title = Gtk::make_managed<Gtk::Label>(name);
  title->set_name("dashboard-detail-name");
  title->get_style_context()->add_class("dashboard-detail-title");
  title->set_xalign(0);
  title->set_line_wrap(true);
  title->set_valign(Gtk::ALIGN_CENTER);
  return Gtk::make_managed<DetailHero>(*avatar, *title);
}

/// The body of either dialog: the hero over the grid of the item's ID and
/// name, the `own` cells, then its stock (in the error colour at or below the
/// minimum) and minimum.
Gtk::Widget* stockItemBody(ProviderContainer& container, EntityType entity, const std::string& id,
                           const std::string& name, const std::vector<Gtk::Widget*>& own, double stock,
                           double minimum) {
  const auto l10n = currentL10n();
  auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  body->pack_start(*hero(container, entity, id, name), Gtk::PACK_SHRINK);
  // The order of this vector is the order handed to the grid: id, name, the caller's own cells,
  // stock, minimum.
  std::vector<Gtk::Widget*> cells{widgetCell("id", IconCodes::localOffer, "ID", *Gtk::make_managed<CopyableId>(id)),
                                  cell("name", IconCodes::labelTag, l10n->sNombre2(), name)};
  cells.insert(cells.end(), own.begin(), own.end());
  // An empty optional leaves the stock in the cell's usual colour; only a low stock passes
  // "error".
  cells.push_back(cell("stock", IconCodes::inventory, l10n->productCurrentStock(), formatStockQuantity(stock),
                       stockIsLow(stock, minimum) ? std::optional<std::string>("error") : std::nullopt));
  cells.push_back(cell("min-stock", IconCodes::trendingDown, l10n->productMinStock(), formatStockQuantity(minimum)));
  body->pack_start(*Gtk::make_managed<DetailGrid>(cells), Gtk::PACK_SHRINK);
  return body;
}

// Status and both prices are always present, while code, description, category, area and tax get a
// cell only when they are set and not empty. A product with no optional field therefore passes
// three cells of its own to stockItemBody, seven in the finished grid.
Gtk::Widget* productBody(ProviderContainer& container, const Product& product) {
  const auto l10n = currentL10n();
  std::vector<Gtk::Widget*> cells{
      widgetCell("status", IconCodes::taskAlt, l10n->productStatus(), *activeBadge(product.active))};
  if (product.code && !product.code->empty())
    cells.push_back(cell("code", IconCodes::qrCode, l10n->productCodeLabel(), *product.code));
  if (product.description && !product.description->empty())
    cells.push_back(cell("description", IconCodes::description, l10n->productDescriptionLabel(), *product.description));
  // An empty id counts as no category, so no look-up is started for it and no cell is left showing
  // "-". The same holds for the area and the tax below.
  if (product.categoryId && !product.categoryId->empty())
    cells.push_back(Gtk::make_managed<RelatedDetailCell<ProductCategory>>(
        container, productCategoryByIdProvider, *product.categoryId, "category", IconCodes::category,
        l10n->sCategoria(), [](const ProductCategory& row) { return row.name; }));
  if (product.areaId && !product.areaId->empty())
    cells.push_back(Gtk::make_managed<RelatedDetailCell<Area>>(container, areaByIdProvider, *product.areaId, "area",
                                                               IconCodes::place, l10n->productAreaLabel(),
                                                               [](const Area& row) { return row.name; }));
  // Unlike the category and the area, which show the row's plain name, the tax text comes from
  // taxDetailText.
  if (product.taxId && !product.taxId->empty())
    cells.push_back(Gtk::make_managed<RelatedDetailCell<Tax>>(container, taxByIdProvider, *product.taxId, "tax",
                                                              IconCodes::percent, l10n->sImpuesto(), taxDetailText));
  cells.push_back(cell("buy", IconCodes::shoppingCart, l10n->sPrecioCompra(), money(product.unitaryPriceBuy)));
  cells.push_back(cell("sell", IconCodes::sell, l10n->sPrecioVenta(), money(product.unitaryPriceSell)));
  // The minimum is converted because stockItemBody works in doubles for products and ingredients
  // alike.
  return stockItemBody(container, EntityType::product, product.id, product.name, cells, product.stock,
                       static_cast<double>(product.stockMin));
}

// Has no related rows to look up, so everything shown comes from the one record. The unit is the
// enum's own name, not a localized text.
Gtk::Widget* ingredientBody(ProviderContainer& container, const Ingredient& ingredient) {
  const auto l10n = currentL10n();
  std::vector<Gtk::Widget*> cells;
  if (ingredient.code && !ingredient.code->empty())
    cells.push_back(cell("code", IconCodes::qrCode, l10n->productCodeLabel(), *ingredient.code));
  cells.push_back(cell("unit", IconCodes::tune, l10n->sUnidad(), std::string(enumName(ingredient.unit))));
  cells.push_back(cell("buy", IconCodes::shoppingCart, l10n->sPrecioCompra(), money(ingredient.unitaryPriceBuy)));
  return stockItemBody(container, EntityType::ingredient, ingredient.id, ingredient.name, cells, ingredient.stock,
                       ingredient.stockMin);
}

/// The body of either dialog: the faces of the one read, then the record's details.
template <class Row>
class RecordDetailBody : public Gtk::Box {
 public:
  using Details = std::function<Gtk::Widget*(ProviderContainer&, const Row&)>;

  // Creates the content box and the faces before subscribing, as show() uses both. The loading
  // face is set first, so the body has something to show until a result is delivered.
  RecordDetailBody(ProviderContainer& container, const Family<FutureProvider<std::optional<Row>>, std::string>& lookUp,
                   const std::string& id, Details details)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), container_(container), id_(id), details_(std::move(details)) {
    set_name("dashboard-detail");
    content_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    faces_ = Gtk::make_managed<AsyncContent>(*content_, AsyncContent::Options{.name = "dashboard-detail", .compact = true});
    faces_->set_valign(Gtk::ALIGN_START);
    pack_start(*faces_, Gtk::PACK_EXPAND_WIDGET);
    faces_->showLoading();
    watch_ = container.listen(
        lookUp(id), [this](const AsyncValue<std::optional<Row>>& row) { show(row); }, {}, true);
  }

 private:
  // The order of the tests matters: value() is reached only once loading and error are ruled out,
  // and the row is dereferenced only after the empty optional has been handled. Each call selects
  // exactly one face.
  void show(const AsyncValue<std::optional<Row>>& row) {
    if (row.isLoading()) return faces_->showLoading();
    if (row.hasError()) {
      auto* icon = Gtk::make_managed<IconGlyph>(IconCodes::errorOutline, 48);
      icon->get_style_context()->add_class("dashboard-detail-error-icon");
      icon->set_margin_top(24);
      icon->set_margin_bottom(24);
      return faces_->showErrorView(*icon);
    }
    // The read succeeded but no row has this id, for instance because the item was deleted. This
    // is kept apart from the error face, which stands for a read that failed.
    if (!row.value()) {
      auto* missing = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
      missing->set_name("dashboard-detail-not-found");
      missing->get_style_context()->add_class("dashboard-detail-not-found");
      missing->set_halign(Gtk::ALIGN_CENTER);
      missing->set_margin_top(24);
      missing->set_margin_bottom(24);
      missing->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::searchOff, 48), Gtk::PACK_SHRINK);
      auto* text = Gtk::make_managed<Gtk::Label>(currentL10n()->sProductoNoEncontradoCode(id_));
      text->set_name("dashboard-detail-not-found-text");
      text->set_justify(Gtk::JUSTIFY_CENTER);
      text->set_line_wrap(true);
      missing->pack_start(*text, Gtk::PACK_SHRINK);
      // GTK 3 widgets start hidden, and these are created after the body was built, so they have
      // to be shown here.
      missing->show_all();
      return faces_->showEmpty(*missing);
    }
    // A later result replaces the earlier details; without clearing, a second hero and grid would
    // be stacked under the first.
    clearChildren(*content_);
    content_->pack_start(*details_(container_, *row.value()), Gtk::PACK_SHRINK);
    content_->show_all();
    faces_->showContent();
  }

  ProviderContainer& container_;
  std::string id_;
  // Called again for every row delivered, so it must build new widgets each time.
  Details details_;
  Gtk::Box* content_ = nullptr;
  AsyncContent* faces_ = nullptr;
  Subscription watch_;
};

// Row is deduced from the look-up alone: the nested Details type takes no part in deduction, which
// lets callers pass a plain function such as productBody and have it converted.
template <class Row>
void showRecordDialog(Gtk::Widget& context, ProviderContainer& container,
                      const Family<FutureProvider<std::optional<Row>>, std::string>& lookUp, const std::string& id,
                      const std::string& name, std::string subtitle, typename RecordDetailBody<Row>::Details details) {
  // The builder captures the parameters by reference and moves details out, so it has to run
  // during this call and only once. The dialog's result is dropped because a read-only view has
  // nothing to report back.
  auto ignored = showTarvexDialog<bool>(context, [&](const DialogHandle<bool>&) -> Gtk::Widget* {
    auto* body = Gtk::make_managed<RecordDetailBody<Row>>(container, lookUp, id, std::move(details));
    return makeResponsiveDialog(name, subtitle, *body, nullptr, DialogSize::large, true);
  });
}

}  // namespace

// The caller's name is the dialog's title and is there before the record is read; the hero shows
// the name from the record itself, so the two can differ if the product was renamed.
void ProductDetailDialog::show(Gtk::Widget& context, ProviderContainer& container, const std::string& productId,
                               const std::string& name) {
  showRecordDialog<Product>(context, container, productByIdProvider, productId, name,
                            std::string(currentL10n()->sInformacionDelProducto()), productBody);
}

// The same path as for a product, with the ingredient look-up, its own subtitle and ingredientBody
// as the builder. An unknown id ends on the not-found face, which reuses the product wording.
void IngredientDetailDialog::show(Gtk::Widget& context, ProviderContainer& container, const std::string& ingredientId,
                                  const std::string& name) {
  showRecordDialog<Ingredient>(context, container, ingredientByIdProvider, ingredientId, name,
                               std::string(currentL10n()->sInformacionDelIngrediente()), ingredientBody);
}

}  // namespace tarvex
