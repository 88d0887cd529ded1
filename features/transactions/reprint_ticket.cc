// SPDX-License-Identifier: MIT
#include "features/transactions/reprint_ticket.h"

#include <gtkmm/widget.h>

#include "core/async/cancellation.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"
#include "presentation/printing/printing_service.h"
#include "repositories/products/product_repository_provider.h"
#include "repositories/sales/sales_repository_provider.h"

namespace tarvex {

// Reads the sale's lines, then the products, and hands both to printSaleTicket, awaiting each step
// before the next. The id is read before sale is moved into the last call, so that order must
// hold. Liveness is taken before the first suspension because the widget may be gone afterwards,
// and cancellation is rethrown instead of being shown as a print failure.
Task<void> reprintSaleTicket(Gtk::Widget& context, ProviderContainer& container, Sale sale) {
  const WidgetLiveness liveness(context);
  try {
    auto readingLines = container.read(salesRepositoryProvider)->getSaleItems(sale.id);
    std::vector<SaleItem> lines = co_await std::move(readingLines);
    auto readingProducts = container.read(productRepositoryProvider)->getAll();
    std::vector<Product> products = co_await std::move(readingProducts);
    auto printing = printSaleTicket(container, std::move(lines), std::move(products), std::move(sale));
    co_await std::move(printing);
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    if (Gtk::Widget* shown = liveness.mounted()) {
      showPrintErrorSnackbar(*shown, std::current_exception(), std::string(currentL10n()->sNoSePudoImprimirElTicket()));
    }
  }
}

}  // namespace tarvex
