// SPDX-License-Identifier: MIT
#include "features/transactions/transaction_detail_dialog.h"

#include <gtkmm/label.h>

#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "core/streams/subscription.h"
#include "core/utils/uuid.h"
#include "data/providers/auth_provider.h"
#include "features/common/clipboard/copyable_id.h"
#include "features/common/dialogs/dialog_footer.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kpi/detail_cells.h"
#include "features/common/theme/component_css.h"
#include "features/returns/return_dialog.h"
#include "features/transactions/reprint_ticket.h"
#include "features/transactions/sale_edit_dialog.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/transactions/transactions.h"
#include "presentation/working_turns_history/turn_details_format.h"
#include "repositories/payment_methods/payment_method_providers.h"

namespace tarvex {
namespace {

// Builds the dialog that shows one recorded sale: a body with the total, the date, a returns badge
// and a grid of cells, and a footer of actions. show() reads the user once, then builds body and
// footer in the callback it gives to showTarvexDialog. The figures come from the item passed in
// and stay as they were; only the payment method's label can change afterwards, when the list of
// methods arrives. Edit and Return close this dialog and open the next one over the widget that
// opened it, while Ticket runs from the body and leaves the dialog open.
const ComponentCss transactionDetailCss("transaction_detail_dialog", R"(
.transaction-detail-caption { font-family: "Poppins"; font-size: 12px; color: @on_surface_variant; }
.transaction-detail-total { font-family: "Poppins"; font-size: 26px; font-weight: 700; color: @on_surface; }
.transaction-detail-date { font-family: "Poppins"; font-size: 12px; color: @on_surface_variant; }
box.transaction-detail-returns { border-radius: 8px; padding: 2px 8px; background-color: @error_container; }
box.transaction-detail-returns label { color: @on_error_container; font-size: 12px; font-weight: 600; }
box.transaction-detail-icon { border-radius: 8px; min-width: 40px; min-height: 40px; background-color: @primary_container; color: @on_primary_container; }
)");

Gtk::Label* transactionDetailText(const std::string& text, const char* cssClass) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->get_style_context()->add_class(cssClass);
  label->set_xalign(0);
  return label;
}

// The body keeps the payment methods it labels the sale's with, and the
// reprints it started.
class TransactionDetailBody : public Gtk::Box {
 public:
  TransactionDetailBody(ProviderContainer& container, TransactionItem item)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), container_(container), item_(std::move(item)) {
    set_name("transaction-detail");
    // The callback dereferences payment_, which is null until build() has run, so it must not be
    // called before then. The list as it stands now is therefore read separately, after build().
    methods_ = container_.listen(
        watchPaymentMethodsProvider,
        [this](const AsyncValue<std::vector<PaymentMethodModel>>& methods) {
          // A list that is loading or has failed changes nothing: the label keeps its last text,
          // which at first is the method as stored in the sale.
          if (methods.hasValue()) payment_->set_text(paymentMethodLabel(item_.sale.paymentMethod, methods.value()));
        },
        {}, false);
    build();
    // Applies a list that is already loaded, so the label need not wait for the next change of the
    // provider.
    const AsyncValue<std::vector<PaymentMethodModel>> known = container_.read(watchPaymentMethodsProvider);
    if (known.hasValue()) payment_->set_text(paymentMethodLabel(item_.sale.paymentMethod, known.value()));
  }

  // The reprint is handed this body, so it is spawned in the body's own scope_ rather than left to
  // run on its own.
  void printTicket() { scope_.spawn(reprintSaleTicket(*this, container_, item_.sale)); }

 private:
  // Called once, by the constructor. It creates payment_, which both the constructor and the
  // methods listener write to later.
  void build() {
    const auto l10n = currentL10n();
    const Sale& sale = item_.sale;
    auto* icon = Gtk::make_managed<Gtk::Box>();
    icon->get_style_context()->add_class("transaction-detail-icon");
    icon->set_center_widget(*Gtk::make_managed<IconGlyph>(IconCodes::receiptLong, 22));
    icon->set_valign(Gtk::ALIGN_CENTER);
    auto* figures = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    figures->pack_start(*transactionDetailText(std::string(l10n->sTotal()), "transaction-detail-caption"),
                        Gtk::PACK_SHRINK);
    auto* total = transactionDetailText("$" + plainAmount(sale.total), "transaction-detail-total");
    total->set_name("transaction-detail-total");
    figures->pack_start(*total, Gtk::PACK_SHRINK);
    auto* side = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    side->pack_start(*transactionDetailText(formatTurnDateTime(sale.createdAt), "transaction-detail-date"),
                     Gtk::PACK_SHRINK);
    // Without returns the side column holds the date alone.
    if (sale.returnedTotal > 0) {
      auto* badge = Gtk::make_managed<Gtk::Box>();
      badge->set_name("transaction-detail-returns");
      badge->get_style_context()->add_class("transaction-detail-returns");
      badge->add(*Gtk::make_managed<Gtk::Label>(std::string(l10n->sDevoluciones()) + " $" + plainAmount(sale.returnedTotal)));
      badge->set_halign(Gtk::ALIGN_END);
      side->pack_start(*badge, Gtk::PACK_SHRINK);
    }
    pack_start(*Gtk::make_managed<DetailHero>(*icon, *figures, side), Gtk::PACK_SHRINK);

    auto* grid = Gtk::make_managed<DetailGrid>();
    // A cell takes either a text or a widget: the ID and payment cells pass no value and hand over
    // a widget, the others pass text and leave the widget null.
    auto cell = [&](int glyph, std::string_view label, std::optional<std::string> value, Gtk::Widget* widget = nullptr) {
      grid->append(*Gtk::make_managed<DetailCell>(DetailCell::Options{
          .icon = glyph, .label = std::string(label), .value = std::move(value), .valueWidget = widget}));
    };
    cell(IconCodes::receiptLong, l10n->sId(), std::nullopt, Gtk::make_managed<CopyableId>(sale.id));
    cell(IconCodes::schedule, l10n->sFecha(), formatTurnDateTime(sale.createdAt));
    cell(IconCodes::receipt, l10n->sSubtotal(), "$" + plainAmount(sale.subtotal));
    cell(IconCodes::percent, l10n->sImpuesto(), "$" + plainAmount(sale.taxAmount));
    // Nine cells are unconditional; discount, change and reference add up to three more. A sale
    // with discount 0, change 5 and no evidence gets ten.
    if (sale.discount > 0) cell(IconCodes::discount, l10n->sDescuento(), "$" + plainAmount(sale.discount));
    // Starts with the stored method as plain text, which stays if no list ever loads. The label is
    // managed by its container, so payment_ only points to it and must not delete it.
    payment_ = Gtk::make_managed<Gtk::Label>(sale.paymentMethod);
    payment_->set_name("transaction-detail-payment");
    payment_->set_xalign(0);
    cell(IconCodes::creditCard, l10n->sMetodoDePago2(), std::nullopt, payment_);
    cell(IconCodes::attachMoney, l10n->sMontoPagado(), "$" + plainAmount(sale.amountPaid));
    if (sale.change > 0) cell(IconCodes::currencyExchange, l10n->sCambio(), "$" + plainAmount(sale.change));
    cell(IconCodes::currencyExchange, l10n->sMoneda(), transactionCurrencyCode(item_));
    cell(IconCodes::shoppingBag, l10n->sArticulos(), std::to_string(item_.itemCount));
    cell(IconCodes::person, l10n->sUsuario(), item_.user ? item_.user->name : std::string("-"));
    if (sale.evidence) cell(IconCodes::description, l10n->sReferencia(), *sale.evidence);
    pack_start(*grid, Gtk::PACK_SHRINK);
    // GTK 3 widgets start hidden, so everything packed above has to be shown explicitly.
    show_all();
  }

  ProviderContainer& container_;
  TransactionItem item_;
  Gtk::Label* payment_ = nullptr;
  // Members are destroyed in reverse order, so scope_ and methods_ go before item_ and container_,
  // which the listener and the reprints use. Keep these two last.
  Subscription methods_;
  AsyncScope scope_;
};

}  // namespace

void TransactionDetailDialog::show(Gtk::Widget& context, ProviderContainer& container, TransactionItem item) {
  const auto l10n = currentL10n();
  const std::string title(l10n->sDetalleDeTransaccion());
  const std::string subtitle(l10n->sInformacionDeLaVentaArg0(shortIdText(item.sale.id)));
  const std::optional<UserViewModel> user = container.read(authProvider);
  // With no signed-in user this is false. The role is read once, so a change while the dialog is
  // open does not add or remove Edit.
  const bool admin = user && user->role == UserRole::admin;
  // The callback captures the locals of show() by reference, so it has to run before show()
  // returns. Whatever outlives it, such as the button handlers, takes copies instead.
  auto ignored = showTarvexDialog<bool>(context, [&](const DialogHandle<bool>& dialog) -> Gtk::Widget* {
    auto* body = Gtk::make_managed<TransactionDetailBody>(container, item);
    const WidgetLiveness opener(context);
    // Closes the detail, then shows `next` over the screen that opened it.
    const auto closeThen = [dialog, opener](std::function<void(Gtk::Widget&)> next) {
      // Dialog handle, opener and next step are copied into the handler, because the button is
      // pressed long after closeThen is gone.
      return [dialog, opener, next] {
        dialog.close();
        // The opener may have been destroyed while the detail was open; then the detail just
        // closes and nothing follows.
        if (Gtk::Widget* shown = opener.mounted()) next(*shown);
      };
    };
    std::vector<TarvexDialogAction> actions;
    if (admin) {
      actions.push_back({.label = std::string(l10n->commonEdit()),
                         .onPressed = closeThen(
                             [&container, item](Gtk::Widget& at) { SaleEditDialog::show(at, container, item); }),
                         .kind = TarvexDialogActionKind::primary,
                         .icon = IconCodes::edit,
                         .name = "transaction-detail-edit"});
    }
    actions.push_back({.label = std::string(l10n->sDevolucion()),
                       .onPressed =
                           closeThen([&container, item](Gtk::Widget& at) { ReturnDialog::show(at, container, item); }),
                       .kind = TarvexDialogActionKind::secondary,
                       .icon = IconCodes::undo,
                       .name = "transaction-detail-return"});
    actions.push_back({.label = std::string(l10n->sTicket()),
                       .onPressed = [body] { body->printTicket(); },
                       .kind = TarvexDialogActionKind::secondary,
                       .icon = IconCodes::print,
                       .name = "transaction-detail-ticket"});
    return makeResponsiveDialog(title, subtitle, *body, makeDialogFooter(std::move(actions)), DialogSize::large, true);
  });
  (void)ignored;
}

}  // namespace tarvex
