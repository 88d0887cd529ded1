// SPDX-License-Identifier: MIT
#include "features/pos/sales_payment.h"

#include <gtkmm/widget.h>

#include <memory>
#include <vector>

#include "core/async/cancellation.h"
#include "core/async/completion.h"
#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "data/providers/auth_provider.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/snackbar/show_snackbar.h"
#include "features/pos/payment_dialog.h"
#include "repositories/cart/cart_view_models.h"
#include "presentation/pos/sales_screen_rules.h"
#include "presentation/printing/missing_printer_notice.h"
#include "presentation/printing/printing_service.h"
#include "repositories/products/product_repository_provider.h"
#include "repositories/sales/sales_repository_provider.h"

namespace tarvex {
namespace {

/// The checkout runs to its end even when whoever waits for it goes (a
/// window closed halfway): a sale is never cut short by the screen.
Task<void> runSalesCheckout(Completer<std::optional<std::string>> done, ProviderContainer* container,
                            SalesCheckout checkout, SalePayment sale) {
  // Each outcome is handed to `done`, an exception included, so the waiting side is answered
  // instead of hanging when the checkout throws.
  try {
    auto checkingOut = checkout(*container, std::move(sale));
    done.complete(co_await std::move(checkingOut));
  } catch (...) {
    done.fail(std::current_exception());
  }
}

// The answer tells the payment dialog whether the confirmation is finished: false keeps it open
// for another try. The checkout runs as a task of its own and this coroutine only waits for its
// result, so a checkout that throws surfaces at the co_await below.
Task<bool> confirmSalesPayment(WidgetLiveness screen, ProviderContainer* container, SalesCheckout checkout,
                               double total, std::function<std::optional<std::string>()> customerId,
                               PaymentConfirmation payment, std::function<void()> close) {
  // Read before `payment` is moved into the sale, since the moved-from object must not be relied
  // on afterwards.
  const bool printTicket = payment.printTicket;
  SalePayment sale{.payment = std::move(payment), .customerId = customerId ? customerId() : std::nullopt,
                   .total = total};
  Completer<std::optional<std::string>> done;
  // The spawned task has its own copy of `done`, so it can still complete if this coroutine goes
  // away while waiting.
  spawn(runSalesCheckout(done, container, std::move(checkout), std::move(sale)));
  auto waiting = done.task();
  const std::optional<std::string> saleId = co_await std::move(waiting);
  if (!saleId) co_return false;
  // The screen may have gone during the wait. The sale is made all the same, so the answer is
  // true, but `close` and the notice are skipped.
  Gtk::Widget* shown = screen.mounted();
  if (!shown) co_return true;
  close();
  showTarvexSnackbar(*shown, std::string(currentL10n()->sPagoProcesadoExitosamente()), SnackbarVariant::success);
  // Printed in a separate task: the dialog's answer does not wait for the printer, and a failed
  // print cannot turn a finished sale into a failed one.
  if (printTicket) spawn(printSalesVoucher(*shown, *container, *saleId));
  co_return true;
}

}  // namespace

Task<void> paySalesCart(Gtk::Widget& screen, ProviderContainer& container, double total,
                        std::function<std::optional<std::string>()> customerId, SalesCheckout checkout) {
  // The confirm handler runs later, after waits of its own, so it carries this liveness handle
  // rather than the `screen` reference.
  WidgetLiveness liveness(screen);
  ProviderContainer* owner = &container;
  // The handler can be called again after a checkout without a sale id, so it passes copies of
  // `checkout` and `customerId` and keeps its own.
  PaymentDialogConfirm onConfirm = [liveness, owner, checkout, total, customerId](
                                       PaymentConfirmation payment, std::function<void()> close) {
    return confirmSalesPayment(liveness, owner, checkout, total, customerId, std::move(payment), std::move(close));
  };
  auto dialog = showPaymentDialog(screen, container, total, std::move(onConfirm));
  co_await std::move(dialog);
}

Task<void> printSalesVoucher(Gtk::Widget& screen, ProviderContainer& container, std::string saleId) {
  WidgetLiveness liveness(screen);
  try {
    // Held as a shared_ptr across the waits below, so the repository lives until both reads are
    // done.
    std::shared_ptr<SalesRepository> sales = container.read(salesRepositoryProvider);
    auto readSale = sales->getSaleById(saleId);
    std::optional<Sale> sale = co_await std::move(readSale);
    if (!sale) co_return;
    auto readItems = sales->getSaleItems(saleId);
    std::vector<SaleItem> items = co_await std::move(readItems);
    auto readProducts = container.read(productRepositoryProvider)->getAll();
    std::vector<Product> products = co_await std::move(readProducts);
    // The reads take time; if the screen has gone meanwhile, the ticket is not printed.
    if (!liveness.mounted()) co_return;
    auto printing = printSaleTicket(container, std::move(items), std::move(products), std::move(*sale));
    co_await std::move(printing);
    // Reached only when printing did not throw. It resets the missing-printer notice, so a later
    // failure of that kind is told again.
    container.read(missingPrinterNoticeProvider)->printed();
  } catch (const OperationCancelled&) {
    // Cancellation is passed on; without this clause the last one would report it as a print
    // error.
    throw;
  } catch (const PrinterUnavailable&) {
    // Told once, not at the end of every sale while there is no printer.
    Gtk::Widget* shown = liveness.mounted();
    // The screen is tested first, so a screen that has gone does not use up the single notice that
    // take() grants.
    if (shown != nullptr && container.read(missingPrinterNoticeProvider)->take())
      showPrintErrorSnackbar(*shown, std::current_exception(), std::string(currentL10n()->sNoSePudoImprimirElVale()));
  } catch (...) {
    if (Gtk::Widget* shown = liveness.mounted())
      showPrintErrorSnackbar(*shown, std::current_exception(), std::string(currentL10n()->sNoSePudoImprimirElVale()));
  }
}

Task<void> printSalesPreSale(Gtk::Widget& screen, ProviderContainer& container, CartInstanceViewModel instance) {
  WidgetLiveness liveness(screen);
  if (!liveness.mounted()) co_return;
  // The role is checked here rather than at the buttons, so the rule holds for each caller.
  if (!maySalesPrintPreSale(container.read(authProvider))) co_return;
  try {
    std::vector<PreSaleTicketLine> lines;
    for (const CartItemViewModel& item : instance.items)
      lines.push_back(PreSaleTicketLine{.productName = item.product.name, .quantity = item.quantity,
                                        .notes = item.notes.value_or(""), .lineSubtotal = item.lineSubtotal()});
    // Computed once, so the tax lines, the taxable base and the total on the ticket come from the
    // same calculation.
    const CartAmounts amounts = instance.amounts();
    std::vector<TicketTaxLine> taxes;
    for (const SaleTaxBreakdownItem& tax : amounts.taxBreakdown.items)
      taxes.push_back(TicketTaxLine{tax.taxId, tax.name, tax.rate, tax.amount});
    auto printing = printPreSaleTicket(container, instance.name, std::move(lines), std::move(taxes),
                                       amounts.taxableBase, amounts.total);
    co_await std::move(printing);
  } catch (const OperationCancelled&) {
    // Rethrown for the same reason as in printSalesVoucher: a cancelled print is not a failed one.
    throw;
  } catch (...) {
    if (Gtk::Widget* shown = liveness.mounted())
      showPrintErrorSnackbar(*shown, std::current_exception(),
                             std::string(currentL10n()->sNoSePudoImprimirLaPreVenta()));
  }
}

}  // namespace tarvex
