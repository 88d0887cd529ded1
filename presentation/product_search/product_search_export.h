// SPDX-License-Identifier: MIT
#pragma once
// The table a product list is exported and printed as.
#include <vector>

#include "core/l10n/app_localizations.h"
#include "core/printing/export_table.h"
#include "presentation/product_search/product_search_matching.h"

namespace tarvex {

/// Id, name, code, purchase and sale price, stock (as shown), minimum stock,
/// description and "Sí"/"No" for active (the same two words in every
/// language), one row per product in the list's order; headers in `l10n`.
ExportTable productsExportTable(const ProductMatches& products, const AppLocalizations& l10n);

}  // namespace tarvex
