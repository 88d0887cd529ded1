// SPDX-License-Identifier: MIT
#include "presentation/stocks/stocks_tabs.h"

#include "core/l10n/app_localizations.h"

namespace tarvex {

std::vector<SectionTab> stocksTabs() {
  auto l10n = currentL10n();
  auto tab = [](const char* route, std::string_view label, const char* icon) {
    return SectionTab{route, SubNavigationDestination{icon, icon, std::string(label)}};
  };
  return {
      tab("ProductsRoute", l10n->sProductos(), "package-x-generic-symbolic"),
      tab("IngredientsRoute", l10n->productIngredients(), "emblem-default-symbolic"),
      tab("PurchasesRoute", l10n->sCompras(), "emblem-documents-symbolic"),
      tab("MermasRoute", l10n->sMermas(), "user-trash-symbolic"),
      tab("ReturnsRoute", l10n->sDevoluciones(), "edit-undo-symbolic"),
  };
}

}  // namespace tarvex
