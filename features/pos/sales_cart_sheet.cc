// SPDX-License-Identifier: MIT
#include "features/pos/sales_cart_sheet.h"

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>

#include <memory>
#include <optional>

#include "core/async/spawn.h"
#include "core/providers/async_value.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "core/streams/subscription.h"
#include "data/providers/auth_provider.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/images/entity_images.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/kit/clear_children.h"
#include "features/common/layout/buttons.h"
#include "features/common/layout/kit_button.h"
#include "features/common/layout/margins.h"
#include "features/common/overlay/root_overlay.h"
#include "features/common/theme/component_css.h"
#include "features/pos/cart_entry_animations.h"
#include "features/pos/cart_header.h"
#include "features/pos/cart_item_controls.h"
#include "features/pos/cart_item_discount.h"
#include "features/pos/cart_line_scroller.h"
#include "features/pos/sales_payment.h"
#include "presentation/formatting/currency_formatter.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/pos/cart_panel_actions.h"
#include "presentation/pos/cart_providers.h"
#include "presentation/pos/cart_send_strategy_choice.h"
#include "presentation/pos/sales_screen_rules.h"

namespace tarvex {
namespace {

// Shows the active cart as a sheet laid over the sales screen, where lines can be changed, the
// cart cleared, a pre-sale printed or the payment started. showSalesCartSheet pushes a
// SalesCartSheet onto the root overlay; the sheet watches the cart and the comandas, and both
// watches end in render, which refreshes the header, the lines and the totals or switches to the
// empty view. Edits go to the CartNotifier and come back through the cart watch, so the handlers
// do not touch the shown figures. Closing is deferred to an idle turn, and a payment carries on
// without the sheet.
const ComponentCss salesCartSheetCss("sales-cart-sheet", R"(
.sales-cart-sheet { background-color: @surface; border-radius: 20px 20px 0 0; box-shadow: 0 -2px 12px @shadow_soft; }
.sales-sheet-handle { background-color: @outline_variant; border-radius: 2px; min-width: 40px; min-height: 4px; }
.sales-sheet-title { color: @text_primary; font-weight: 600; }
.sales-sheet-muted, .sales-sheet-muted label { color: @outline; }
.sales-sheet-price { color: @text_secondary; }
.sales-sheet-amount { color: @primary; font-weight: 700; }
.sales-sheet-image { background-color: @surface_container_high; border-radius: 8px; }
.sales-sheet-image { color: @outline; }
.sales-sheet-bottom { background-color: @surface; border-top: 1px solid @outline_variant; padding: 12px 16px; }
.sales-sheet-minus label { color: @error; }
.sales-sheet-plus label { color: @primary; }
)");

// Labels ellipsize so that long names give way to the price and the buttons in a row. Labels
// created with empty text, such as the count and the total, are filled in later by render.
Gtk::Label* salesSheetLabel(const std::string& text, const std::string& cssClass = {}) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  if (!cssClass.empty()) label->get_style_context()->add_class(cssClass);
  return label;
}

/// One line of the sheet, kept while the line stays: the entry transition,
/// and inside it the line's row and controls, made again when what they show
/// changes (its place included, which its names carry).
class SalesSheetLine : public CartListRow {
 public:
  // The transition wraps holder_, and update replaces only what is inside holder_, so a redraw of
  // the line leaves the entry animation undisturbed. The cart is passed as a function, so the
  // notifier is looked up when a button is pressed and not when the line is made.
  SalesSheetLine(ProviderContainer& container, const CartPanelActions& actions, std::shared_ptr<Clock> clock,
                 std::function<std::shared_ptr<CartNotifier>()> cart, bool isNew)
      : container_(container), actions_(actions), clock_(std::move(clock)), cart_(std::move(cart)) {
    holder_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    holder_->set_margin_bottom(8);
    transition_ = Gtk::make_managed<CartEntryTransition>(clock_, isNew, *holder_);
    pack_start(*transition_, Gtk::PACK_SHRINK);
  }

  // Called for a kept line with its current data. It builds a text key from what the row shows and
  // rebuilds the contents only if that key differs from the last one.
  void update(const CartItemViewModel& line, std::size_t index, const CartInstanceViewModel& cart,
              const std::optional<std::vector<ComandaWithItems>>& comandas, bool isNew) override {
    // Comes before the key test, because a line can stop being new while its contents stay the
    // same.
    transition_->setIsNew(isNew);
    std::string key = line.toString() + "|" + std::to_string(index) + "|" +
                      (sendStrategyLocked(line, comandas) ? "locked" : "open");
    // The options depend on the whole cart, so a change to another line can alter them while this
    // line's own text stays equal.
    for (const SendStrategyOption& option : sendStrategyOptions(line, cart)) key += "|" + option.value + option.label;
    if (key == key_) return;
    key_ = key;
    // Has to be read before quantity_ is overwritten. On the first update there is no earlier
    // quantity, so the line's own is used and nothing has increased. If the line goes from 2 to 3,
    // previousQuantity is 2 and fill can show the rise.
    const std::int64_t previousQuantity = quantity_.value_or(line.quantity);
    quantity_ = line.quantity;
    set_name("sales-sheet-line-" + std::to_string(index));
    clearChildren(*holder_);
    fill(line, index, cart, comandas, previousQuantity);
    // The contents were made anew and start out hidden. Only holder_ is shown, so the visibility
    // of the transition around it is not affected.
    holder_->show_all();
  }

 private:
  // Builds the row and the controls below it into an emptied holder_. The index goes into the name
  // prefix of the parts, which keeps their names distinct between lines.
  void fill(const CartItemViewModel& item, std::size_t index, const CartInstanceViewModel& cart,
            const std::optional<std::vector<ComandaWithItems>>& comandas, std::int64_t previousQuantity) {
    const auto l10n = currentL10n();
    const std::string prefix = "sales-sheet-line-" + std::to_string(index);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    auto* image = Gtk::make_managed<EntityImage>(
        container_, EntityType::product, item.product.id,
        [] {
          auto* box = Gtk::make_managed<Gtk::Box>();
          box->get_style_context()->add_class("sales-sheet-image");
          box->set_size_request(48, 48);
          auto* icon = Gtk::make_managed<IconGlyph>(IconCodes::addPhoto, 24);
          icon->set_halign(Gtk::ALIGN_CENTER);
          icon->set_valign(Gtk::ALIGN_CENTER);
          box->pack_start(*icon, Gtk::PACK_EXPAND_WIDGET);
          return box;
        },
        EntityImageOptions{.width = 48, .height = 48, .cornerRadius = 8.0});
    image->set_name(prefix + "-image");
    image->set_valign(Gtk::ALIGN_CENTER);
    row->pack_start(*image, Gtk::PACK_SHRINK);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    texts->set_valign(Gtk::ALIGN_CENTER);
    texts->pack_start(*salesSheetLabel(item.product.name, "sales-sheet-title"), Gtk::PACK_SHRINK);
    auto* priceRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
    priceRow->pack_start(*salesSheetLabel(CurrencyFormatter::formatPrice(item.product.unitaryPriceSell),
                                          "sales-sheet-price"),
                         Gtk::PACK_SHRINK);
    auto* quantity = salesSheetLabel(l10n->sXArg0(item.quantity), "sales-sheet-price");
    quantity->set_name(prefix + "-quantity");
    // The pulse widget is new at each rebuild and has no memory of the last one, so it starts at
    // the previous quantity and is then given the current one. From 2 to 3 it sees an increase; on
    // a first build both values are equal and it sees none.
    auto* pulse = Gtk::make_managed<PulseOnIncrease>(clock_, previousQuantity, 1.25, *quantity);
    pulse->set_name(prefix + "-quantity-pulse");
    pulse->setValue(item.quantity);
    priceRow->pack_start(*pulse, Gtk::PACK_SHRINK);
    texts->pack_start(*priceRow, Gtk::PACK_SHRINK);
    row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    auto* total = salesSheetLabel(CurrencyFormatter::formatPrice(item.lineSubtotal()), "sales-sheet-amount");
    total->set_name(prefix + "-total");
    row->pack_start(*total, Gtk::PACK_SHRINK);
    // The handlers keep copies of the line and of the cart function, since item is only a
    // reference for the length of this call. They do not capture the row either, because a cart
    // change can rebuild it and replace the pressed button.
    const CartItemViewModel held = item;
    auto notifier = cart_;
    // Removal needs the whole line, and a sent line cannot be reduced here. The plus button passes
    // only the product and stays enabled for sent lines.
    auto* minus = Gtk::make_managed<KitButton>(
        KitButtonOptions{.variant = KitButtonVariant::ghost, .disabled = item.isSent(), .icon = IconCodes::minus},
        [notifier, held] { runCartOperation(notifier()->removeFromCart(held)); });
    minus->set_name("sales-sheet-line-minus-" + std::to_string(index));
    minus->get_style_context()->add_class("sales-sheet-minus");
    minus->set_tooltip_text(std::string(l10n->sQuitarDelCarrito()));
    setAccessibleName(*minus, std::string(l10n->sQuitarDelCarrito()));
    row->pack_start(*minus, Gtk::PACK_SHRINK);
    auto* plus = Gtk::make_managed<KitButton>(KitButtonOptions{.variant = KitButtonVariant::ghost, .icon = IconCodes::plus},
                                              [notifier, held] { runCartOperation(notifier()->addToCart(held.product)); });
    plus->set_name("sales-sheet-line-plus-" + std::to_string(index));
    plus->get_style_context()->add_class("sales-sheet-plus");
    plus->set_tooltip_text(std::string(l10n->sAgregarAlCarrito()));
    setAccessibleName(*plus, std::string(l10n->sAgregarAlCarrito()));
    row->pack_start(*plus, Gtk::PACK_SHRINK);
    holder_->pack_start(*row, Gtk::PACK_SHRINK);
    // The line's fire timing and its note, as in the cart panel's lines.
    holder_->pack_start(*Gtk::make_managed<CartItemSendStrategy>(container_, prefix, item, cart, comandas, actions_),
                        Gtk::PACK_SHRINK);
    holder_->pack_start(*Gtk::make_managed<CartItemNotes>(prefix, item, actions_), Gtk::PACK_SHRINK);
    holder_->pack_start(*Gtk::make_managed<CartItemDiscount>(prefix, item, actions_), Gtk::PACK_SHRINK);
  }

  ProviderContainer& container_;
  CartPanelActions actions_;
  std::shared_ptr<Clock> clock_;
  std::function<std::shared_ptr<CartNotifier>()> cart_;
  Gtk::Box* holder_ = nullptr;
  CartEntryTransition* transition_ = nullptr;
  // The quantity of the last build, empty until the first update.
  std::optional<std::int64_t> quantity_;
  // Starts empty, while a built key contains at least its separators, so the first update always
  // fills the row.
  std::string key_;
};

// The sheet itself. Its widgets are built once, and afterwards render only changes their contents
// and which of empty_ and filled_ is visible.
class SalesCartSheet : public Gtk::Box {
 public:
  // The screen and the container are kept by reference and must outlive the sheet. The permission
  // to print is read once here, so a change of user shows only in a sheet opened later. The order
  // at the end matters: the widgets come first, then the watches, then a first render.
  SalesCartSheet(Gtk::Widget& screen, ProviderContainer& container, CartInstanceViewModel openedWith,
                 SalesCheckout checkout, std::shared_ptr<Clock> clock)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0),
        screen_(screen),
        container_(container),
        openedWith_(std::move(openedWith)),
        checkout_(std::move(checkout)),
        clock_(std::move(clock)),
        mayPrint_(maySalesPrintPreSale(container.read(authProvider))),
        actions_(cartPanelActionsFor([this] { return cart(); })) {
    set_name("sales-cart-sheet");
    get_style_context()->add_class("sales-cart-sheet");
    set_valign(Gtk::ALIGN_FILL);
    set_halign(Gtk::ALIGN_FILL);
    const auto l10n = currentL10n();
    auto* handle = Gtk::make_managed<Gtk::Box>();
    handle->get_style_context()->add_class("sales-sheet-handle");
    handle->set_halign(Gtk::ALIGN_CENTER);
    handle->set_margin_top(8);
    pack_start(*handle, Gtk::PACK_SHRINK);
    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    setMargins(*header, {.start = 16, .end = 8, .top = 4, .bottom = 4});
    auto* title = salesSheetLabel(std::string(l10n->sCarrito()), "sales-sheet-title");
    title->get_style_context()->add_class("title-large");
    header->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
    auto* close = flatIconButton(IconCodes::close, "sales-sheet-close", std::string(l10n->commonClose()),
                                 {.size = 24, .centred = false});
    close->signal_clicked().connect([this] { closeSheet(); });
    header->pack_end(*close, Gtk::PACK_SHRINK);
    pack_start(*header, Gtk::PACK_SHRINK);
    pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    // Both parts must exist before the watches are set up, because render writes to their widgets
    // without testing for null.
    buildEmpty();
    buildFilled();
    // Escape dismisses the sheet, as a bottom sheet is usually dismissed.
    set_can_focus(true);
    signal_key_press_event().connect([this](GdkEventKey* event) {
      // Returning false for other keys lets them go on to the usual handling, such as moving the
      // focus with Tab.
      if (event->keyval != GDK_KEY_Escape) return false;
      closeSheet();
      return true;
    });
    // Focus is taken when the sheet is mapped, since during construction it is not yet inside a
    // window.
    signal_map().connect([this] { grab_focus(); });
    show_all();
    // Runs after show_all on purpose: the contents of both parts are then already shown, and only
    // the parts themselves are hidden. The flag keeps a later show_all on a parent from revealing
    // both at once. Set any earlier, it would have kept show_all from reaching the contents.
    for (Gtk::Widget* part : {empty_, filled_}) {
      part->set_no_show_all(true);
      part->hide();
    }
    cartWatch_ = container_.listen(cartProvider, [this](const CartState&) { render(); }, {}, true);
    comandasWatch_ = container_.listen(
        activeCartComandasProvider,
        [this](const AsyncValue<std::vector<ComandaWithItems>>& comandas) {
          // Loading or failed: the last list stays (none at first, which locks nothing).
          if (!comandas.hasValue() || comandas_ == comandas.value()) return;
          // Resetting rendered_ is what gets the new list drawn. The cart itself has not changed,
          // so render would otherwise find an equal snapshot and return, and the lines would keep
          // their old locks.
          comandas_ = comandas.value();
          rendered_.reset();
          render();
        },
        {}, true);
    // Draws the sheet even if neither watch has called back yet. If one has, the snapshot is equal
    // and this does nothing.
    render();
  }

  // Ends the liveness, so that the copies held by the idle callback and the clear dialog report
  // the sheet as gone before they use it.
  ~SalesCartSheet() override { WidgetLiveness(*this).end(); }

 private:
  /// The active cart of the state, or the one the sheet opened with while
  /// the state has no value.
  CartInstanceViewModel instance() {
    const CartState state = container_.read(cartProvider);
    if (state.hasValue() && !state.error) {
      // activeInstance can throw out_of_range even though the state has a value. That case falls
      // through to the opening snapshot, as does a state that carries an error.
      try {
        return state.cart->activeInstance();
      } catch (const std::out_of_range&) {
      }
    }
    return openedWith_;
  }

  // Read from the container at each use and not stored, so handlers work with the notifier the
  // provider holds at that time.
  std::shared_ptr<CartNotifier> cart() { return container_.read(cartProvider.notifier()); }

  void closeSheet() {
    // The close button, Escape, the continue button and pay can all get here. The first call
    // schedules the removal and later ones do nothing, so the layer is not removed twice.
    if (closing_) return;
    closing_ = true;
    const WidgetLiveness alive(*this);
    // Not inside the pressed button's own handler.
    Glib::signal_idle().connect_once([this, alive] {
      // The sheet may have been destroyed before the idle turn comes, so this is tested before any
      // member is used.
      if (!alive.alive()) return;
      if (RootOverlay* overlay = RootOverlay::of(*this)) overlay->removeLayer(*this);
    });
  }

  // Builds the view for a cart without lines. Its button only closes the sheet, which leaves the
  // cashier back at the products.
  void buildEmpty() {
    const auto l10n = currentL10n();
    empty_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    empty_->set_name("sales-sheet-empty");
    empty_->set_valign(Gtk::ALIGN_CENTER);
    empty_->set_halign(Gtk::ALIGN_CENTER);
    auto* icon = Gtk::make_managed<IconGlyph>(IconCodes::shoppingCart, 64);
    icon->get_style_context()->add_class("sales-sheet-muted");
    empty_->pack_start(*icon, Gtk::PACK_SHRINK);
    auto* text = Gtk::make_managed<Gtk::Label>(std::string(l10n->sCarritoVacio()));
    text->get_style_context()->add_class("sales-sheet-muted");
    text->get_style_context()->add_class("title-medium");
    empty_->pack_start(*text, Gtk::PACK_SHRINK);
    auto* more = Gtk::make_managed<KitButton>(
        KitButtonOptions{.variant = KitButtonVariant::outline, .icon = IconCodes::arrowBack,
                         .label = std::string(l10n->sContinuarComprando())},
        [this] { closeSheet(); });
    more->set_name("sales-sheet-continue");
    empty_->pack_start(*more, Gtk::PACK_SHRINK);
    pack_start(*empty_, Gtk::PACK_EXPAND_WIDGET);
  }

  // Builds the view for a cart with lines, leaving the texts and the list empty for render to
  // fill.
  void buildFilled() {
    const auto l10n = currentL10n();
    filled_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    // The cart's name or customer and its discount.
    cartHeader_ = Gtk::make_managed<CartHeader>(container_, actions_);
    filled_->pack_start(*cartHeader_, Gtk::PACK_SHRINK);
    count_ = salesSheetLabel("", "sales-sheet-price");
    count_->set_name("sales-sheet-count");
    // The starting 0 is not meant to be seen as a change: the first render with lines jumps to the
    // real number of units.
    countPulse_ = Gtk::make_managed<PulseOnIncrease>(clock_, 0, 1.15, *count_);
    countPulse_->set_name("sales-sheet-count-pulse");
    countPulse_->setOrigin(0, 0.5);
    countPulse_->set_halign(Gtk::ALIGN_START);
    countPulse_->set_margin_start(16);
    countPulse_->set_margin_top(4);
    countPulse_->set_margin_bottom(8);
    filled_->pack_start(*countPulse_, Gtk::PACK_SHRINK);
    filled_->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    // The scroller calls this when it needs a widget for a line. The row is managed, so it belongs
    // to the container it is put into, and its cart function goes through this sheet, which
    // contains it.
    lines_ = Gtk::make_managed<CartLineScroller>(clock_, [this](bool isNew) -> CartListRow* {
      return Gtk::make_managed<SalesSheetLine>(container_, actions_, clock_, [this] { return cart(); }, isNew);
    });
    lines_->set_name("sales-sheet-lines");
    lines_->rows().set_margin_start(16);
    lines_->rows().set_margin_end(16);
    lines_->rows().set_margin_top(8);
    filled_->pack_start(*lines_, Gtk::PACK_EXPAND_WIDGET);
    filled_->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);

    auto* bottom = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    bottom->get_style_context()->add_class("sales-sheet-bottom");
    auto* totalRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    totalRow->pack_start(*salesSheetLabel(std::string(l10n->sTotal()), "sales-sheet-title"), Gtk::PACK_EXPAND_WIDGET);
    total_ = salesSheetLabel("", "sales-sheet-amount");
    total_->set_name("sales-sheet-total");
    total_->get_style_context()->add_class("headline-small");
    totalRow->pack_end(*total_, Gtk::PACK_SHRINK);
    bottom->pack_start(*totalRow, Gtk::PACK_SHRINK);
    // Equal columns: pay takes two, each other button one.
    auto* buttons = Gtk::make_managed<Gtk::Grid>();
    // Needed for the spans to work as widths: with equal columns, a button spanning two is about
    // twice as wide as the others.
    buttons->set_column_homogeneous(true);
    buttons->set_column_spacing(8);
    // With the print button, clear is in column 0, print in 1 and pay in 2 and 3, so pay takes
    // about half the row. Without it, pay moves to 1 and 2 and takes about two thirds.
    int column = 0;
    auto* clear = Gtk::make_managed<KitButton>(
        KitButtonOptions{.variant = KitButtonVariant::outline, .size = KitButtonSize::large,
                         .width = KitButtonWidth::expand, .icon = IconCodes::deleteOutline},
        [this] { confirmClear(); });
    clear->set_name("sales-sheet-clear");
    clear->set_tooltip_text(std::string(l10n->sVaciarCarrito()));
    setAccessibleName(*clear, std::string(l10n->sVaciarCarrito()));
    buttons->attach(*clear, column++, 0, 1, 1);
    if (mayPrint_) {
      // The cart is read at the press, so the print-out has the lines as they are then. The screen
      // serves as the context and not the sheet, which may be closed while the task is still
      // running.
      auto* print = Gtk::make_managed<KitButton>(
          KitButtonOptions{.variant = KitButtonVariant::outline, .size = KitButtonSize::large,
                           .width = KitButtonWidth::expand, .icon = IconCodes::print},
          [this] { spawn(printSalesPreSale(screen_, container_, instance())); });
      print->set_name("sales-sheet-print");
      print->set_tooltip_text(std::string(l10n->sImprimirPreVenta()));
      setAccessibleName(*print, std::string(l10n->sImprimirPreVenta()));
      buttons->attach(*print, column++, 0, 1, 1);
    }
    // Reads shownTotal_ at the press, so the amount passed on is the one last written to the total
    // label and not one from when the button was made.
    auto* payButton = Gtk::make_managed<KitButton>(
        KitButtonOptions{.size = KitButtonSize::large, .width = KitButtonWidth::expand, .icon = IconCodes::creditCard,
                         .label = std::string(l10n->sPagar())},
        [this] { pay(shownTotal_); });
    payButton->set_name("sales-sheet-pay");
    buttons->attach(*payButton, column, 0, 2, 1);
    bottom->pack_start(*buttons, Gtk::PACK_SHRINK);
    filled_->pack_start(*bottom, Gtk::PACK_SHRINK);
    pack_start(*filled_, Gtk::PACK_EXPAND_WIDGET);
  }

  void render() {
    const CartInstanceViewModel shown = instance();
    // Both watches and the constructor call this, so an unchanged cart stops here. A caller that
    // needs a redraw for another reason has to reset rendered_ first.
    if (rendered_ && *rendered_ == shown) return;
    rendered_ = shown;
    const auto l10n = currentL10n();
    // The header and the lines are updated before the test for an empty cart, so that rows of a
    // cart just emptied do not linger in the hidden part.
    cartHeader_->setCart(shown);
    lines_->setLines(shown, comandas_);
    if (shown.items.empty()) {
      // The count and the total keep their last values here. They are out of sight along with the
      // pay button, and are written again before filled_ reappears.
      filled_->hide();
      showCartPart(*empty_);
      return;
    }
    empty_->hide();
    // The text counts lines while the pulse follows units. Two lines with quantities 2 and 3 give
    // the text 2 and the pulse 5, so one more of a product already in the cart pulses although the
    // text stays the same.
    count_->set_text(l10n->sCantidadDeProductos(static_cast<std::int64_t>(shown.items.size())));
    std::int64_t units = 0;
    for (const CartItemViewModel& item : shown.items) units += item.quantity;
    // Opening on a full cart does not pulse; units that come afterwards do.
    if (filled_->get_visible()) {
      countPulse_->setValue(units);
    } else {
      // Reached on the first drawing and also when an empty cart gets lines again, since filled_
      // is hidden in both cases. The visibility therefore has to be tested before showCartPart at
      // the end.
      countPulse_->jumpTo(units);
    }
    // The number is kept beside the label because pay needs the amount itself, not its formatted
    // and possibly rounded text.
    shownTotal_ = shown.grandTotal();
    total_->set_text(CurrencyFormatter::formatPrice(shownTotal_));
    showCartPart(*filled_);
  }

  void confirmClear() {
    const auto l10n = currentL10n();
    // The question can stay open longer than the sheet, so its handler carries this token along
    // with the pointer.
    const WidgetLiveness alive(*this);
    showBinaryDialog(*this, BinaryDialogOptions{
                                .title = std::string(l10n->sVaciarCarrito()),
                                .message = std::string(l10n->sEstasSeguroDeVaciarElCarritoSeEliminaran()),
                                .onPositive =
                                    [this, alive](const DialogHandle<bool>& dialog) {
                                      dialog.close(true);
                                      // If the sheet has gone in the meantime, the cart is left as
                                      // it is. Otherwise the emptied cart comes back through the
                                      // cart watch, and render switches to the empty view.
                                      if (alive.alive()) runCartOperation(cart()->clearCart());
                                    },
                                .isDestructive = true,
                                .positiveButton = std::string(l10n->sVaciar()),
                            });
  }

  // Starts the payment for the given total and lets the sheet go. Whatever the payment uses later
  // must not depend on this object, which is why the customer function captures the container and
  // a snapshot but not the sheet.
  void pay(double total) {
    // The sheet goes; the payment belongs to the sales screen.
    Gtk::Widget& screen = screen_;
    ProviderContainer* container = &container_;
    // Taken while the sheet still exists, and used if the state has no value or no active cart
    // when the customer is asked for.
    const CartInstanceViewModel fallback = instance();
    // A function and not a value, so the customer is looked up when the payment calls it and a
    // choice made after the press still counts.
    auto customer = [container, fallback]() -> std::optional<std::string> {
      const CartState state = container->read(cartProvider);
      if (state.hasValue()) {
        try {
          return state.cart->activeInstance().selectedCustomerId;
        } catch (const std::out_of_range&) {
        }
      }
      return fallback.selectedCustomerId;
    };
    // This only schedules the removal for an idle turn, so checkout_ can still be read in the next
    // statement.
    closeSheet();
    spawn(paySalesCart(screen, *container, total, customer, checkout_));
  }

  Gtk::Widget& screen_;
  ProviderContainer& container_;
  // The cart at opening, shown for as long as the state offers no usable active cart.
  CartInstanceViewModel openedWith_;
  SalesCheckout checkout_;
  std::shared_ptr<Clock> clock_;
  bool mayPrint_;
  CartPanelActions actions_;
  // Empty until a first list has arrived, and kept through later loading or failure.
  std::optional<std::vector<ComandaWithItems>> comandas_;
  Gtk::Box* empty_ = nullptr;
  Gtk::Box* filled_ = nullptr;
  CartHeader* cartHeader_ = nullptr;
  Gtk::Label* count_ = nullptr;
  PulseOnIncrease* countPulse_ = nullptr;
  CartLineScroller* lines_ = nullptr;
  Gtk::Label* total_ = nullptr;
  double shownTotal_ = 0;
  // Set once and not reset, as a sheet that is closing does not open again.
  bool closing_ = false;
  // The cart last drawn. Empty means that the next render draws in any case.
  std::optional<CartInstanceViewModel> rendered_;
  // Members are destroyed in reverse order, so the subscriptions declared here go before the state
  // that their callbacks use.
  Subscription cartWatch_;
  Subscription comandasWatch_;
  AsyncScope scope_;
};

}  // namespace

// Opens the sheet over the given screen and returns at once, without waiting for it to close.
void showSalesCartSheet(Gtk::Widget& screen, ProviderContainer& container, CartInstanceViewModel openedWith,
                        SalesCheckout checkout, std::shared_ptr<Clock> clock) {
  RootOverlay* overlay = RootOverlay::of(screen);
  // With no root overlay there is nowhere to put the sheet, so the call ends quietly before
  // anything is built.
  if (!overlay) return;
  auto* sheet =
      Gtk::make_managed<SalesCartSheet>(screen, container, std::move(openedWith), std::move(checkout), std::move(clock));
  // The sheet is a managed widget and belongs to the overlay from here on; closeSheet takes it off
  // again by removing the layer.
  overlay->pushLayer(*sheet);
}

}  // namespace tarvex
