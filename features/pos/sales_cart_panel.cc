// SPDX-License-Identifier: MIT
#include "features/pos/sales_cart_panel.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>

#include "core/l10n/app_localizations.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/layout/kit_button.h"
#include "features/common/theme/component_css.h"
#include "presentation/formatting/currency_formatter.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/pos/sales_screen_rules.h"

namespace tarvex {
namespace {

// Draws one cart snapshot as a header, a scrolling list of lines and a footer with the total and
// the buttons. The constructor makes the three boxes once, and rebuild empties and refills them
// from instance_ and actions_, so nothing appears in them until setInstance has been called.
// setInstance skips an equal snapshot, while setActions redraws whenever there is a snapshot.
// Presses go out through the callbacks in actions_, and a change to the cart becomes visible only
// when the host passes in a new snapshot.
const ComponentCss salesCartPanelCss("sales-cart-panel", R"(
.sales-cart-panel { background-color: @surface; box-shadow: -2px 0 8px @shadow_soft;
                    border-left: 1px solid @outline_variant; }
.sales-panel-title { color: @text_primary; font-weight: 600; }
.sales-panel-muted { color: @text_secondary; }
.sales-panel-total { color: @primary; font-weight: 700; }
.sales-panel-footer { border-top: 1px solid @outline_variant; }
)");

// Labels ellipsize, so a long product or customer name is cut short and does not raise the panel's
// minimum width. An empty cssClass adds no style class, which leaves the label in the inherited
// style.
Gtk::Label* salesPanelLabel(const std::string& text, const std::string& cssClass = {}) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  if (!cssClass.empty()) label->get_style_context()->add_class(cssClass);
  return label;
}

}  // namespace

SalesCartPanel::SalesCartPanel(ProviderContainer& container, SalesCartActions actions)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), container_(container), actions_(std::move(actions)) {
  set_name("sales-cart-panel");
  get_style_context()->add_class("sales-cart-panel");
  // GTK takes a size request as a minimum, and -1 leaves the height to the content and the parent.
  set_size_request(kSalesPanelMaxWidth, -1);
  header_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  header_->set_name("sales-panel-header");
  header_->set_margin_start(16);
  header_->set_margin_end(8);
  header_->set_margin_top(12);
  header_->set_margin_bottom(12);
  pack_start(*header_, Gtk::PACK_SHRINK);
  pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  // With no horizontal scrolling, the lines' minimum width becomes part of the panel's own, which
  // is why the texts in the rows have to be able to shrink.
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  lines_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  lines_->set_name("sales-panel-lines");
  lines_->set_margin_start(16);
  lines_->set_margin_end(16);
  lines_->set_margin_top(8);
  scroller->add(*lines_);
  // Only this part expands. The header and the footer keep their natural height, so the total and
  // the pay button stay in view however many lines there are.
  pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
  footer_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  footer_->set_name("sales-panel-footer");
  footer_->get_style_context()->add_class("sales-panel-footer");
  footer_->set_margin_start(16);
  footer_->set_margin_end(16);
  footer_->set_margin_bottom(16);
  pack_start(*footer_, Gtk::PACK_SHRINK);
}

void SalesCartPanel::setInstance(const CartInstanceViewModel& instance) {
  // The first call gets through because instance_ is still empty. Later, an equal snapshot leaves
  // the widgets alone, which also keeps the hover and focus state of the buttons.
  if (instance_ && *instance_ == instance) return;
  instance_ = instance;
  rebuild();
}

void SalesCartPanel::setActions(SalesCartActions actions) {
  // Function objects cannot be compared with each other, so there is no test for a change here as
  // there is in setInstance. The redraw is needed because the close and print buttons exist only
  // while their actions are set.
  actions_ = std::move(actions);
  rebuild();
}

void SalesCartPanel::rebuild() {
  // setActions may come before the first setInstance; the actions are then just stored, and the
  // first snapshot draws with them.
  if (!instance_) return;
  // get_children returns a separate list, so removing from the box while looping over it is sound.
  // The children are managed widgets that belong to their box, so no pointer to an old one may be
  // kept across a rebuild.
  for (Gtk::Box* part : {header_, lines_, footer_})
    for (Gtk::Widget* old : part->get_children()) part->remove(*old);
  const auto l10n = currentL10n();
  const CartInstanceViewModel& instance = *instance_;

  auto* title = salesPanelLabel(instance.displayName(), "sales-panel-title");
  title->set_name("sales-panel-title");
  title->get_style_context()->add_class("title-medium");
  header_->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
  if (instance.selectedCustomerName)
    header_->pack_start(*salesPanelLabel(*instance.selectedCustomerName, "sales-panel-muted"), Gtk::PACK_SHRINK);
  if (actions_.close) {
    auto* close = Gtk::make_managed<Gtk::Button>();
    close->set_name("sales-panel-close");
    close->set_relief(Gtk::RELIEF_NONE);
    close->add(*Gtk::make_managed<IconGlyph>(IconCodes::close, 20));
    close->set_tooltip_text(std::string(l10n->commonClose()));
    // The action is looked up at the press and not captured, so the button uses what actions_
    // holds at that moment, and the test covers an action that has since been taken away.
    close->signal_clicked().connect([this] {
      if (actions_.close) actions_.close();
    });
    header_->pack_end(*close, Gtk::PACK_SHRINK);
  }

  if (instance.items.empty()) {
    auto* empty = salesPanelLabel(std::string(l10n->sCarritoVacio()), "sales-panel-muted");
    empty->set_xalign(0.5);
    empty->set_margin_top(24);
    lines_->pack_start(*empty, Gtk::PACK_SHRINK);
  }
  for (std::size_t index = 0; index < instance.items.size(); ++index) {
    // A copy, because the button handlers below capture the line and run long after this loop and
    // its index are gone.
    const CartItemViewModel item = instance.items[index];
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->set_name("sales-panel-line-" + std::to_string(index));
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    texts->pack_start(*salesPanelLabel(item.product.name), Gtk::PACK_SHRINK);
    texts->pack_start(*salesPanelLabel(CurrencyFormatter::formatPrice(item.product.unitaryPriceSell) +
                                           l10n->sXArg0(item.quantity),
                                       "sales-panel-muted"),
                      Gtk::PACK_SHRINK);
    row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    // A line that was already sent cannot be reduced here. Its plus button stays enabled, since
    // that one passes on only the product and not this line.
    auto* minus = Gtk::make_managed<KitButton>(
        KitButtonOptions{.variant = KitButtonVariant::ghost, .size = KitButtonSize::small, .disabled = item.isSent(),
                         .icon = IconCodes::minus},
        [this, item] {
          if (actions_.removeOne) actions_.removeOne(item);
        });
    minus->set_name("sales-panel-line-minus-" + std::to_string(index));
    minus->set_tooltip_text(std::string(l10n->sQuitarDelCarrito()));
    auto* plus = Gtk::make_managed<KitButton>(
        KitButtonOptions{.variant = KitButtonVariant::ghost, .size = KitButtonSize::small, .icon = IconCodes::plus},
        [this, item] {
          // Only the product is handed over, so the host decides whether it raises this line's
          // quantity or starts another line.
          if (actions_.addOne) actions_.addOne(item.product);
        });
    plus->set_name("sales-panel-line-plus-" + std::to_string(index));
    plus->set_tooltip_text(std::string(l10n->sAgregarAlCarrito()));
    row->pack_start(*minus, Gtk::PACK_SHRINK);
    row->pack_start(*plus, Gtk::PACK_SHRINK);
    row->pack_start(*salesPanelLabel(CurrencyFormatter::formatPrice(item.lineTotal()), "sales-panel-total"),
                    Gtk::PACK_SHRINK);
    lines_->pack_start(*row, Gtk::PACK_SHRINK);
  }

  auto* totalRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  totalRow->set_margin_top(12);
  totalRow->pack_start(*salesPanelLabel(std::string(l10n->sTotal()), "sales-panel-title"), Gtk::PACK_EXPAND_WIDGET);
  auto* total = salesPanelLabel(CurrencyFormatter::formatPrice(instance.grandTotal()), "sales-panel-total");
  total->set_name("sales-panel-total");
  total->get_style_context()->add_class("headline-small");
  totalRow->pack_end(*total, Gtk::PACK_SHRINK);
  footer_->pack_start(*totalRow, Gtk::PACK_SHRINK);
  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  // An empty cart keeps the footer with its total, but clear, print and pay are disabled together.
  const bool hasLines = !instance.items.empty();
  auto* clear = Gtk::make_managed<KitButton>(
      KitButtonOptions{.variant = KitButtonVariant::outline, .disabled = !hasLines, .icon = IconCodes::deleteOutline},
      [this] {
        const auto messages = currentL10n();
        // The dialog's handler gets its own copy of the action and does not capture the panel, so
        // it still works if the panel is rebuilt or destroyed while the question is open.
        auto clearCart = actions_.clear;
        showBinaryDialog(*this, BinaryDialogOptions{
                                    .title = std::string(messages->sVaciarCarrito()),
                                    .message = std::string(messages->sEstasSeguroDeVaciarElCarritoSeEliminaran()),
                                    .onNegative = [](const DialogHandle<bool>& dialog) { dialog.close(); },
                                    .onPositive =
                                        [clearCart](const DialogHandle<bool>& dialog) {
                                          // The dialog is told to close before the cart is
                                          // cleared, so the handler does not depend on what the
                                          // clearing does to the widgets. The action may be unset,
                                          // hence the test after it.
                                          dialog.close(true);
                                          if (clearCart) clearCart();
                                        },
                                    .isDestructive = true,
                                    .positiveButton = std::string(messages->sVaciar()),
                                });
      });
  clear->set_name("sales-panel-clear");
  clear->set_tooltip_text(std::string(l10n->sVaciarCarrito()));
  buttons->pack_start(*clear, Gtk::PACK_SHRINK);
  // Without the action the button is left out altogether, not merely disabled, and pay, which
  // expands, takes up the room.
  if (actions_.printPreSale) {
    auto* print = Gtk::make_managed<KitButton>(
        KitButtonOptions{.variant = KitButtonVariant::outline, .disabled = !hasLines, .icon = IconCodes::print},
        [this] {
          if (actions_.printPreSale) actions_.printPreSale();
        });
    print->set_name("sales-panel-print");
    print->set_tooltip_text(std::string(l10n->sImprimirPreVenta()));
    buttons->pack_start(*print, Gtk::PACK_SHRINK);
  }
  // The sum is captured as a number at build time. A changed cart brings a new snapshot and with
  // it a new button, so the amount handed to pay is the one shown in the total row above.
  const double grandTotal = instance.grandTotal();
  auto* pay = Gtk::make_managed<KitButton>(
      KitButtonOptions{.width = KitButtonWidth::expand, .disabled = !hasLines, .icon = IconCodes::creditCard,
                       .label = std::string(l10n->sPagar())},
      [this, grandTotal] {
        if (actions_.pay) actions_.pay(grandTotal);
      });
  pay->set_name("sales-panel-pay");
  buttons->pack_start(*pay, Gtk::PACK_EXPAND_WIDGET);
  footer_->pack_start(*buttons, Gtk::PACK_SHRINK);
  // GTK 3 widgets start out hidden, so the new children need this after each rebuild. The call
  // shows the panel itself as well.
  show_all();
}

}  // namespace tarvex
