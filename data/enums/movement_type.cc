// SPDX-License-Identifier: MIT
#include "data/enums/movement_type.h"

#include <utility>

#include "data/enums/enum_label.h"

namespace tarvex {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kLabels{{
    {"sEntrada", "Entrada"},
    {"sSalida", "Salida"},
    {"sAjuste", "Ajuste"},
}};

}  // namespace

std::string label(MovementType member) {
  const auto& [key, spanish] = kLabels[enumIndex(member)];
  return enumLabelText(key, spanish);
}

std::string_view labelKey(MovementType member) { return kLabels[enumIndex(member)].first; }

MovementType movementTypeFromDbValue(std::string_view text) {
  if (text == "in") return MovementType::in_;
  if (auto member = enumByName<MovementType>(text)) return *member;
  throw UnsupportedOperation("Unknown movement type: " + std::string(text));
}

}  // namespace tarvex
