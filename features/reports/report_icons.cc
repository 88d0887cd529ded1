// SPDX-License-Identifier: MIT
#include "features/reports/report_icons.h"

#include <array>
#include <utility>

namespace tarvex {
namespace {

// Code points of the bundled font (assets/fonts/material_icons/code_points.tsv).
constexpr std::array<std::pair<std::string_view, int>, 48> kReportIcons{{
    {"trending_down", 0xF460}, {"trending_up", 0xF462},    {"trending_flat", 0xF382}, {"warning_amber", 0xF4AE},
    {"donut_large", 0xEFE8},   {"inventory_2", 0xF134},    {"inventory", 0xF134},     {"undo", 0xF46F},
    {"money_off", 0x1000E1},   {"calendar_today", 0xEF11}, {"people", 0xF26C},        {"people_outline", 0xF26C},
    {"savings", 0xF336},       {"shopping_cart", 0xF37F},  {"price_change", 0xF353},  {"person_add", 0x100161},
    {"local_shipping", 0xF18E}, {"person", 0xF27B},        {"person_off", 0xF27B},    {"receipt", 0xF2EF},
    {"emoji_events", 0xF01A},  {"check_circle", 0xEF48},   {"priority_high", 0xF2CF}, {"info_outline", 0x100004},
    {"lightbulb", 0xF164},     {"dashboard", 0xEFA1},      {"point_of_sale", 0xF2BB}, {"receipt_long", 0xF2F0},
    {"percent", 0xF063F},      {"warehouse", 0xF0693},     {"show_chart", 0xF382},    {"payments", 0xF266},
    {"pie_chart", 0xE4C5},     {"bar_chart", 0xEEBC},      {"calendar_month", 0xF051F}, {"date_range", 0xEFA5},
    {"star", 0xF01D4},         {"balance", 0xF05C1},       {"category", 0xEF37},      {"restaurant", 0xF316},
    {"attach_money", 0xEEA2},  {"search_off", 0x100122},   {"check", 0xEF49},         {"error_outline", 0x100003},
    // Nearest glyphs of the bundled font for icons it lacks.
    {"today", 0xF02F},         {"compare_arrows", 0xF382}, {"calendar_view_week", 0xEF11}, {"warning", 0xF4AE},
}};

}  // namespace

// Scans the table from the top and returns the code of the first exact, case-sensitive match.
// Several names may share a glyph, as inventory and inventory_2 both give 0xF134, so a code cannot
// be turned back into one name. The table's 48 places are all filled, so an empty name matches no
// entry.
int reportIcon(std::string_view materialName) {
  for (const auto& [name, code] : kReportIcons)
    if (name == materialName) return code;
  // An unknown name still gets a glyph instead of an error. It is the same code as the lightbulb
  // entry, so a caller cannot tell a misspelt name from a real lightbulb; new names have to be
  // added to the table.
  return 0xF164;  // lightbulb
}

}  // namespace tarvex
