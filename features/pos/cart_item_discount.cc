// SPDX-License-Identifier: MIT
#include "features/pos/cart_item_discount.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <string>

#include "core/async/spawn.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/theme/component_css.h"
#include "features/pos/cart_header.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/pos/cart_panel_rules.h"

namespace tarvex {
namespace {

// Shows a cart line's own discount as a pill button, with a small cross beside it while a discount
// is active. The pill opens the same editor as the cart header and passes its answer to the
// setDiscount action; the cross calls that action directly. The label and the active state are
// read once, in the constructor, so a changed line needs a new widget.
const ComponentCss cartItemDiscountCss("cart-item-discount", R"(
.cart-line-discount { background-color: alpha(@on_primary_container, 0.12); border-radius: 16px; padding: 4px 10px;
  border: none; box-shadow: none; color: @text_primary; }
.cart-line-discount.active { background-color: alpha(@on_primary_container, 0.3); font-weight: 600; }
.cart-line-discount-clear { min-width: 24px; min-height: 24px; padding: 0; border: none; background: none;
  box-shadow: none; color: @text_secondary; }
)");

// Drops the answer so that spawn gets a Task<void>; owning the task by value keeps it alive until
// it is done.
Task<void> ignoreCartLineDiscountResult(Task<bool> setting) { co_await std::move(setting); }

}  // namespace

// The prefix keeps widget names apart between lines: "line-7" gives "line-7-discount".
CartItemDiscount::CartItemDiscount(const std::string& namePrefix, CartItemViewModel line, CartPanelActions actions)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 4), line_(std::move(line)), actions_(std::move(actions)) {
  const std::string label = cartLineDiscountButtonLabel(line_);
  const bool active = cartLineDiscountActive(line_);
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_name(namePrefix + "-discount");
  button->get_style_context()->add_class("cart-line-discount");
  if (active) button->get_style_context()->add_class("active");
  setAccessibleName(*button, label);
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  content->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::discount, 14), Gtk::PACK_SHRINK);
  auto* text = Gtk::make_managed<Gtk::Label>(label);
  text->set_name(namePrefix + "-discount-label");
  content->pack_start(*text, Gtk::PACK_SHRINK);
  button->add(*content);
  button->signal_clicked().connect([this] {
    // The editor stays open after this handler returns, and this widget may be replaced meanwhile,
    // so its callback gets copies of the action and the line.
    auto set = actions_.setDiscount;
    const CartItemViewModel line = line_;
    showDiscountEditDialog(
        *this, line_.discountType,
        [set, line](DiscountType type, double value) {
          if (set) spawn(ignoreCartLineDiscountResult(set(line, type, value)));
        },
        line_.discountValue);
  });
  pack_start(*button, Gtk::PACK_SHRINK);

  // An inactive discount gets no cross at all, where the header only hides its own.
  if (active) {
    auto* clear = Gtk::make_managed<Gtk::Button>();
    clear->set_name(namePrefix + "-clear-discount");
    clear->add(*Gtk::make_managed<IconGlyph>(IconCodes::close, 16));
    clear->get_style_context()->add_class("cart-line-discount-clear");
    clear->set_valign(Gtk::ALIGN_CENTER);
    clear->signal_clicked().connect([this] {
      // No type together with the value 0 is how a removal is asked for.
      if (actions_.setDiscount) spawn(ignoreCartLineDiscountResult(actions_.setDiscount(line_, std::nullopt, 0)));
    });
    pack_start(*clear, Gtk::PACK_SHRINK);
  }
  // Keeps the pill at its natural width instead of stretching it across the line.
  set_halign(Gtk::ALIGN_START);
}

}  // namespace tarvex
