// SPDX-License-Identifier: MIT
#include "presentation/stocks/stocks_tabs.h"

#include "core/l10n/app_localizations.h"

namespace tarvex {

// Pairs each route name with a label and a symbolic icon. The labels are looked up in the current
// language at call time, so the list must be built again after a language change.
std::vector<SectionTab> stocksTabs() {
  auto l10n = currentL10n();
  return {
      sectionTab("ProductsRoute", l10n->sProductos(), "package-x-generic-symbolic"),
      sectionTab("IngredientsRoute", l10n->productIngredients(), "emblem-default-symbolic"),
      sectionTab("PurchasesRoute", l10n->sCompras(), "emblem-documents-symbolic"),
      sectionTab("MermasRoute", l10n->sMermas(), "user-trash-symbolic"),
      sectionTab("ReturnsRoute", l10n->sDevoluciones(), "edit-undo-symbolic"),
  };
}

}  // namespace tarvex
