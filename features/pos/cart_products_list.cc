// SPDX-License-Identifier: MIT
#include "features/pos/cart_products_list.h"

#include <gtkmm/label.h>
#include <gtkmm/revealer.h>
#include <gtkmm/scrolledwindow.h>

#include <algorithm>
#include <cmath>

#include "core/async/spawn.h"
#include "core/l10n/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/kit/accessible_name.h"
#include "features/pos/cart_amount_text.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/images/entity_images.h"
#include "features/common/kit/clear_children.h"
#include "features/common/layout/clock_tween.h"
#include "features/common/theme/component_css.h"
#include "features/pos/cart_entry_animations.h"
#include "features/pos/cart_item_controls.h"
#include "features/pos/cart_item_discount.h"
#include "features/pos/cart_line_scroller.h"
#include "features/pos/cart_swipe_reveal.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/notifications/notification_notifier.h"
#include "presentation/pos/cart_send_strategy_choice.h"

namespace tarvex {
namespace {

// Draws a cart as a list of cards, or as an empty view when it has no lines, and turns taps and
// swipes into calls of the given actions. setCart and setComandas store their input and rebuild
// through the scroller, which gets a CartLineRow per line id from the factory and hands it each
// new state. The row compares a text key of what it shows: an equal key changes nothing on the
// card, a new quantity alone goes into the existing labels, anything else makes a new card.
// Removal runs as a task that may outlive its row.
const ComponentCss cartProductsListCss("cart-products-list", R"(
.cart-empty-view { color: @disabled; }
.cart-line-card { border-radius: 16px; border: 1px solid alpha(@outline_variant, 0.6); padding: 10px; }
.cart-line-card.odd { background-color: @surface_container; }
.cart-line-card.even { background-color: @surface_container_low; }
.cart-line-image { background-color: @primary_container; border-radius: 12px; color: @on_primary_container; }
.cart-line-name { font-weight: 600; color: @text_primary; }
.cart-line-lock { color: @outline; }
.cart-line-total { font-weight: 700; color: @primary; }
.cart-line-before { text-decoration: line-through; color: @text_secondary; font-size: 11px; }
.cart-line-unit { color: @text_secondary; font-size: 12px; }
.cart-line-notes { color: @text_secondary; font-size: 12px; }
.cart-quantity-pill { border: 1px solid @outline; border-radius: 20px; }
.cart-quantity-button { min-width: 36px; min-height: 36px; padding: 0; border: none; background: none; box-shadow: none; color: @primary; }
.cart-quantity-button:disabled { color: @outline; }
.cart-quantity-value { font-weight: 700; color: @text_primary; }
.cart-swipe-fire { background-color: @primary; border-radius: 16px; color: @on_primary; }
.cart-swipe-remove { background-color: @error; border-radius: 16px; color: @on_error; }
)");

Gtk::Label* cartListLabel(const std::string& text, const char* cssClass) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  if (cssClass != nullptr) label->get_style_context()->add_class(cssClass);
  return label;
}

// The icon is packed against the edge given by atLeft, with its 28 px margin on that same side.
Gtk::Widget* cartSwipeTileContent(int icon, bool atLeft, const char* cssClass) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  box->get_style_context()->add_class(cssClass);
  auto* glyph = Gtk::make_managed<IconGlyph>(icon, 24);
  glyph->set_margin_start(atLeft ? 28 : 0);
  glyph->set_margin_end(atLeft ? 0 : 28);
  if (atLeft) {
    box->pack_start(*glyph, Gtk::PACK_SHRINK);
  } else {
    box->pack_end(*glyph, Gtk::PACK_SHRINK);
  }
  return box;
}

// Drops the bool, for callers that have no use for the result. The action is taken by value so
// that the coroutine frame keeps the callable, with the line captured in it, alive until the
// awaited task ends.
Task<void> runCartBoolAction(std::function<Task<bool>()> action) {
  auto running = action();
  co_await std::move(running);
}

}  // namespace

Gtk::Widget* makeEmptyCart() {
  const auto l10n = currentL10n();
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  box->set_name("cart-empty");
  box->set_valign(Gtk::ALIGN_CENTER);
  box->set_halign(Gtk::ALIGN_CENTER);
  box->get_style_context()->add_class("cart-empty-view");
  auto* icon = Gtk::make_managed<IconGlyph>(IconCodes::shoppingCart, 50);
  box->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* title = cartListLabel(std::string(l10n->sElCarritoEstaVacio()), nullptr);
  // cartListLabel aligns text to the start; the empty view centres it again.
  title->set_xalign(0.5);
  box->pack_start(*title, Gtk::PACK_SHRINK);
  auto* hint = cartListLabel(std::string(l10n->sSeleccionaProductosDelCatalogoParaAgregarlos()), nullptr);
  hint->set_xalign(0.5);
  hint->set_justify(Gtk::JUSTIFY_CENTER);
  hint->set_line_wrap(true);
  box->pack_start(*hint, Gtk::PACK_SHRINK);
  return box;
}

/// One line: the entry transition (kept while the line stays), and inside it
/// the swipe with the card, made again when what it shows changes.
class CartLineRow : public CartListRow {
 public:
  // Makes no card yet. holder_ stays empty until the first update, which always builds one,
  // because key_ starts empty and a shown key holds at least its separators.
  CartLineRow(ProviderContainer& container, const CartPanelActions& actions, std::shared_ptr<Clock> clock, bool isNew)
      : container_(container), actions_(actions), clock_(std::move(clock)) {
    holder_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    holder_->set_margin_bottom(8);
    transition_ = Gtk::make_managed<CartEntryTransition>(clock_, isNew, *holder_);
    pack_start(*transition_, Gtk::PACK_SHRINK);
  }
  // A removal may still be waiting for its answer when the row goes; it checks this liveness
  // before it uses the row again.
  ~CartLineRow() override { WidgetLiveness(*this).end(); }

  void update(const CartItemViewModel& line, std::size_t index, const CartInstanceViewModel& cart,
              const std::optional<std::vector<ComandaWithItems>>& comandas, bool isNew) override {
    // Passed on before the early return below, because a line can stop being new while nothing on
    // its card changes.
    transition_->setIsNew(isNew);
    const std::string key = shownKey(line, index, cart, comandas);
    // Stored before a card is made, because makeCard gives cart_ and comandas_ to the fire-timing
    // control.
    cart_ = cart;
    comandas_ = comandas;
    if (key == key_) return;
    // Only the quantity changed (a tap, a plus or minus): its numbers change
    // in place; the card is made again for anything else.
    CartItemViewModel sameCount = line;
    // Puts the old quantity into the new line, so that the key below differs only if something
    // else changed. From 2 to 3 with the same note, sameCount has 2 again and its key equals key_;
    // with a new note as well, it does not, and the card is made again.
    if (line_) sameCount.quantity = line_->quantity;
    // Must run while key_ and line_ still hold the previous state. The discount test is there
    // because the struck-through amount exists only on cards with a discount: a quantity that
    // makes the discount appear or vanish needs a label added or removed, which showQuantity can't
    // do.
    const bool onlyQuantity = line_ && quantity_ != nullptr && lineTotal_ != nullptr && shownKey(sameCount, index, cart, comandas) == key_ &&
                              (line.discountAmount() > 0) == (line_->discountAmount() > 0);
    key_ = key;
    // Read before line_ is replaced, so that a new card can still pulse from the old count. On the
    // first update there is no old count, and the line's own quantity means no increase.
    const std::int64_t previousQuantity = line_ ? line_->quantity : line.quantity;
    line_ = line;
    if (onlyQuantity) {
      showQuantity();
      return;
    }
    clearChildren(*holder_);
    // The old labels go with the old card. makeCard points this and the other label pointers at
    // the new ones.
    quantity_ = nullptr;
    holder_->pack_start(*makeSwipe(index, previousQuantity), Gtk::PACK_SHRINK);
    holder_->show_all();
    // expanded_ belongs to the row and not to the card, so a card made again is open if the old
    // one was. The revealer needs its own call because show_all passes over it.
    if (revealer_ != nullptr && expanded_) showCartPart(*revealer_);
  }

  // The state flips even when there is no card yet; the next card made then takes it over.
  void toggleExpanded() {
    expanded_ = !expanded_;
    if (revealer_ == nullptr) return;
    revealer_->set_reveal_child(expanded_);
    if (expanded_) {
      showCartPart(*revealer_);
    } else {
      // An unrevealed but visible child would still cost the card its 6 px of box spacing.
      revealer_->hide();
    }
  }

 private:
  // What the card shows: the line, its tone, its fire-timing choices and lock.
  static std::string shownKey(const CartItemViewModel& line, std::size_t index, const CartInstanceViewModel& cart,
                              const std::optional<std::vector<ComandaWithItems>>& comandas) {
    // The tone is the index modulo 2: a line that moves from index 1 to 3 keeps its card, one that
    // moves from 1 to 2 gets a new one. The key rests on toString covering whatever the card draws
    // of the line; a field missing there could change without the card following.
    std::string key = line.toString() + "|" + std::to_string(index % 2) + "|" +
                      (sendStrategyLocked(line, comandas) ? "locked" : "open");
    // The options depend on the cart too, so a change elsewhere in the cart can renew this card.
    for (const SendStrategyOption& option : sendStrategyOptions(line, cart)) key += "|" + option.value + option.label;
    return key;
  }

  // Needs a finished card and a line_ that already holds the new quantity. It writes the values
  // that follow the count; the unit price does not, so its label is left alone.
  void showQuantity() {
    const CartItemViewModel& line = *line_;
    quantity_->set_text(std::to_string(line.quantity));
    quantityPulse_->setValue(line.quantity);
    lineTotal_->setAmount(line.lineTotal());
    if (beforeDiscount_ != nullptr) beforeDiscount_->setAmount(line.lineSubtotal());
    // Same form as the text makeCard gives this label; change both together.
    unitCount_->set_text(" × " + std::to_string(line.quantity));
  }

  Gtk::Widget* makeSwipe(std::size_t index, std::int64_t previousQuantity) {
    const CartItemViewModel& line = *line_;
    const bool sent = line.isSent();
    CartSwipeReveal::Options options;
    options.name = "swipe-" + line.id;
    options.clock = clock_;
    // A sent line gets neither background nor action on the left, so it can't be fired a second
    // time by a swipe.
    if (!sent) {
      options.leftBackground = cartSwipeTileContent(IconCodes::restaurantMenu, true, "cart-swipe-fire");
      // Reads line_ when the swipe fires, not when the card is made, because the quantity can
      // change without a new card.
      options.leftAction = [this] { return fireCartLineNow(actions_, *line_); };
    }
    options.rightBackground = cartSwipeTileContent(sent ? IconCodes::cancel : IconCodes::deleteOutline, false,
                                                   "cart-swipe-remove");
    const WidgetLiveness alive(*this);
    // removeLine takes the line by value, so the question and what follows it keep the state at
    // the swipe even if the row is updated meanwhile.
    options.rightAction = [this, alive] { return removeLine(alive, this, *line_); };
    options.onTap = [this] { toggleExpanded(); };
    return Gtk::make_managed<CartSwipeReveal>(std::move(options), *makeCard(index, previousQuantity));
  }

  // Besides building the card, this points lineTotal_, beforeDiscount_, unitCount_ and revealer_
  // at its parts, and makeQuantityControl does the same for quantity_ and quantityPulse_. Later
  // quantity changes are written through these pointers, so a part that follows the count must be
  // registered here and handled in showQuantity.
  Gtk::Widget* makeCard(std::size_t index, std::int64_t previousQuantity) {
    const CartItemViewModel& line = *line_;
    const auto l10n = currentL10n();
    const std::string prefix = "cart-line-" + line.id;
    auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    card->set_name(prefix);
    card->set_size_request(-1, 68);
    card->get_style_context()->add_class("cart-line-card");
    card->get_style_context()->add_class(index % 2 == 1 ? "odd" : "even");

    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    auto* tile = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    tile->set_size_request(56, 56);
    tile->set_valign(Gtk::ALIGN_CENTER);
    tile->get_style_context()->add_class("cart-line-image");
    tile->pack_start(*Gtk::make_managed<EntityImage>(
                         container_, EntityType::product, line.product.id,
                         [] {
                           auto* bag = Gtk::make_managed<IconGlyph>(IconCodes::shoppingBag, 24);
                           bag->set_size_request(56, 56);
                           return bag;
                         },
                         EntityImageOptions{.index = 0, .width = 56, .height = 56, .cornerRadius = 12.0}),
                     Gtk::PACK_EXPAND_WIDGET);
    row->pack_start(*tile, Gtk::PACK_SHRINK);

    auto* middle = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    auto* nameRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    auto* name = cartListLabel(line.product.name, "cart-line-name");
    name->set_name(prefix + "-name");
    // GTK applies the limit of two lines only to a label that both wraps and ellipsizes, so these
    // three settings belong together.
    name->set_line_wrap(true);
    name->set_lines(2);
    name->set_ellipsize(Pango::ELLIPSIZE_END);
    nameRow->pack_start(*name, Gtk::PACK_SHRINK);
    if (line.isSent()) {
      auto* lock = Gtk::make_managed<IconGlyph>(IconCodes::lock, 14);
      lock->set_name(prefix + "-lock");
      lock->set_tooltip_text(std::string(l10n->sNoSePuedeModificarUnProductoYa()));
      lock->get_style_context()->add_class("cart-line-lock");
      nameRow->pack_start(*lock, Gtk::PACK_SHRINK);
    }
    middle->pack_start(*nameRow, Gtk::PACK_SHRINK);
    middle->pack_start(*makeQuantityControl(prefix, line, previousQuantity), Gtk::PACK_SHRINK);
    row->pack_start(*middle, Gtk::PACK_EXPAND_WIDGET);

    auto* amounts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    amounts->set_valign(Gtk::ALIGN_CENTER);
    Gtk::Widget* total = makeCartAmountText(container_, prefix + "-total", line.lineTotal(),
                                            {.showCode = true, .textClass = "cart-line-total", .xalign = 1}, &lineTotal_);
    amounts->pack_start(*total, Gtk::PACK_SHRINK);
    // Reset first, because a card without a discount makes no such label and the pointer would
    // otherwise still lead to the removed card's.
    beforeDiscount_ = nullptr;
    if (line.discountAmount() > 0) {
      Gtk::Widget* before =
          makeCartAmountText(container_, prefix + "-before-discount", line.lineSubtotal(),
                             {.showCode = true, .textClass = "cart-line-before", .xalign = 1}, &beforeDiscount_);
      amounts->pack_start(*before, Gtk::PACK_SHRINK);
    }
    auto* unitRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
    unitRow->set_name(prefix + "-unit");
    unitRow->set_halign(Gtk::ALIGN_END);
    unitRow->pack_start(*makeCartAmountText(container_, prefix + "-unit-price", line.product.unitaryPriceSell,
                                            {.showCode = true, .textClass = "cart-line-unit", .xalign = 1}),
                        Gtk::PACK_SHRINK);
    unitCount_ = cartListLabel(" × " + std::to_string(line.quantity), "cart-line-unit");
    unitRow->pack_start(*unitCount_, Gtk::PACK_SHRINK);
    amounts->pack_start(*unitRow, Gtk::PACK_SHRINK);
    row->pack_start(*amounts, Gtk::PACK_SHRINK);
    card->pack_start(*row, Gtk::PACK_SHRINK);

    // The notes are dereferenced behind this check, so it may hold only for lines that have them.
    if (cartLineHasNotes(line)) {
      auto* notesRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
      notesRow->set_name(prefix + "-notes");
      auto* icon = Gtk::make_managed<IconGlyph>(IconCodes::notes, 14);
      icon->get_style_context()->add_class("cart-line-notes");
      notesRow->pack_start(*icon, Gtk::PACK_SHRINK);
      auto* text = cartListLabel(*line.notes, "cart-line-notes");
      text->set_ellipsize(Pango::ELLIPSIZE_END);
      text->set_single_line_mode(true);
      notesRow->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
      card->pack_start(*notesRow, Gtk::PACK_SHRINK);
    }

    revealer_ = Gtk::make_managed<Gtk::Revealer>();
    revealer_->set_name(prefix + "-expanded");
    revealer_->set_transition_type(Gtk::REVEALER_TRANSITION_TYPE_NONE);
    // Keeps the show_all on holder_ from opening a collapsed line.
    revealer_->set_no_show_all(true);
    auto* expanded = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    expanded->set_margin_top(8);
    expanded->pack_start(*Gtk::make_managed<CartItemSendStrategy>(container_, prefix, line, cart_, comandas_, actions_),
                         Gtk::PACK_SHRINK);
    expanded->pack_start(*Gtk::make_managed<CartItemNotes>(prefix, line, actions_), Gtk::PACK_SHRINK);
    expanded->pack_start(*Gtk::make_managed<CartItemDiscount>(prefix, line, actions_), Gtk::PACK_SHRINK);
    // That same show_all does not reach below the revealer either, so its content is shown here,
    // ready for when it opens.
    expanded->show_all();
    revealer_->add(*expanded);
    revealer_->set_reveal_child(expanded_);
    revealer_->set_visible(expanded_);
    card->pack_start(*revealer_, Gtk::PACK_SHRINK);
    return card;
  }

  Gtk::Widget* makeQuantityControl(const std::string& prefix, const CartItemViewModel& line,
                                   std::int64_t previousQuantity) {
    const auto l10n = currentL10n();
    auto* pill = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
    pill->set_halign(Gtk::ALIGN_START);
    pill->get_style_context()->add_class("cart-quantity-pill");
    auto* minus = Gtk::make_managed<Gtk::Button>();
    minus->set_name(prefix + "-minus");
    minus->add(*Gtk::make_managed<IconGlyph>(IconCodes::minus, 18));
    minus->set_tooltip_text(std::string(l10n->sQuitarDelCarrito()));
    setAccessibleName(*minus, std::string(l10n->sQuitarDelCarrito()));
    minus->get_style_context()->add_class("cart-quantity-button");
    // Only minus is locked on a sent line. Plus hands over the product and not this line, so it
    // stays usable.
    minus->set_sensitive(!line.isSent());
    // The line as it is at the press: its quantity changes in place.
    minus->signal_clicked().connect([this] {
      if (actions_.decrement)
        spawn(runCartBoolAction([actions = actions_, line = *line_] { return actions.decrement(line); }));
    });
    pill->pack_start(*minus, Gtk::PACK_SHRINK);
    auto* value = cartListLabel(std::to_string(line.quantity), "cart-quantity-value");
    value->set_name(prefix + "-quantity");
    value->set_xalign(0.5);
    value->set_size_request(24, -1);
    // Starts at the old count and is then given the new one. A card made again while the quantity
    // went from 2 to 3 thus sees an increase; with equal values, or fewer, there is none.
    auto* pulse = Gtk::make_managed<PulseOnIncrease>(clock_, previousQuantity, 1.2, *value);
    pulse->set_name(prefix + "-quantity-pulse");
    pulse->setValue(line.quantity);
    quantity_ = value;
    quantityPulse_ = pulse;
    pill->pack_start(*pulse, Gtk::PACK_SHRINK);
    auto* plus = Gtk::make_managed<Gtk::Button>();
    plus->set_name(prefix + "-plus");
    plus->add(*Gtk::make_managed<IconGlyph>(IconCodes::plus, 18));
    plus->set_tooltip_text(std::string(l10n->sAgregarAlCarrito()));
    setAccessibleName(*plus, std::string(l10n->sAgregarAlCarrito()));
    plus->get_style_context()->add_class("cart-quantity-button");
    // Copies are enough here, unlike for minus: increment takes just the product, and an update
    // without a new card changes nothing but the quantity.
    plus->signal_clicked().connect([actions = actions_, product = line.product] {
      if (actions.increment) spawn(actions.increment(product));
    });
    pill->pack_start(*plus, Gtk::PACK_SHRINK);
    return pill;
  }

  // The question, then the removal or the order's cancellation. Not in a
  // scope of the row: the cart's operation must end even when the row goes.
  static Task<void> removeLine(WidgetLiveness alive, CartLineRow* self, CartItemViewModel line) {
    // The wording of the question and the branch after it both use this one value, so they agree
    // even if the line is sent while the dialog is open.
    const auto l10n = currentL10n();
    const bool sent = line.isSent();
    // The builder may capture by reference because l10n and sent live in this coroutine's frame,
    // which lasts through the wait.
    auto asking = showTarvexDialog<bool>(*self, [&](const DialogHandle<bool>& dialog) -> Gtk::Widget* {
      auto* footer = makeDialogFooter(
          {cancelDialogAction([dialog] { dialog.close(false); }, "cart-remove-dismiss"),
           TarvexDialogAction{.label = std::string(sent ? l10n->commonCancel() : l10n->commonDelete()),
                              .onPressed = [dialog] { dialog.close(true); },
                              .kind = TarvexDialogActionKind::destructive,
                              .icon = sent ? IconCodes::cancel : IconCodes::deleteOutline,
                              .name = "cart-remove-confirm"}},
          true);
      return makeResponsiveDialog(
          std::string(sent ? l10n->sCancelarComanda() : l10n->sQuitarDelCarrito()), std::nullopt,
          *dialogMessage(std::string(sent ? l10n->sNoSePuedeModificarUnProductoYa()
                                          : l10n->sEstasSeguroDeEliminarLaInstancia())),
          footer, DialogSize::small, true);
    });
    const std::optional<bool> answer = co_await std::move(asking);
    // Stops on false and also on an empty answer; only an explicit yes goes on.
    if (answer != true) co_return;
    // The row may have gone during the question, so self must not be used before this check.
    if (!alive.alive()) co_return;
    // Taken from the row while it is known to exist. Removing the line drops the row, so nothing
    // after the next wait may go through self.
    CartPanelActions actions = self->actions_;
    ProviderContainer* container = &self->container_;
    if (!sent) {
      if (actions.removeLine) {
        auto removing = actions.removeLine(line);
        co_await std::move(removing);
      }
      co_return;
    }
    // Stays false when the host bound no cancelOrder, so the user then gets the same notice as
    // after a refused cancellation.
    bool cancelled = false;
    if (actions.cancelOrder) {
      auto cancelling = actions.cancelOrder(line);
      cancelled = co_await std::move(cancelling);
    }
    if (!cancelled) {
      container->read(notificationProvider.notifier())
          ->notify(AppException::custom(std::string(currentL10n()->sNoSePuedeEliminarUnProductoQueYa())));
    }
  }

  ProviderContainer& container_;
  CartPanelActions actions_;
  std::shared_ptr<Clock> clock_;
  // Sits between the transition and the swipe. It is emptied and refilled for a new card, so the
  // entry animation is not started over.
  Gtk::Box* holder_ = nullptr;
  CartEntryTransition* transition_ = nullptr;
  Gtk::Revealer* revealer_ = nullptr;
  // The card's numbers that follow the quantity; none until a card is made.
  Gtk::Label* quantity_ = nullptr;
  PulseOnIncrease* quantityPulse_ = nullptr;
  CurrencyText* lineTotal_ = nullptr;
  // Null while the card shows no discount.
  CurrencyText* beforeDiscount_ = nullptr;
  Gtk::Label* unitCount_ = nullptr;
  // The state last shown. It is empty until the first update and changes together with key_.
  std::optional<CartItemViewModel> line_;
  CartInstanceViewModel cart_;
  std::optional<std::vector<ComandaWithItems>> comandas_;
  std::string key_;
  // Outlives the single card, so an edit that makes a new card does not close the line.
  bool expanded_ = false;
};

CartProductsList::CartProductsList(ProviderContainer& container, CartPanelActions actions, std::shared_ptr<Clock> clock)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), container_(container), actions_(std::move(actions)), clock_(std::move(clock)) {
  empty_ = makeEmptyCart();
  empty_->set_vexpand(true);
  // Both views stay packed and one of them is shown at a time; without this flag here and on the
  // scroller, a show_all from a parent would show both.
  empty_->set_no_show_all(true);
  pack_start(*empty_, Gtk::PACK_EXPAND_WIDGET);
  // Runs once for each line id that has no row yet; the scroller calls update on the new row right
  // after.
  scrolled_ = Gtk::make_managed<CartLineScroller>(clock_, [this](bool isNew) -> CartListRow* {
    return Gtk::make_managed<CartLineRow>(container_, actions_, clock_, isNew);
  });
  scrolled_->set_name("cart-lines");
  scrolled_->set_vexpand(true);
  scrolled_->set_no_show_all(true);
  scrolled_->rows().set_margin_start(12);
  scrolled_->rows().set_margin_end(12);
  scrolled_->rows().set_margin_top(8);
  pack_start(*scrolled_, Gtk::PACK_EXPAND_WIDGET);
  // Until the first setCart, the list looks like an empty cart.
  showCartPart(*empty_);
}

CartProductsList::~CartProductsList() { WidgetLiveness(*this).end(); }

const CartEntryTracker& CartProductsList::tracker() const { return scrolled_->tracker(); }

void CartProductsList::setCart(const CartInstanceViewModel& cart) {
  cart_ = cart;
  rebuild();
}

void CartProductsList::setComandas(std::optional<std::vector<ComandaWithItems>> comandas) {
  comandas_ = std::move(comandas);
  // Orders that arrive before a cart are just kept; the first setCart draws with them.
  if (cart_) rebuild();
}

// Needs cart_ to be set: setCart sets it first and setComandas checks it.
void CartProductsList::rebuild() {
  const CartInstanceViewModel& cart = *cart_;
  // Called for an empty cart too, since that is what drops the old rows before the list is hidden.
  scrolled_->setLines(cart, comandas_);
  if (cart.items.empty()) {
    scrolled_->hide();
    showCartPart(*empty_);
    return;
  }
  empty_->hide();
  scrolled_->show();
}

}  // namespace tarvex
