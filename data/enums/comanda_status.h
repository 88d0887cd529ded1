// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "data/enums/enum_support.h"

namespace tarvex {

/// The status of a kitchen order.
enum class ComandaStatus {
  bloqueado,
  pendiente,
  enPreparacion,
  listo,
  entregado,
  cancelado,
};

template <>
struct EnumTraits<ComandaStatus> {
  static constexpr std::string_view typeName = "ComandaStatus";
  static constexpr std::array<std::string_view, 6> names{
      "bloqueado", "pendiente", "enPreparacion", "listo", "entregado", "cancelado",
  };
};

/// The member's text in the current language.
std::string label(ComandaStatus member);
/// The message key of the member's label.
std::string_view labelKey(ComandaStatus member);

/// The caption of the button that moves an order to its next status; empty
/// for the statuses without such a step.
std::string actionLabel(ComandaStatus member);
/// The message key of actionLabel, empty where there is none.
std::string_view actionLabelKey(ComandaStatus member);
/// Where the status colour comes from in the theme's colour scheme.
ThemeColorRole colorRoleFor(ComandaStatus member);

}  // namespace tarvex
