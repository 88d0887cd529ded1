// SPDX-License-Identifier: MIT
#include "features/pos/sales_screen.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include <algorithm>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "data/providers/auth_provider.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/barcode/barcode_keyboard_listener.h"
#include "features/common/barcode/barcode_scanner_dialog.h"
#include "features/common/barcode/scanned_code_to_cart.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/async_content.h"
#include "features/common/kit/clear_children.h"
#include "features/common/layout/buttons.h"
#include "features/common/layout/placeholders.h"
#include "features/common/theme/component_css.h"
#include "features/pos/cart_panel.h"
#include "features/pos/sales_cart_sheet.h"
#include "features/pos/sales_cart_tabs.h"
#include "features/pos/sales_payment.h"
#include "features/product_search/products_search.h"
#include "presentation/formatting/currency_formatter.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/pos/cart_panel_actions.h"
#include "presentation/pos/cart_providers.h"

namespace tarvex {
namespace {

// Lays out the product search, the cart tabs and one cart panel, and rearranges them for three
// width classes. Every cart state goes through render, which stores it in state_, feeds the tabs
// and the panel, and ends in placePanel and refreshCartButtons; a change of width class or a press
// on the floating button ends in the same two. User actions go the other way, as operations on the
// cart notifier, and their effect returns as a new state. The panel is moved between holders:
// beside the products when wide, over them when medium, and detached when narrow, where a sheet
// shows the cart.
const ComponentCss salesScreenCss("sales-screen", R"(
.sales-cart-panel { box-shadow: -2px 0 8px @shadow_soft; border-left: 1px solid @outline_variant; }
.sales-scrim { background-color: alpha(@shadow, 0.12); }
.sales-cart-fab { border-radius: 16px; min-width: 56px; min-height: 56px; padding: 0;
                  background-image: none; background-color: @primary_container; border: none;
                  box-shadow: 0 2px 6px @shadow_soft; }
.sales-cart-fab label { color: @on_primary_container; }
.sales-cart-badge { background-color: @error; color: @on_error; border-radius: 9px; font-size: 11px;
                    min-width: 18px; padding: 0 4px; font-weight: 700; }
.sales-bottom-bar { background-color: @surface; border-top: 1px solid @outline_variant; padding: 8px 12px; }
.sales-bottom-caption { color: @text_secondary; font-size: 12px; }
.sales-bottom-total { color: @primary; font-weight: 700; }
)");

// The side panel's place in the wide form: the panel's full width where there
// is room, and no more than the panel's own least width as a minimum. The wide
// form holds while the screen is hidden, so a hard minimum of the full width
// would keep the window from narrowing on any tab.
class SidePanelHolder : public Gtk::Box {
 public:
  SidePanelHolder() : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0) {}

 protected:
  // Only the natural width is raised, to at least kSalesPanelMaxWidth; the minimum stays what the
  // panel itself reports. An empty holder is left alone, so it reserves no such width while the
  // panel is elsewhere.
  void get_preferred_width_vfunc(int& minimum, int& natural) const override {
    Gtk::Box::get_preferred_width_vfunc(minimum, natural);
    if (!get_children().empty()) natural = std::max(natural, kSalesPanelMaxWidth);
  }
};

/// The cart icon with the line-count badge (hidden at 0).
Gtk::Widget* salesCartIcon(int icon, std::size_t lines, const std::string& badgeName,
                           Gtk::Label** badgeOut = nullptr) {
  auto* overlay = Gtk::make_managed<Gtk::Overlay>();
  auto* glyph = Gtk::make_managed<IconGlyph>(icon, 24);
  glyph->set_margin_top(4);
  glyph->set_margin_end(6);
  overlay->add(*glyph);
  auto* badge = Gtk::make_managed<Gtk::Label>(std::to_string(lines));
  badge->set_name(badgeName);
  badge->get_style_context()->add_class("sales-cart-badge");
  badge->set_halign(Gtk::ALIGN_END);
  badge->set_valign(Gtk::ALIGN_START);
  // Keeps a later show_all() on the button or bar from revealing the badge when there are no
  // lines; set_visible alone decides.
  badge->set_no_show_all(true);
  badge->set_visible(lines > 0);
  overlay->add_overlay(*badge);
  // Clicks on the badge fall through to the button beneath it.
  overlay->set_overlay_pass_through(*badge, true);
  // Lets the caller change the count later without making the icon again. The overlay owns the
  // label, so the pointer is good only as long as the icon is.
  if (badgeOut != nullptr) *badgeOut = badge;
  return overlay;
}

/// The state's active cart; none without a value or with an index outside
/// the list (nothing on the screen may throw for a cart that went).
std::optional<CartInstanceViewModel> salesActiveCart(const std::optional<CartState>& state) {
  // A state with an error counts as having no cart even if it still carries a value.
  if (!state || !state->hasValue() || state->error) return std::nullopt;
  const CartStateViewModel& cart = *state->cart;
  // The sign is tested before the cast below, where -1 would become a huge index. With two carts,
  // index 1 gives the second one and index 2 gives nothing.
  if (cart.activeInstanceIndex < 0 || cart.activeInstanceIndex >= static_cast<std::int64_t>(cart.instances.size()))
    return std::nullopt;
  return cart.instances[static_cast<std::size_t>(cart.activeInstanceIndex)];
}

/// A scanner's code goes to the active cart; the sales screen's code is the
/// only kind of code it knows.
Task<void> salesScanDialogToCart(WidgetLiveness alive, Gtk::Widget* screen, ProviderContainer* container) {
  auto asking = showBarcodeScannerDialog(*screen);
  const std::optional<std::string> code = co_await std::move(asking);
  // The dialog may outlast the screen, so `screen` is used again only after this check. No code
  // means there is nothing to add.
  if (!code || !alive.alive()) co_return;
  auto adding = addScannedCodeToCart(*screen, *container, *code);
  co_await std::move(adding);
}

/// Shows what a container that is kept out of show_all() holds.
void showSalesChildren(Gtk::Container& container) {
  // show_all() on a container marked no_show_all does nothing, so it is called on the children
  // instead. A child with the same mark, such as the badge, keeps its own visibility.
  for (Gtk::Widget* child : container.get_children()) child->show_all();
}

}  // namespace

// Builds the fixed tree once. Later changes only move the panel, switch visibility and refresh
// contents, so the search and its typed text survive a change of width.
SalesScreen::SalesScreen(ProviderContainer& container, Options options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), container_(container), options_(std::move(options)) {
  set_name("sales-screen");
  body_ = Gtk::make_managed<Gtk::Overlay>();
  auto* scanner = Gtk::make_managed<BarcodeKeyboardListener>(*body_, options_.clock, [this](const std::string& code) {
    scope_.spawn(addScannedCodeToCart(*this, container_, code));
  });
  scanner->set_name("sales-barcode");
  pack_start(*scanner, Gtk::PACK_EXPAND_WIDGET);
  valueView_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  states_ = Gtk::make_managed<AsyncContent>(
      *valueView_, AsyncContent::Options{.name = "sales",
                                         .errorTitle = std::string(currentL10n()->sErrorAlCargarElCarrito()),
                                         .onRetry = [this] { container_.invalidate(cartProvider); }});
  body_->add(*states_);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  tabs_ = Gtk::make_managed<SalesCartTabs>(SalesCartTabActions{
      .onSwitch = [this](const CartInstanceViewModel& instance) { runCartOperation(cart()->switchInstance(instance)); },
      .onRemove = [this](const CartInstanceViewModel& instance) { runCartOperation(cart()->removeInstance(instance)); },
      .onAdd = [this](const std::string& name) { runCartOperation(cart()->addInstance(name)); }});
  column->pack_start(*tabs_, Gtk::PACK_SHRINK);
  productsSlot_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  productsSlot_->set_name("sales-products-slot");
  auto* search = Gtk::make_managed<ProductsSearch>(
      container_, "PosRoute",
      ProductsSearchOptions{.onTap = [this](const ProductViewModel& product) { runCartOperation(cart()->addToCart(product)); },
                            .stockChipOnlyWhenLow = true,
                            .tileTooltip = std::string(currentL10n()->sTocaParaAgregarAlCarrito()),
                            .clock = options_.clock});
  productsSlot_->pack_start(*search, Gtk::PACK_EXPAND_WIDGET);
  column->pack_start(*productsSlot_, Gtk::PACK_EXPAND_WIDGET);
  valueView_->pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
  wideHolder_ = Gtk::make_managed<SidePanelHolder>();
  // The panel's expanding buttons must not make it take the products' room.
  wideHolder_->set_hexpand(false);
  valueView_->pack_start(*wideHolder_, Gtk::PACK_SHRINK);

  scrim_ = Gtk::make_managed<Gtk::EventBox>();
  scrim_->set_name("sales-scrim");
  scrim_->get_style_context()->add_class("sales-scrim");
  scrim_->signal_button_release_event().connect([this](GdkEventButton*) {
    // A click beside the open panel closes it, and returning true ends the handling of the event
    // here.
    setPanelShown(false);
    return true;
  });
  // The scrim, the overlay holder, the floating button and the bottom bar are all kept out of the
  // show_all() below; placePanel and refreshCartButtons decide when each is visible.
  scrim_->set_no_show_all(true);
  // Overlays added later lie above earlier ones: the scrim covers the products, the panel lies
  // over the scrim, and the floating button stays on top so it can close the panel.
  body_->add_overlay(*scrim_);
  overlayHolder_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  overlayHolder_->set_halign(Gtk::ALIGN_END);
  overlayHolder_->set_no_show_all(true);
  body_->add_overlay(*overlayHolder_);
  fab_ = Gtk::make_managed<Gtk::Button>();
  fab_->set_name("sales-cart-fab");
  fab_->get_style_context()->add_class("sales-cart-fab");
  fab_->set_valign(Gtk::ALIGN_END);
  fab_->set_halign(Gtk::ALIGN_END);
  fab_->set_margin_end(16);
  fab_->set_margin_start(16);
  fab_->set_margin_bottom(16);
  fab_->signal_clicked().connect([this] { setPanelShown(!panelShown_); });
  fab_->set_no_show_all(true);
  body_->add_overlay(*fab_);

  bottomBar_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  bottomBar_->set_name("sales-bottom-bar");
  bottomBar_->get_style_context()->add_class("sales-bottom-bar");
  bottomBar_->set_no_show_all(true);
  pack_start(*bottomBar_, Gtk::PACK_SHRINK);

  // Owned by panel_ and not managed by a container, because placePanel takes it out of one holder
  // and puts it into another, and it must survive having no parent in between.
  panel_ = std::make_unique<CartPanel>(
      container_, cartPanelActionsFor([this] { return cart(); }),
      CartPanel::Options{.onPay = [this](double total) { pay(total); },
                         .onPrintPreSale =
                             [this]() -> Task<void> {
                               // The cart is looked up when the button is pressed. Without an
                               // active cart a finished task is returned, so the caller can await
                               // the result either way.
                               if (const auto active = salesActiveCart(state_))
                                 return printSalesPreSale(*this, container_, *active);
                               return Task<void>::ready();
                             },
                         .clock = options_.clock});
  panel_->get_style_context()->add_class("sales-cart-panel");

  cartWatch_ = container_.listen(
      cartProvider, [this](const CartState& state) { render(state); }, {}, true);
  // Comes before the render below, so that what render hides is not shown again.
  show_all();
  render(container_.read(cartProvider));
}

// The liveness handle is ended first, so idle callbacks and coroutines still holding it see the
// screen as gone. Then the state watch stops, and the panel is detached while its holder still
// exists, since panel_ and not the holder owns it.
SalesScreen::~SalesScreen() {
  WidgetLiveness(*this).end();
  cartWatch_.cancel();
  if (panel_ && panel_->get_parent()) panel_->get_parent()->remove(*panel_);
}

// Read at each call rather than stored, because the retry action invalidates the provider.
std::shared_ptr<CartNotifier> SalesScreen::cart() { return container_.read(cartProvider.notifier()); }

// The total is fixed when the dialog opens, but the customer is asked for at confirmation. By then
// the screen may be gone, so the closure checks `alive` before it touches state_.
void SalesScreen::pay(double total) {
  const WidgetLiveness alive(*this);
  auto customer = [this, alive]() -> std::optional<std::string> {
    if (!alive.alive()) return std::nullopt;
    const auto active = salesActiveCart(state_);
    return active ? active->selectedCustomerId : std::nullopt;
  };
  scope_.spawn(paySalesCart(*this, container_, total, customer, options_.checkout));
}

void SalesScreen::scanAndAddToCart() { scope_.spawn(salesScanDialogToCart(WidgetLiveness(*this), this, &container_)); }

void SalesScreen::openSheet() {
  // The sheet gets the active cart as its starting content; without one, nothing opens.
  if (const auto active = salesActiveCart(state_)) showSalesCartSheet(*this, container_, *active, options_.checkout, options_.clock);
}

// Stores the state first, since the methods called at the end read state_ and not the argument.
void SalesScreen::render(const CartState& state) {
  state_ = state;
  // An error is shown only once loading has stopped. While a retry runs, a state that still has a
  // cart shows the content, and one without a cart shows the loading view.
  if (state.error && !state.isLoading) {
    states_->showError(state.error);
  } else if (state.hasValue()) {
    states_->showContent();
  } else {
    states_->showLoading();
  }
  // With an error or no value, the tabs keep the carts they last had. The panel likewise keeps its
  // last cart when none is active.
  if (state.hasValue() && !state.error) tabs_->setState(*state.cart);
  if (const auto active = salesActiveCart(state_)) panel_->setCart(*active);
  placePanel();
  refreshCartButtons();
}

// Runs for every allocation but acts only when the width class changes. widthKnown_ lets the first
// allocation through even if its class equals the initial value of widthClass_.
void SalesScreen::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  const SalesWidthClass next = salesWidthClass(allocation.get_width());
  if (widthKnown_ && next == widthClass_) return;
  widthKnown_ = true;
  widthClass_ = next;
  // The tree changes after this allocation, not inside it.
  if (applyQueued_) return;
  applyQueued_ = true;
  const WidgetLiveness alive(*this);
  Glib::signal_idle().connect_once([this, alive] {
    // The idle callback can fire after the screen is destroyed, so no member is touched before
    // this check.
    if (!alive.alive()) return;
    // Cleared before applying, so an allocation caused by the new layout can queue another pass.
    applyQueued_ = false;
    applyWidthClass();
  });
}

// Only the medium form lays the panel over the products, so only there does it get a close
// handler; the other forms clear it.
void SalesScreen::applyWidthClass() {
  if (widthClass_ == SalesWidthClass::medium)
    panel_->setOnClose([this] { setPanelShown(false); });
  else
    panel_->setOnClose({});
  placePanel();
  refreshCartButtons();
}

// The flag is not reset when the width class changes. A panel left open in the medium form is
// therefore open again when the screen returns to that width.
void SalesScreen::setPanelShown(bool shown) {
  panelShown_ = shown;
  placePanel();
  refreshCartButtons();
}

// Works out from the state, the width class and panelShown_ where the panel belongs, then makes
// the tree match. Calling it again with nothing changed does not move the panel, which matters
// because every render does so.
void SalesScreen::placePanel() {
  const bool hasValue = state_ && state_->hasValue() && !state_->error;
  // Stays null when there is no usable value, when the form is narrow, or when it is medium with
  // the panel closed; the panel then has no parent.
  Gtk::Box* target = nullptr;
  if (hasValue && widthClass_ == SalesWidthClass::wide) target = wideHolder_;
  if (hasValue && widthClass_ == SalesWidthClass::medium && panelShown_) target = overlayHolder_;
  if (panel_->get_parent() != target) {
    // A widget can have only one parent, so it leaves the old holder first. panel_ keeps it alive
    // meanwhile.
    if (Gtk::Container* parent = panel_->get_parent()) parent->remove(*panel_);
    if (target) target->pack_start(*panel_, Gtk::PACK_EXPAND_WIDGET);
  }
  const bool overlaid = target == overlayHolder_ && target != nullptr;
  if (overlaid) {
    const int width = salesOverlayPanelWidth(get_allocated_width());
    // The holder and the panel get the same fixed width; -1 leaves the height to the layout.
    overlayHolder_->set_size_request(width, -1);
    panel_->set_size_request(width, -1);
  } else {
    // Drops the width set for the overlay. Kept, it would act as a hard minimum in the side holder
    // and stop the window from narrowing.
    panel_->set_size_request(-1, -1);
  }
  scrim_->set_visible(overlaid);
  overlayHolder_->set_visible(overlaid);
  if (target) showSalesChildren(*target);
}

// Brings the controls outside the panel in line with state_, width class and panelShown_. Without
// an active cart the line count and the total stay 0.
void SalesScreen::refreshCartButtons() {
  const auto l10n = currentL10n();
  const bool hasValue = state_ && state_->hasValue() && !state_->error;
  std::size_t lines = 0;
  double total = 0;
  if (const auto active = salesActiveCart(state_)) {
    lines = active->items.size();
    total = active->grandTotal();
  }
  // Medium: the floating button, to the left while the panel is open.
  const bool medium = hasValue && widthClass_ == SalesWidthClass::medium;
  fab_->set_visible(medium);
  if (medium) {
    // A button holds a single child, so the old icon goes before the new one is added.
    if (Gtk::Widget* icon = fab_->get_child()) discardChild(*fab_, *icon);
    // With three lines and the panel closed this is the cart icon with badge 3; with the panel
    // open it is the close icon, and the 0 hides the badge.
    fab_->add(*salesCartIcon(panelShown_ ? IconCodes::close : IconCodes::shoppingCart, panelShown_ ? 0 : lines,
                             "sales-cart-badge"));
    // The open panel sits at the end edge, so the button moves to the start edge to keep clear of
    // it.
    fab_->set_halign(panelShown_ ? Gtk::ALIGN_START : Gtk::ALIGN_END);
    const std::string fabText(panelShown_ ? l10n->commonClose() : l10n->sCarrito());
    fab_->set_tooltip_text(fabText);
    setAccessibleName(*fab_, fabText);
    showSalesChildren(*fab_);
  }
  // Narrow: the bottom bar with the scan button, the total and the cart
  // button, made once; a change of the cart changes its two numbers.
  const bool narrow = hasValue && widthClass_ == SalesWidthClass::narrow;
  bottomBar_->set_visible(narrow);
  if (!narrow) return;
  // The total label doubles as the sign that the bar has been built. buildBottomBar sets it
  // together with bottomBadge_, so both pointers are valid below.
  if (bottomTotal_ == nullptr) buildBottomBar();
  bottomTotal_->set_text(CurrencyFormatter::formatPrice(total));
  bottomBadge_->set_text(std::to_string(lines));
  bottomBadge_->set_visible(lines > 0);
}

// Called once, on the first narrow display with a value. It fills in no amounts;
// refreshCartButtons does that straight afterwards.
void SalesScreen::buildBottomBar() {
  const auto l10n = currentL10n();
  auto* scan = flatIconButton(IconCodes::qrCode, "sales-scan", std::string(l10n->sEscanearCodigoDeBarras()),
                              {.size = 24, .centred = false});
  scan->signal_clicked().connect([this] { scanAndAddToCart(); });
  bottomBar_->pack_start(*scan, Gtk::PACK_SHRINK);
  auto* totals = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  auto* caption = Gtk::make_managed<Gtk::Label>(std::string(l10n->sTotal()));
  caption->set_xalign(0);
  caption->get_style_context()->add_class("sales-bottom-caption");
  totals->pack_start(*caption, Gtk::PACK_SHRINK);
  bottomTotal_ = Gtk::make_managed<Gtk::Label>();
  bottomTotal_->set_name("pos-mobile-cart-total");
  bottomTotal_->set_xalign(0);
  // A long total is cut with an ellipsis instead of forcing the narrow window wider.
  bottomTotal_->set_ellipsize(Pango::ELLIPSIZE_END);
  bottomTotal_->get_style_context()->add_class("sales-bottom-total");
  bottomTotal_->get_style_context()->add_class("title-medium");
  totals->pack_start(*bottomTotal_, Gtk::PACK_SHRINK);
  bottomBar_->pack_start(*totals, Gtk::PACK_EXPAND_WIDGET);
  auto* open = Gtk::make_managed<Gtk::Button>();
  open->set_name("pos-mobile-cart-action");
  open->get_style_context()->add_class("suggested-action");
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  // Starts at 0, so the badge is hidden until the first count is set through bottomBadge_.
  content->pack_start(*salesCartIcon(IconCodes::shoppingCart, 0, "pos-mobile-cart-badge", &bottomBadge_), Gtk::PACK_SHRINK);
  content->pack_start(*Gtk::make_managed<Gtk::Label>(std::string(l10n->sCarrito())), Gtk::PACK_SHRINK);
  open->add(*content);
  open->signal_clicked().connect([this] { openSheet(); });
  bottomBar_->pack_end(*open, Gtk::PACK_SHRINK);
  // The bar is excluded from show_all(), so its children are shown one by one; the badge stays
  // hidden through its own mark.
  showSalesChildren(*bottomBar_);
}

}  // namespace tarvex
