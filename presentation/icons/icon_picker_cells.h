// SPDX-License-Identifier: MIT
#pragma once
// What the icon picker's grid shows for a query.

#include <string_view>
#include <vector>

namespace tarvex {

struct IconPickerCell {
  /// The stored icon code: a glyph's code point, or a brand's negative id.
  int code;
  /// The entry's lower-case name (the cell's tooltip).
  std::string_view name;
  /// The brand's picture; empty for a glyph.
  std::string_view assetPath;

  bool isBrand() const { return code < 0; }
  bool operator==(const IconPickerCell&) const = default;
};

/// The brands, then the deduplicated icon entries, that pass the query: all
/// for an empty one; otherwise a brand whose name or a keyword contains the
/// lower-cased query, an icon whose name contains it (a plain substring test:
/// no trimming, no accent folding).
std::vector<IconPickerCell> iconPickerCells(std::string_view query);

}  // namespace tarvex
