// SPDX-License-Identifier: MIT
#pragma once
// The icon and colour a product category takes from words in its name when
// it has none stored (and the ones its editor starts from).

#include <string_view>

#include "presentation/theme/argb_colour.h"

namespace tarvex::ProductCategoryIcon {

/// The icon of the first rule one of whose words the lower-cased name
/// contains (anywhere, "pan" in "empanadas" too); the sell icon otherwise.
int forName(std::string_view name);

/// The same test over the colour rules; 0xFF1976D2 otherwise.
Argb colorForName(std::string_view name);

}  // namespace tarvex::ProductCategoryIcon
