// SPDX-License-Identifier: MIT
#include "presentation/product_search/product_search_export.h"

#include "presentation/data_management/table_exports.h"

namespace tarvex {

// Turns search matches into a table to export: the headers are set first, then a row is appended
// per match, so an empty result gives headers alone.
ExportTable productsExportTable(const ProductMatches& products, const AppLocalizations& l10n) {
  ExportTable table;
  table.headers = productSearchExportHeaders(l10n);
  table.rows.reserve(products.size());
  for (const ProductViewModel& product : products) table.rows.push_back(productSearchExportRow(product));
  return table;
}

}  // namespace tarvex
