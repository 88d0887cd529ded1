// SPDX-License-Identifier: MIT
#include "features/pos/cart_footer.h"

#include <gtkmm/button.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>
#include <gtkmm/spinner.h>

#include "core/async/spawn.h"
#include "core/l10n/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "data/providers/auth_provider.h"
#include "features/common/currency/currency_text.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/kit/clear_children.h"
#include "features/common/kit/follow_into.h"
#include "features/common/layout/placeholders.h"
#include "features/common/theme/component_css.h"
#include "features/pos/cart_amount_text.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/pos/cart_panel_rules.h"
#include "repositories/currencies/currency_providers.h"

namespace tarvex {
namespace {

// Draws the foot of the cart: the subtotal, discount and tax lines, the total, and the buttons to
// empty, print and pay. A new cart, user or currency state leads to render(), which describes the
// needed layout as a Shape. If that shape is already on screen, showAmounts() changes just the
// numbers; otherwise build() replaces all the widgets. Both record the total they display, and
// that number is what the pay button hands on.
const ComponentCss cartFooterCss("cart-footer", R"(
.cart-footer { padding: 12px; }
.cart-totals { border: 1px solid alpha(@primary, 0.25); border-radius: 12px; padding: 12px; }
.cart-total-line { color: @text_primary; font-weight: 600; }
.cart-total-line.discount, .cart-total-discount { color: @error; font-weight: 600; }
.cart-total-amount { color: @text_primary; font-weight: 600; }
.cart-total-caption { font-size: 12px; font-weight: 600; color: @text_primary; }
.cart-grand-total { font-size: 22px; font-weight: 700; color: @primary; }
.cart-footer-tool { min-height: 44px; min-width: 44px; padding: 0; border-radius: 12px; border: 1px solid @outline;
  background: none; box-shadow: none; color: @primary; }
.cart-footer-tool:disabled { color: @disabled; border-color: @outline_variant; }
.cart-footer-pay { min-height: 44px; border-radius: 12px; background: @primary; color: @on_primary; border: none;
  font-weight: 600; }
.cart-footer-pay:disabled { background: @disabled; color: @on_surface_variant; }
)");

// The row's name is also the stem for its parts, "-label" and "-amount". The amount widget is
// handed back through the last parameter, so that the caller can later change the number without
// rebuilding the row.
Gtk::Widget* cartTotalLine(ProviderContainer& container, const std::string& name, const std::string& label,
                           double amount, const std::string& prefix, bool discount, CurrencyText** amountText) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->set_name(name);
  auto* text = Gtk::make_managed<Gtk::Label>(label);
  text->set_name(name + "-label");
  text->set_xalign(0);
  text->set_ellipsize(Pango::ELLIPSIZE_END);
  text->get_style_context()->add_class("cart-total-line");
  if (discount) text->get_style_context()->add_class("discount");
  row->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
  Gtk::Widget* value = makeCartAmountText(
      container, name + "-amount", amount,
      {.prefix = prefix, .showCode = true, .textClass = discount ? "cart-total-discount" : "cart-total-amount", .xalign = 1},
      amountText);
  row->pack_end(*value, Gtk::PACK_SHRINK);
  return row;
}

// The button shows only an icon, so the tooltip text also serves as its accessible name.
Gtk::Button* cartFooterTool(int icon, const std::string& name, const std::string& tooltip) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_name(name);
  button->add(*Gtk::make_managed<IconGlyph>(icon, 20));
  button->set_tooltip_text(tooltip);
  setAccessibleName(*button, tooltip);
  button->get_style_context()->add_class("cart-footer-tool");
  return button;
}

}  // namespace

// The container is kept by reference and must outlive the footer. Nothing is drawn directly from
// this constructor; drawing starts from the watches or from setCart().
CartFooter::CartFooter(ProviderContainer& container, CartPanelActions actions, std::function<void(double)> onPay,
                       std::function<Task<void>()> onPrintPreSale)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 10),
      container_(container),
      actions_(std::move(actions)),
      onPay_(std::move(onPay)),
      onPrintPreSale_(std::move(onPrintPreSale)) {
  set_name("cart-footer");
  get_style_context()->add_class("cart-footer");
  // Read here so that a render before any change of user already knows the role that decides about
  // printing.
  user_ = container_.read(authProvider);
  watches_.add(container_.listen(authProvider, [this](const std::optional<UserViewModel>& user) {
    user_ = user;
    // Forgetting the shape forces a full build, even when the new user leads to the same layout.
    shape_.reset();
    render();
  }));
  watches_ += followInto(container_, currenciesStreamProvider, currencies_, [this] {
    // Amounts are drawn with currency data, so new currencies call for new amount widgets and not
    // just new numbers.
    shape_.reset();
    render();
  });
}

void CartFooter::setCart(const CartInstanceViewModel& cart) {
  // The confirmation of a change the cart already shows draws nothing new.
  if (cart_ == cart) return;
  cart_ = cart;
  render();
}

namespace {

// The amounts beside the total: subtotal and discount when there is a
// discount, then each tax; the same order as the shape's labels.
std::vector<double> cartFooterLineAmounts(const CartAmounts& amounts) {
  std::vector<double> values;
  // With a subtotal of 100, a discount of 10 and one tax of 18.9 the result is 100, 10, 18.9;
  // without the discount it is the tax alone.
  if (amounts.discount > 0) values.insert(values.end(), {amounts.subtotal, amounts.discount});
  for (const auto& tax : amounts.taxBreakdown.items) values.push_back(tax.amount);
  return values;
}

}  // namespace

// Chooses between three outcomes: a spinner or an error while currencies are not available, an
// update of the numbers in place, or a full build. Updating in place keeps the buttons, and with
// them the keyboard focus, while quantities change.
void CartFooter::render() {
  if (currencies_.isLoading() || currencies_.hasError()) {
    // The widgets are about to be removed, so the shape and the pointers into them go too. The
    // next render with currencies then has to build, and cannot write to an amount that no longer
    // exists.
    shape_.reset();
    clearChildren(*this);
    lineAmounts_.clear();
    totalAmount_ = nullptr;
    if (currencies_.isLoading()) {
      pack_start(*runningSpinner("cart-footer-loading", 48, 80), Gtk::PACK_SHRINK);
    } else {
      const auto l10n = currentL10n();
      auto* error = Gtk::make_managed<ErrorState>(
          std::make_exception_ptr(AppException::custom(std::string(l10n->sNoSePudieronCargarLasMonedas()))),
          std::string(l10n->sErrorCargandoMonedas()));
      error->set_name("cart-footer-error");
      error->set_size_request(-1, 80);
      pack_start(*error, Gtk::PACK_SHRINK);
    }
    show_all();
    return;
  }
  // Before the first setCart() a default cart stands in, so the footer can already be drawn.
  const CartInstanceViewModel cart = cart_.value_or(CartInstanceViewModel{});
  const CartAmounts amounts = cart.amounts();
  Shape shape{.hasLines = !cart.items.empty(),
              .printAllowed = cartPrintAllowed(user_ ? std::optional<UserRole>(user_->role) : std::nullopt)};
  // The same test and order as in cartFooterLineAmounts(), because build() pairs label i with
  // amount i. A change to one must be made in the other.
  if (amounts.discount > 0)
    shape.lineLabels.insert(shape.lineLabels.end(), {std::string(currentL10n()->sSubtotal()), cartFooterDiscountLabel(cart)});
  // The label is made from the tax's name and rate, so a change that alters its text causes a
  // rebuild, while a change of the tax amount alone does not.
  for (const auto& tax : amounts.taxBreakdown.items) shape.lineLabels.push_back(cartTaxLineLabel(tax.name, tax.rate));
  // An empty shape_ equals no shape, which is how the resets elsewhere lead to build().
  if (shape_ == shape) {
    showAmounts(cart);
    return;
  }
  shape_ = shape;
  build(cart, shape);
}

// Relies on render() having found the same shape, so that the amounts line up with the stored
// widgets by index. Labels and button states are left alone, since they are part of the shape.
void CartFooter::showAmounts(const CartInstanceViewModel& cart) {
  const CartAmounts amounts = cart.amounts();
  const std::vector<double> values = cartFooterLineAmounts(amounts);
  for (std::size_t i = 0; i < values.size() && i < lineAmounts_.size(); ++i) lineAmounts_[i]->setAmount(values[i]);
  if (totalAmount_ != nullptr) totalAmount_->setAmount(amounts.total);
  // Kept in step with the label above, because the pay button reads this field when clicked and is
  // not rebuilt here.
  shownTotal_ = amounts.total;
}

// Replaces everything inside the footer. The shape must come from the same cart, as its labels are
// indexed by the amounts computed here.
void CartFooter::build(const CartInstanceViewModel& cart, const Shape& shape) {
  clearChildren(*this);
  // These pointers belonged to the children just removed.
  lineAmounts_.clear();
  const auto l10n = currentL10n();
  const CartAmounts amounts = cart.amounts();
  const std::vector<double> values = cartFooterLineAmounts(amounts);
  const bool hasDiscount = amounts.discount > 0;
  const bool hasLines = shape.hasLines;

  auto* totals = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  totals->get_style_context()->add_class("cart-totals");
  for (std::size_t i = 0; i < values.size(); ++i) {
    // When there is a discount, index 0 is the subtotal and index 1 the discount. The discount
    // amount is positive, so the minus sign comes from the prefix.
    const bool discountLine = hasDiscount && i == 1;
    // Tax numbering starts at 0 in both cases: with a discount, indices 2 and 3 become tax-0 and
    // tax-1; without one, index 0 is already tax-0.
    const std::string name = hasDiscount && i < 2 ? (i == 0 ? "cart-footer-subtotal" : "cart-footer-discount")
                                                  : "cart-footer-tax-" + std::to_string(i - (hasDiscount ? 2 : 0));
    CurrencyText* amount = nullptr;
    totals->pack_start(*cartTotalLine(container_, name, shape.lineLabels[i], values[i], discountLine ? "-" : "",
                                      discountLine, &amount),
                       Gtk::PACK_SHRINK);
    // Stored in the order of the amounts, which showAmounts() depends on.
    lineAmounts_.push_back(amount);
  }
  // With no lines above the total there is nothing to divide.
  if (!values.empty()) {
    auto* divider = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
    divider->set_name("cart-footer-divider");
    totals->pack_start(*divider, Gtk::PACK_SHRINK);
  }
  auto* totalRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  totalRow->set_name("cart-footer-total");
  auto* caption = Gtk::make_managed<Gtk::Label>(std::string(l10n->sTotalAPagar()));
  caption->set_xalign(0);
  caption->set_ellipsize(Pango::ELLIPSIZE_END);
  caption->get_style_context()->add_class("cart-total-caption");
  totalRow->pack_start(*caption, Gtk::PACK_EXPAND_WIDGET);
  totalAmount_ = Gtk::make_managed<CurrencyText>(
      container_, amounts.total,
      CurrencyText::Options{.showCode = true, .showHint = true, .textClass = "cart-grand-total", .xalign = 1});
  totalAmount_->set_name("cart-footer-total-amount");
  totalRow->pack_end(*totalAmount_, Gtk::PACK_SHRINK);
  totals->pack_start(*totalRow, Gtk::PACK_SHRINK);
  pack_start(*totals, Gtk::PACK_SHRINK);
  shownTotal_ = amounts.total;

  // The pay button is twice as wide as each of the others.
  auto* buttons = Gtk::make_managed<Gtk::Grid>();
  buttons->set_column_spacing(8);
  buttons->set_column_homogeneous(true);
  // Counts the columns used so far, so the pay button closes up when printing is not allowed: it
  // starts at column 2 with the print button and at column 1 without it.
  int column = 0;
  auto* clear = cartFooterTool(IconCodes::deleteOutline, "cart-footer-clear", std::string(l10n->sVaciarCarrito()));
  // Whether the cart has lines is part of the shape, so the first item added or the last one
  // removed rebuilds the buttons with the right state.
  clear->set_sensitive(hasLines);
  clear->signal_clicked().connect([this] { askToEmpty(); });
  buttons->attach(*clear, column++, 0, 1, 1);
  if (shape.printAllowed) {
    auto* print = cartFooterTool(IconCodes::print, "cart-footer-print", std::string(l10n->sImprimirPreVenta()));
    print->set_sensitive(hasLines);
    print->signal_clicked().connect([this] {
      // The task is created at the click and spawned, so the handler returns without waiting for
      // printing.
      if (onPrintPreSale_) spawn(onPrintPreSale_());
    });
    buttons->attach(*print, column++, 0, 1, 1);
  }
  auto* pay = Gtk::make_managed<Gtk::Button>();
  pay->set_name("cart-footer-pay");
  pay->get_style_context()->add_class("cart-footer-pay");
  auto* payContent = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  payContent->set_halign(Gtk::ALIGN_CENTER);
  payContent->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::creditCard, 18), Gtk::PACK_SHRINK);
  payContent->pack_start(*Gtk::make_managed<Gtk::Label>(std::string(l10n->sPagar())), Gtk::PACK_SHRINK);
  pay->add(*payContent);
  setAccessibleName(*pay, std::string(l10n->sPagar()));
  pay->set_sensitive(hasLines);
  // The payment dialog charges the total shown here.
  pay->signal_clicked().connect([this] {
    if (onPay_) onPay_(shownTotal_);
  });
  buttons->attach(*pay, column, 0, 2, 1);
  pack_start(*buttons, Gtk::PACK_SHRINK);
  // GTK 3 widgets start hidden, so the new children need this after every build.
  show_all();
}

// Nothing is emptied until the dialog is confirmed. The action is copied first, so the
// confirmation does not reach back into the footer, and an unset action makes confirming do
// nothing.
void CartFooter::askToEmpty() {
  const auto l10n = currentL10n();
  auto clearCart = actions_.clearCart;
  showBinaryDialog(*this, BinaryDialogOptions{
                              .title = std::string(l10n->sVaciarCarrito()),
                              .message = std::string(l10n->sEstasSeguroDeVaciarElCarritoSeEliminaran()),
                              .onConfirmed =
                                  [clearCart] {
                                    if (clearCart) spawn(clearCart(true, true));
                                  },
                              .isDestructive = true,
                              .positiveButton = std::string(l10n->sVaciar()),
                          });
}

}  // namespace tarvex
