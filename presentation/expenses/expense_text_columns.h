// SPDX-License-Identifier: MIT
#pragma once
// The columns both expense tables (the expenses and the fixed expenses) show
// alike.
#include <string>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "presentation/table/sortable_column.h"

namespace tarvex {

/// The category and the description, each sorting by its text.
template <class Row>
void addCategoryAndDescriptionColumns(std::vector<SortableColumn<Row>>& columns, const AppLocalizations& l10n) {
  columns.push_back({.label = std::string(l10n.sCategoria()),
                     .sortValue = [](const Row& r) -> TableSortValue { return r.category; },
                     .minWidth = 120});
  columns.push_back({.label = std::string(l10n.productDescriptionLabel()),
                     .sortValue = [](const Row& r) -> TableSortValue { return r.description; },
                     .minWidth = 120});
}

}  // namespace tarvex
