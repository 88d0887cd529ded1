// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

#include "data/enums/comanda_status.h"

namespace tarvex {

/// @brief A kitchen order's status as a small chip: the label in the status
/// colour on that colour at 15 %. Widget name "comanda-status-badge".
class ComandaStatusBadge : public Gtk::Box {
 public:
  explicit ComandaStatusBadge(ComandaStatus status);
};

}  // namespace tarvex
