// SPDX-License-Identifier: MIT
#include "presentation/stocks/inventory_grid_layout.h"

namespace tarvex {

// Picks the columns by width, each limit belonging to the wider step. The gap changes inside the
// three-column range: 599 gives 16, 600 gives 24.
InventoryGridLayout inventoryGridLayout(int width) {
  int columns = 6;
  if (width < 350) {
    columns = 1;
  } else if (width < 500) {
    columns = 2;
  } else if (width < 800) {
    columns = 3;
  } else if (width < 1100) {
    columns = 4;
  } else if (width < 1400) {
    columns = 5;
  }
  return InventoryGridLayout{.columns = columns, .gap = width < 600 ? 16 : 24, .aspectRatio = columns == 1 ? 0.85 : 1.0};
}

}  // namespace tarvex
