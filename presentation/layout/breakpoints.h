// SPDX-License-Identifier: MIT
#pragma once
// The width breakpoints every shared component and screen uses, measured on
// the width offered to the component (not the window's).

namespace tarvex::Breakpoints {

/// Below this the narrow forms: chips instead of a side rail, icon-only
/// floating buttons, full-width dialogs, the compact filter bar.
inline constexpr int narrowBelow = 600;
/// From this on the wide forms: the expanded side rail, side panels.
inline constexpr int wideFrom = 1024;

constexpr bool isNarrow(int width) { return width < narrowBelow; }
constexpr bool isWide(int width) { return width >= wideFrom; }

}  // namespace tarvex::Breakpoints
