// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

#include <cstdint>

#include "data/enums/comanda_status.h"

namespace tarvex {

/// @brief A kitchen order's status as a small chip: the label in the status
/// colour on that colour at 15 %. Widget name "comanda-status-badge".
class ComandaStatusBadge : public Gtk::Box {
 public:
  explicit ComandaStatusBadge(ComandaStatus status);
};

/// @brief An order line's quantity ("2x") on a small chip of the primary
/// container colour.
class ComandaQuantityBadge : public Gtk::Box {
 public:
  explicit ComandaQuantityBadge(std::int64_t quantity);
};

}  // namespace tarvex
