// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "data/enums/enum_support.h"

namespace tarvex {

/// The kind of a working-turn inventory snapshot.
enum class InventorySnapshotType {
  initial,
  final_,
};

template <>
struct EnumTraits<InventorySnapshotType> {
  static constexpr std::string_view typeName = "InventorySnapshotType";
  static constexpr std::array<std::string_view, 2> names{
      "initial", "final_",
  };
};

}  // namespace tarvex
