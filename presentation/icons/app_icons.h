// SPDX-License-Identifier: MIT
#pragma once
// The icon table users pick the icons of areas, taxes, payment methods and
// categories from: a lower-case Spanish name and the code point of its glyph
// in the bundled icon font (assets/fonts/material_icons/code_points.tsv maps
// every one). Several names share a glyph.

#include <optional>
#include <string_view>
#include <vector>

namespace tarvex {

struct IconEntry {
  std::string_view name;
  int codePoint;

  bool operator==(const IconEntry&) const = default;
};

namespace AppIcons {

/// Every entry, in table order (636, some sharing a code point).
const std::vector<IconEntry>& all();

/// The entries in table order keeping only the first of each code point
/// (466): what the icon picker offers.
const std::vector<IconEntry>& deduplicatedEntries();

/// The code point of the first entry with that name, or none.
std::optional<int> byName(std::string_view name);

/// The glyph of the first entry with that code point; the first entry's
/// ("lugar") for no code or a code no entry has.
int byCodePoint(std::optional<int> code);

}  // namespace AppIcons
}  // namespace tarvex
