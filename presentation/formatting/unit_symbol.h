// SPDX-License-Identifier: MIT
#pragma once
// The short symbol shown beside an ingredient's quantities ("kg", "mL", "u").
#include <string>

#include "data/enums/unit_type.h"

namespace tarvex {

std::string unitSymbol(UnitType unit);

}  // namespace tarvex
