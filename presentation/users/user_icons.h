// SPDX-License-Identifier: MIT
#pragma once
// The glyph of each module on the users and profile screens.
#include "data/enums/tarvex_modules.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex::UserIcons {

/// The glyph of a granted module.
constexpr int moduleIcon(TarvexModules module) {
  switch (module) {
    case TarvexModules::dashboard: return 0xEFA1;
    case TarvexModules::pos: return 0xF2BB;
    case TarvexModules::inventory: return 0xF134;
    case TarvexModules::reports: return 0xEEBC;
    case TarvexModules::management: return 0xF1AC;
    case TarvexModules::settings: return 0xF36E;
    case TarvexModules::comandas: return 0xF2F0;
  }
  return IconCodes::tiles;
}

}  // namespace tarvex::UserIcons
