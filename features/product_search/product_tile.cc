// SPDX-License-Identifier: MIT
#include "features/product_search/product_tile.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <utility>

#include "core/l10n/app_localizations.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/images/entity_images.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/kit/clear_children.h"
#include "features/common/layout/buttons.h"
#include "features/common/layout/chips.h"
#include "features/common/theme/component_css.h"
#include "presentation/formatting/currency_formatter.h"
#include "presentation/formatting/stock_quantity_format.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {
namespace {

// Draws one product as a large button holding an icon or picture, name, code, price and stock
// chip, with the optional recipe, edit and delete buttons laid over its corner. The constructor
// builds the widgets once. After that showProduct() turns the tile into another product by
// changing only what differs, and hideProduct() puts it away for later use. The button handlers
// read the stored product when pressed, so a reused tile acts on what it now shows. A tile with a
// picture cannot be reused: showProduct() returns false and the caller has to make a new one.
constexpr int kProductTilePictureSize = 56;

// The actions' margin of 11px equals the tile's 1px border plus its 10px padding, so the buttons
// laid over the tile line up with the content beneath them.
const ComponentCss productTileCss("product-tile", R"(
button.flat.product-tile { background-color: @card_surface; background-image: none; border: 1px solid @outline_variant;
  border-radius: 12px; padding: 10px; box-shadow: none; }
button.flat.product-tile:hover { background-color: @surface_container_low; border-color: @primary; }
button.flat.product-tile.inactive { opacity: 0.6; }
.product-tile-icon { color: @primary; background-color: @primary_container; border-radius: 10px;
  min-width: 36px; min-height: 36px; }
.product-tile-name { color: @text_primary; font-weight: 600; }
.product-tile-code { color: @text_secondary; font-size: 11px; }
.product-tile-price { color: @primary; font-weight: 700; }
.product-tile-action { padding: 2px; min-width: 24px; min-height: 24px; }
.product-tile-actions { margin: 11px; }
.product-tile-edit { color: @primary; }
.product-tile-recipe { color: @primary; }
.product-tile-delete { color: @error; }
)");

Gtk::Label* productTileLabel(const std::string& text, const char* cssClass, const std::string& name) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  // An ellipsized label can become narrower than its text, so a long text does not force the tile
  // to grow.
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  label->get_style_context()->add_class(cssClass);
  label->set_name(name);
  return label;
}

Gtk::Button* productTileAction(int icon, const char* cssClass, const std::string& name, const std::string& tooltip,
                               std::function<void()> onPressed) {
  // The button does not take the focus on a click, so the keyboard stays where the user was
  // typing. The tap area below is set up the same way.
  auto* button = flatIconButton(icon, name, tooltip,
                                {.classes = {"product-tile-action", cssClass}, .centred = false, .focusOnClick = false});
  button->signal_clicked().connect(std::move(onPressed));
  return button;
}

}  // namespace

ProductTile::ProductTile(ProductViewModel product, const ProductTileOptions& options)
    : product_(std::move(product)),
      onTap_(options.onTap),
      stockChipOnlyWhenLow_(options.stockChipOnlyWhenLow),
      withPicture_(options.pictures != nullptr) {
  const auto l10n = currentL10n();
  body_ = Gtk::make_managed<Gtk::Button>();
  body_->set_name("product-tile-" + product_.id);
  body_->set_relief(Gtk::RELIEF_NONE);
  body_->set_focus_on_click(false);
  // The height comes from the function that firstPageSize() in the grid also uses to count rows,
  // so a change to it reaches both.
  body_->set_size_request(kProductTileWidth, productTileHeight(options.pictures != nullptr));
  body_->get_style_context()->add_class("product-tile");
  if (!product_.active) body_->get_style_context()->add_class("inactive");
  if (!options.tooltip.empty()) body_->set_tooltip_text(options.tooltip);
  // The button holds a column of widgets and no label of its own, so it is given the product's
  // name for screen readers.
  setAccessibleName(*body_, product_.name);
  body_->signal_clicked().connect([this] {
    if (onTap_) onTap_(product_);
  });

  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  auto* top = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  if (options.pictures != nullptr) {
    // The image is bound to this product's id when it is made and nothing here binds it to
    // another, which is why such a tile is not reused.
    auto* picture = Gtk::make_managed<EntityImage>(
        *options.pictures, EntityType::product, product_.id,
        [] {
          auto* icon = Gtk::make_managed<IconGlyph>(IconCodes::inventory, 24);
          icon->get_style_context()->add_class("product-tile-icon");
          return icon;
        },
        EntityImageOptions{.width = kProductTilePictureSize, .height = kProductTilePictureSize, .cornerRadius = 10});
    picture->set_name("product-tile-picture-" + product_.id);
    picture->set_valign(Gtk::ALIGN_START);
    top->pack_start(*picture, Gtk::PACK_SHRINK);
  } else {
    auto* icon = Gtk::make_managed<IconGlyph>(IconCodes::inventory, 20);
    icon->get_style_context()->add_class("product-tile-icon");
    top->pack_start(*icon, Gtk::PACK_SHRINK);
  }
  // The actions sit over the tap area's top-right corner, each a button of
  // its own: a button inside the tap button would never get the click.
  auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  actions->get_style_context()->add_class("product-tile-actions");
  actions->set_halign(Gtk::ALIGN_END);
  actions->set_valign(Gtk::ALIGN_START);
  auto addAction = [&](Gtk::Button* button, std::string namePrefix) {
    // The button is stored with its name prefix, so showProduct() can give it a name with the new
    // id and hideProduct() can take the id off.
    actions_.emplace_back(button, std::move(namePrefix));
    actions->pack_start(*button, Gtk::PACK_SHRINK);
  };
  if (options.onRecipe) {
    // The options are only a reference that may be gone by the time of a click, so the handler
    // keeps its own copy of the callback. The product is read at the click and not copied, so a
    // reused tile passes the right one.
    auto recipe = options.onRecipe;
    addAction(productTileAction(IconCodes::coffee, "product-tile-recipe", "product-tile-recipe-" + product_.id,
                                std::string(l10n->sVerReceta()), [this, recipe] { recipe(product_); }),
              "product-tile-recipe-");
  }
  if (options.onEdit) {
    auto edit = options.onEdit;
    addAction(productTileAction(IconCodes::edit, "product-tile-edit", "product-tile-edit-" + product_.id,
                                std::string(l10n->commonEdit()), [this, edit] { edit(product_); }),
              "product-tile-edit-");
  }
  if (options.onDelete) {
    auto remove = options.onDelete;
    addAction(productTileAction(IconCodes::deleteOutline, "product-tile-delete", "product-tile-delete-" + product_.id,
                                std::string(l10n->commonDelete()),
                                [this, remove] {
                                  // Unlike the other actions, this one copies the product. The
                                  // tile may be given another product while the dialog is open,
                                  // and the confirmation must delete the one that was asked about.
                                  const ProductViewModel product = product_;
                                  showBinaryDialog(
                                      *body_, BinaryDialogOptions{
                                                 .title = std::string(currentL10n()->commonDelete()),
                                                 .message = std::string(
                                                     currentL10n()->sEstaSeguroQueDeseaEliminarEsteProducto()),
                                                 .onConfirmed = [remove, product] { remove(product); },
                                                 .isDestructive = true,
                                                 .positiveButton = std::string(currentL10n()->commonDelete()),
                                                 .positiveIcon = IconCodes::deleteOutline});
                                }),
              "product-tile-delete-");
  }
  column->pack_start(*top, Gtk::PACK_SHRINK);

  name_ = productTileLabel(product_.name, "product-tile-name", "product-tile-name");
  name_->set_line_wrap(true);
  // A name without spaces breaks between letters: one long word would
  // otherwise widen the list, and the window with it, to its whole length.
  name_->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  // The limit of two lines works only because the label both wraps and ellipsizes; GTK ignores it
  // otherwise.
  name_->set_lines(2);
  name_->set_max_width_chars(18);
  column->pack_start(*name_, Gtk::PACK_SHRINK);
  // Kept hidden without a code, so another product can show its own.
  code_ = productTileLabel(product_.code, "product-tile-code", "product-tile-code");
  // Without this the show_all() at the end of the constructor would make an empty code label
  // visible again.
  code_->set_no_show_all(true);
  code_->set_visible(!product_.code.empty());
  column->pack_start(*code_, Gtk::PACK_SHRINK);
  // An empty box takes up the spare height and pushes the price row to the bottom, so prices line
  // up across tiles whose names differ in length.
  column->pack_start(*Gtk::make_managed<Gtk::Box>(), Gtk::PACK_EXPAND_WIDGET);

  bottom_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  price_ = productTileLabel("$" + CurrencyFormatter::formatPrice(product_.unitaryPriceSell), "product-tile-price",
                            "product-tile-price");
  bottom_->pack_start(*price_, Gtk::PACK_EXPAND_WIDGET);
  showStock();
  column->pack_start(*bottom_, Gtk::PACK_SHRINK);
  body_->add(*column);
  add(*body_);
  if (!actions_.empty()) add_overlay(*actions);
  show_all();
}

// Replaces the stock chip as a whole, because its text, colours and tooltip all depend on the
// stock. The constructor calls it for the first chip and showProduct() when something the chip
// shows has changed. The bottom row must exist by then.
void ProductTile::showStock() {
  if (chip_ != nullptr) {
    discardChild(*bottom_, *chip_);
    // A null pointer means that no chip is shown. It is cleared before the early return below, so
    // that a later call does not discard the same chip twice.
    chip_ = nullptr;
  }
  const bool low = product_.isStockMin();
  if (stockChipOnlyWhenLow_ && !low) return;
  const auto l10n = currentL10n();
  auto* chip = Gtk::make_managed<TarvexChip>(TarvexChip::Options{
      .label = formatStockQuantity(product_.stock),
      .foreground = low ? "on_error_container" : "on_surface_variant",
      .background = low ? "error_container" : "surface_container_high",
      .icon = IconCodes::inventory});
  chip->set_name("product-tile-stock");
  chip->set_tooltip_text(low ? std::string(l10n->sStockBajo()) : std::string(l10n->sStock()));
  bottom_->pack_end(*chip, Gtk::PACK_SHRINK);
  // The constructor's show_all() has long run when showProduct() brings a new chip, so the chip
  // has to be shown here.
  chip->show_all();
  chip_ = chip;
}

bool ProductTile::showProduct(const ProductViewModel& product) {
  // Refuses before anything is changed, so the caller can still discard the tile as it was.
  if (withPicture_) return false;
  // The new product is stored first, since showStock() and the handlers read it from there. The
  // old one is kept only for the comparisons below.
  const ProductViewModel before = std::exchange(product_, product);
  // A name is a style selector: set only when it changes.
  if (const std::string name = "product-tile-" + product_.id; body_->get_name() != name) {
    body_->set_name(name);
    // The action names carry the product's id too, so they change together with the tile's own
    // name.
    for (auto& [action, namePrefix] : actions_) action->set_name(namePrefix + product_.id);
  }
  if (before.active != product_.active) {
    if (product_.active)
      body_->get_style_context()->remove_class("inactive");
    else
      body_->get_style_context()->add_class("inactive");
  }
  if (before.name != product_.name) {
    name_->set_text(product_.name);
    setAccessibleName(*body_, product_.name);
  }
  if (before.code != product_.code) {
    code_->set_text(product_.code);
    // A product without a code hides the label, and the next one with a code brings it back.
    code_->set_visible(!product_.code.empty());
  }
  if (before.unitaryPriceSell != product_.unitaryPriceSell)
    price_->set_text("$" + CurrencyFormatter::formatPrice(product_.unitaryPriceSell));
  const bool chipShown = !stockChipOnlyWhenLow_ || product_.isStockMin();
  const bool chipWas = !stockChipOnlyWhenLow_ || before.isStockMin();
  // Where the chip is for low stock only, and 3 counts as low but 12 does not: 12 to 11 changes
  // nothing, 12 to 3 adds a chip, 3 to 2 replaces it and 3 to 12 removes it. The last test covers
  // a product whose stock is the same but whose low state differs, as the colours depend on it.
  if (chipShown != chipWas || (chipShown && (before.stock != product_.stock || before.isStockMin() != product_.isStockMin())))
    showStock();
  return true;
}

// Takes the product's id out of the names, so a hidden tile cannot be found in place of the
// visible one for that product. The stored product stays, because the labels still show it and
// showProduct() compares against it. That is also why showProduct() checks the widget's name and
// not the old id: the same product may return to a tile whose name was reset here.
void ProductTile::hideProduct() {
  hide();
  body_->set_name("product-tile");
  for (auto& [action, namePrefix] : actions_) action->set_name(namePrefix);
}

}  // namespace tarvex
