// SPDX-License-Identifier: MIT
#include "presentation/product_search/product_search_export.h"

#include <string>

#include "presentation/formatting/stock_quantity_format.h"

namespace tarvex {

ExportTable productsExportTable(const ProductMatches& products, const AppLocalizations& l10n) {
  ExportTable table;
  table.headers = {std::string(l10n.sId()),          std::string(l10n.sNombre2()),
                   std::string(l10n.productCodeLabel()), std::string(l10n.sPrecioCompra()),
                   std::string(l10n.sPrecioVenta()), std::string(l10n.sStock()),
                   std::string(l10n.sStockMin()),    std::string(l10n.productDescriptionLabel()),
                   std::string(l10n.sActivo())};
  table.rows.reserve(products.size());
  for (const ProductViewModel& product : products) {
    table.rows.push_back(ExportRow{product.id, product.name, product.code, product.unitaryPriceBuy,
                                   product.unitaryPriceSell, formatStockQuantity(product.stock), product.stockMin,
                                   product.description.value_or(""), std::string(product.active ? "Sí" : "No")});
  }
  return table;
}

}  // namespace tarvex
