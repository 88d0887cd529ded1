// SPDX-License-Identifier: MIT
#pragma once
// The glyphs of the users and profile screens: code points of the bundled
// icon font that the stored icon table already holds.
#include "data/enums/tarvex_modules.h"

namespace tarvex::UserIcons {

inline constexpr int person = 0xF27B;
inline constexpr int personOutline = 0xE497;
inline constexpr int people = 0xF26C;
inline constexpr int search = 0xF34B;
inline constexpr int edit = 0xF00D;
inline constexpr int remove = 0xEFAA;
inline constexpr int camera = 0xEF23;
inline constexpr int tiles = 0xF0D7;
inline constexpr int lock = 0xF197;
inline constexpr int save = 0xF334;
inline constexpr int check = 0xEF49;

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
  return tiles;
}

}  // namespace tarvex::UserIcons
