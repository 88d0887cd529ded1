// SPDX-License-Identifier: MIT
#include "features/pos/cart_header.h"

#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>

#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/theme/component_css.h"
#include "features/pos/cart_entry_animations.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/pos/cart_panel_rules.h"

namespace tarvex {
namespace {

// Builds the coloured top of the cart once, in the constructor, and afterwards only rewrites
// labels and shows or hides buttons. setCart keeps a copy of the cart and refreshes the widgets
// from it; the discount button reads that copy when clicked. A click changes no cart data here: it
// starts a task from the actions, directly or once a dialog has its answer, and the widgets follow
// at the next setCart. Before the first setCart the labels are empty and the discount button does
// nothing.
const ComponentCss cartHeaderCss("cart-header", R"(
.cart-header { background-color: @primary_container; color: @on_primary_container; padding: 12px; }
.cart-header-badge { background-color: alpha(@on_primary_container, 0.15); border-radius: 8px; padding: 4px; }
.cart-header-title { font-weight: 700; font-size: 16px; color: @on_primary_container; }
.cart-header-icon-button { min-width: 24px; min-height: 24px; padding: 0; border: none; background: none;
  box-shadow: none; color: @on_primary_container; }
.cart-header-pill { background-color: alpha(@on_primary_container, 0.15); border-radius: 16px; padding: 4px 10px;
  color: @on_primary_container; }
.cart-header-discount { background-color: alpha(@on_primary_container, 0.15); border-radius: 16px; padding: 4px 10px;
  border: none; box-shadow: none; color: @on_primary_container; }
.cart-header-discount.active { background-color: alpha(@on_primary_container, 0.3); }
)");

// The button is managed, so the container the caller packs it into owns it. Centring it keeps the
// row from stretching it to full height.
Gtk::Button* cartHeaderIconButton(int icon, int size, const std::string& name) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_name(name);
  button->add(*Gtk::make_managed<IconGlyph>(icon, size));
  button->get_style_context()->add_class("cart-header-icon-button");
  button->set_valign(Gtk::ALIGN_CENTER);
  return button;
}

}  // namespace

CartHeader::CartHeader(ProviderContainer& container, CartPanelActions actions, std::function<void()> onClose,
                       std::shared_ptr<Clock> clock)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 10), container_(container), actions_(std::move(actions)) {
  set_name("cart-header");
  get_style_context()->add_class("cart-header");
  const auto l10n = currentL10n();

  auto* first = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* badge = Gtk::make_managed<IconGlyph>(IconCodes::shoppingBag, 18);
  badge->get_style_context()->add_class("cart-header-badge");
  first->pack_start(*badge, Gtk::PACK_SHRINK);
  // In GTK 3 a plain box has no window of its own to receive button events, so the title row sits
  // in an event box that does.
  auto* titleArea = Gtk::make_managed<Gtk::EventBox>();
  titleArea->set_name("cart-header-title-area");
  titleArea->add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
  auto* titleRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  title_ = Gtk::make_managed<Gtk::Label>();
  title_->set_name("cart-header-title");
  title_->set_xalign(0);
  title_->set_ellipsize(Pango::ELLIPSIZE_END);
  title_->get_style_context()->add_class("cart-header-title");
  titleRow->pack_start(*title_, Gtk::PACK_SHRINK);
  clearCustomer_ = cartHeaderIconButton(IconCodes::close, 16, "cart-header-clear-customer");
  // Left out of show_all, which would otherwise reveal the cross on a cart without a customer;
  // setCart decides when it shows.
  clearCustomer_->set_no_show_all(true);
  clearCustomer_->signal_clicked().connect([this] {
    // An action may be an empty function, and calling one throws, so it is tested first.
    if (actions_.clearCustomer) spawn(actions_.clearCustomer());
  });
  titleRow->pack_start(*clearCustomer_, Gtk::PACK_SHRINK);
  addCustomer_ = Gtk::make_managed<IconGlyph>(IconCodes::personAdd, 18);
  addCustomer_->set_name("cart-header-add-customer");
  addCustomer_->set_no_show_all(true);
  titleRow->pack_start(*addCustomer_, Gtk::PACK_SHRINK);
  titleArea->add(*titleRow);
  titleArea->signal_button_release_event().connect([this](GdkEventButton* event) {
    // Only the primary button opens the picker; returning false lets the other buttons' events
    // travel on to the parent widgets.
    if (event->button != 1) return false;
    // The picker returns at once and its answer comes later, so the callback holds its own copy of
    // the action and does not reach through this header.
    auto select = actions_.selectCustomer;
    showCustomerPickerDialog(*this, container_, [select](std::string id, std::string name) {
      if (select) spawn(select(std::move(id), std::move(name)));
    });
    return true;
  });
  first->pack_start(*titleArea, Gtk::PACK_EXPAND_WIDGET);
  close_ = cartHeaderIconButton(IconCodes::close, 20, "cart-header-close");
  close_->set_size_request(36, 36);
  close_->set_tooltip_text(std::string(l10n->commonClose()));
  close_->set_no_show_all(true);
  close_->signal_clicked().connect([this] {
    // Runs a copy, so the function stays alive even if running it replaces onClose_ or destroys
    // the header.
    if (auto onClose = onClose_) onClose();
  });
  first->pack_end(*close_, Gtk::PACK_SHRINK);
  // Has to come after close_ is made, since it shows or hides that button; an empty onClose leaves
  // it hidden.
  setOnClose(std::move(onClose));
  pack_start(*first, Gtk::PACK_SHRINK);

  auto* second = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* pill = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  pill->get_style_context()->add_class("cart-header-pill");
  pill->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::inventory, 14), Gtk::PACK_SHRINK);
  count_ = Gtk::make_managed<Gtk::Label>();
  count_->set_name("cart-header-count");
  pill->pack_start(*count_, Gtk::PACK_SHRINK);
  // Wraps the whole pill, so icon and number pulse together. It starts from 0 units until the
  // first cart arrives.
  countPulse_ = Gtk::make_managed<PulseOnIncrease>(std::move(clock), 0, 1.15, *pill);
  countPulse_->set_name("cart-header-count-pulse");
  countPulse_->set_halign(Gtk::ALIGN_START);
  second->pack_start(*countPulse_, Gtk::PACK_SHRINK);

  auto* discountBox = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  discount_ = Gtk::make_managed<Gtk::Button>();
  discount_->set_name("cart-header-discount");
  discount_->get_style_context()->add_class("cart-header-discount");
  auto* discountContent = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  discountContent->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::discount, 14), Gtk::PACK_SHRINK);
  discountLabel_ = Gtk::make_managed<Gtk::Label>();
  discountLabel_->set_name("cart-header-discount-label");
  discountContent->pack_start(*discountLabel_, Gtk::PACK_SHRINK);
  discount_->add(*discountContent);
  discount_->signal_clicked().connect([this] {
    // Without a cart there is no type or value for the editor to start from.
    if (!cart_) return;
    // Copied for the same reason as the customer action: Apply is pressed after this handler has
    // returned.
    auto apply = actions_.applyDiscount;
    showDiscountEditDialog(
        *this, cart_->discountType,
        [apply](DiscountType type, double value) {
          if (apply) spawn(apply(type, value));
        },
        cart_->discountValue);
  });
  discountBox->pack_start(*discount_, Gtk::PACK_SHRINK);
  clearDiscount_ = cartHeaderIconButton(IconCodes::close, 16, "cart-header-clear-discount");
  clearDiscount_->set_no_show_all(true);
  clearDiscount_->signal_clicked().connect([this] {
    if (actions_.clearDiscount) spawn(actions_.clearDiscount());
  });
  discountBox->pack_start(*clearDiscount_, Gtk::PACK_SHRINK);
  second->pack_end(*discountBox, Gtk::PACK_SHRINK);
  pack_start(*second, Gtk::PACK_SHRINK);
}

// The click handler reads onClose_ when it runs, so replacing the function needs no new
// connection.
void CartHeader::setOnClose(std::function<void()> onClose) {
  onClose_ = std::move(onClose);
  if (onClose_) {
    showCartPart(*close_);
  } else {
    close_->hide();
  }
}

// Sets every part in both directions, shown or hidden, active or not, so nothing of the previous
// cart lingers whatever order carts arrive in.
void CartHeader::setCart(const CartInstanceViewModel& cart) {
  cart_ = cart;
  const auto l10n = currentL10n();
  title_->set_text(cartHeaderTitle(cart));
  const bool customer = cartHasCustomer(cart);
  if (customer) {
    showCartPart(*clearCustomer_);
  } else {
    clearCustomer_->hide();
  }
  addCustomer_->set_visible(!customer);
  // The text counts lines while the pulse follows units: raising one line from 1 to 2 leaves this
  // number alone but still hands the pulse a larger value.
  count_->set_text(l10n->sCantidadDeProductos(static_cast<std::int64_t>(cart.items.size())));
  // The first cart jumps to its value, so a cart opened with 5 units does not pulse as if they had
  // just been added; a later change to 6 goes through setValue.
  if (first_) {
    countPulse_->jumpTo(cartUnits(cart));
    first_ = false;
  } else {
    countPulse_->setValue(cartUnits(cart));
  }
  const bool active = cartDiscountActive(cart);
  discountLabel_->set_text(cartDiscountButtonLabel(cart));
  // The button holds a box with an icon and a label instead of plain text, so its accessible name
  // is set by hand and must change together with the label.
  setAccessibleName(*discount_, cartDiscountButtonLabel(cart));
  if (active) {
    discount_->get_style_context()->add_class("active");
  } else {
    discount_->get_style_context()->remove_class("active");
  }
  if (active) {
    showCartPart(*clearDiscount_);
  } else {
    clearDiscount_->hide();
  }
}

}  // namespace tarvex
