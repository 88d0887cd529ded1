// SPDX-License-Identifier: MIT
#pragma once
// The glyphs of the reports and the dashboard, by their Material names; a
// name the bundled font lacks takes the nearest glyph it has.
#include <string_view>

namespace tarvex {

int reportIcon(std::string_view materialName);

}  // namespace tarvex
