// SPDX-License-Identifier: MIT
#include "presentation/management/management_tabs.h"

#include "core/l10n/app_localizations.h"

namespace tarvex {

// Builds the management section's tabs anew on each call, giving each entry a route name, a label
// and an icon name.
std::vector<ManagementTab> managementTabs() {
  // The labels come from the localizations current at this call, so a list built earlier does not
  // follow a later change of language.
  auto l10n = currentL10n();
  // A tab's index is its place here, so an entry inserted before others shifts the index of each
  // one after it.
  return {
      sectionTab("UsersRoute", l10n->sUsuarios(), "system-users-symbolic"),
      sectionTab("CustomersRoute", l10n->sClientes(), "x-office-address-book-symbolic"),
      sectionTab("SuppliersRoute", l10n->sProveedores(), "mail-send-symbolic"),
      sectionTab("ExpensesRoute", l10n->sGastos(), "view-list-symbolic"),
      sectionTab("FixedExpensesRoute", l10n->sGastosFijos(), "document-open-recent-symbolic"),
      sectionTab("PayrollRoute", l10n->sNominas(), "document-properties-symbolic"),
      sectionTab("ExpenseCategoriesRoute", l10n->sCategoriasDeGastos(), "user-bookmarks-symbolic"),
      sectionTab("ProductCategoriesRoute", l10n->sCategoriasDeProductos(), "view-app-grid-symbolic"),
      sectionTab("PaymentMethodsRoute", l10n->sMetodosDePagos(), "accessories-calculator-symbolic"),
      sectionTab("CurrenciesRoute", l10n->sMonedas(), "view-refresh-symbolic"),
      sectionTab("AreasRoute", l10n->sAreas(), "mark-location-symbolic"),
      sectionTab("TaxesRoute", l10n->ticketTaxesDefault(), "accessories-text-editor-symbolic"),
  };
}

}  // namespace tarvex
