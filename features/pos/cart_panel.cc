// SPDX-License-Identifier: MIT
#include "features/pos/cart_panel.h"

#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#include "features/common/theme/component_css.h"
#include "features/pos/cart_footer.h"
#include "features/pos/cart_header.h"
#include "features/pos/cart_products_list.h"
#include "presentation/pos/cart_providers.h"

namespace tarvex {
namespace {

// Stacks the header, lines and footer of one cart in a vertical box and hands each cart it is
// given to all three. The cart comes from the host through setCart, while the kitchen orders come
// from a provider watch and go to the lines alone. Either may arrive first, since the lines store
// both and draw once they have a cart.
const ComponentCss cartPanelCss("cart-panel", R"(
.cart-panel { background-color: @surface; }
)");

}  // namespace

CartPanel::CartPanel(ProviderContainer& container, CartPanelActions actions, Options options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), container_(container), actions_(std::move(actions)) {
  set_name("cart-panel");
  get_style_context()->add_class("cart-panel");
  header_ = Gtk::make_managed<CartHeader>(container_, actions_, options.onClose, options.clock);
  lines_ = Gtk::make_managed<CartProductsList>(container_, actions_, options.clock);
  footer_ = Gtk::make_managed<CartFooter>(container_, actions_, options.onPay, options.onPrintPreSale);
  pack_start(*header_, Gtk::PACK_SHRINK);
  // The lines take the height that the header and footer leave.
  pack_start(*lines_, Gtk::PACK_EXPAND_WIDGET);
  pack_start(*footer_, Gtk::PACK_SHRINK);
  // Set up after the children, because the callback writes through lines_.
  comandasWatch_ = container_.listen(
      activeCartComandasProvider,
      [this](const AsyncValue<std::vector<ComandaWithItems>>& comandas) {
        // Loading or failed: the last list stays (none at first, which locks nothing).
        if (comandas.hasValue()) lines_->setComandas(comandas.value());
      },
      {}, true);
}

CartPanel::~CartPanel() = default;

void CartPanel::setCart(const CartInstanceViewModel& cart) {
  header_->setCart(cart);
  lines_->setCart(cart);
  footer_->setCart(cart);
}

void CartPanel::setOnClose(std::function<void()> onClose) { header_->setOnClose(std::move(onClose)); }

}  // namespace tarvex
