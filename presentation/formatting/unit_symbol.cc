// SPDX-License-Identifier: MIT
#include "presentation/formatting/unit_symbol.h"

namespace tarvex {

// Maps each listed unit to a fixed symbol that does not depend on the language.
std::string unitSymbol(UnitType unit) {
  switch (unit) {
    case UnitType::g: return "g";
    case UnitType::kg: return "kg";
    case UnitType::lb: return "lb";
    case UnitType::ml: return "mL";
    case UnitType::l: return "L";
    case UnitType::gal: return "gal";
    case UnitType::piece: return "u";
  }
  // A value matched by no case gets an empty symbol.
  return "";
}

}  // namespace tarvex
