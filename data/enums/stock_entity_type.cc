// SPDX-License-Identifier: MIT
#include "data/enums/stock_entity_type.h"

#include "core/l10n/app_localizations.h"
#include "data/enums/enum_label.h"

namespace tarvex {
namespace {

// Labels the two kinds of stock entity by position in a table and parses their stored names
// strictly.
constexpr std::array<EnumLabel, 2> kLabels{{
    {"sProducto", &AppLocalizations::sProducto},
    {"sIngrediente", &AppLocalizations::sIngrediente},
}};

}  // namespace

std::string label(StockEntityType member) { return enumLabelText(kLabels[enumIndex(member)]); }

std::string_view labelKey(StockEntityType member) { return kLabels[enumIndex(member)].key; }

StockEntityType stockEntityTypeFromDbValue(std::string_view text) {
  if (auto member = enumByName<StockEntityType>(text)) return *member;
  // There is no fallback member, so callers must expect the exception; "Product" fails as well,
  // and the message carries the text as received.
  throw UnsupportedOperation("Unknown stock entity type: " + std::string(text));
}

}  // namespace tarvex
