// SPDX-License-Identifier: MIT
#include "data/enums/unit_type.h"

#include <utility>

#include "data/enums/enum_label.h"

namespace tarvex {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kLabels{{
    {"sGramoG", "gramo (g)"},
    {"sKilogramoKg", "kilogramo (kg)"},
    {"sLibraLb", "libra (lb)"},
    {"sMililitroMl", "mililitro (mL)"},
    {"sLitroL", "litro (L)"},
    {"sGalonGal", "galón (gal)"},
    {"sUnidad", "Unidad"},
}};

}  // namespace

std::string label(UnitType member) {
  const auto& [key, spanish] = kLabels[enumIndex(member)];
  return enumLabelText(key, spanish);
}

std::string_view labelKey(UnitType member) { return kLabels[enumIndex(member)].first; }

}  // namespace tarvex
