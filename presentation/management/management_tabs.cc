// SPDX-License-Identifier: MIT
#include "presentation/management/management_tabs.h"

#include "core/l10n/app_localizations.h"

namespace tarvex {

std::vector<ManagementTab> managementTabs() {
  auto l10n = currentL10n();
  auto tab = [](const char* route, std::string_view label, const char* icon) {
    return ManagementTab{route, SubNavigationDestination{icon, icon, std::string(label)}};
  };
  return {
      tab("UsersRoute", l10n->sUsuarios(), "system-users-symbolic"),
      tab("CustomersRoute", l10n->sClientes(), "x-office-address-book-symbolic"),
      tab("SuppliersRoute", l10n->sProveedores(), "mail-send-symbolic"),
      tab("ExpensesRoute", l10n->sGastos(), "view-list-symbolic"),
      tab("FixedExpensesRoute", l10n->sGastosFijos(), "document-open-recent-symbolic"),
      tab("PayrollRoute", l10n->sNominas(), "document-properties-symbolic"),
      tab("ExpenseCategoriesRoute", l10n->sCategoriasDeGastos(), "user-bookmarks-symbolic"),
      tab("ProductCategoriesRoute", l10n->sCategoriasDeProductos(), "view-app-grid-symbolic"),
      tab("PaymentMethodsRoute", l10n->sMetodosDePagos(), "accessories-calculator-symbolic"),
      tab("CurrenciesRoute", l10n->sMonedas(), "view-refresh-symbolic"),
      tab("AreasRoute", l10n->sAreas(), "mark-location-symbolic"),
      tab("TaxesRoute", l10n->ticketTaxesDefault(), "accessories-text-editor-symbolic"),
  };
}

}  // namespace tarvex
