// SPDX-License-Identifier: MIT
#pragma once
// Where the info card opens beside its icon. Opened once per opening: the
// card then follows the icon but keeps its side and width.

namespace tarvex {

enum class InfoSide { right, left };

struct InfoPlacement {
  InfoSide side = InfoSide::right;
  int width = 280;
  bool operator==(const InfoPlacement&) const = default;
};

inline constexpr int kInfoCardWidth = 280;
inline constexpr int kInfoCardGap = 2;

/// The side and width for an icon spanning `iconLeft`…`iconRight` in a window
/// `windowWidth` wide; an icon not yet laid out (`measured` false) opens to
/// the right at full width.
InfoPlacement computeInfoPlacement(int windowWidth, int iconLeft, int iconRight, bool measured);

struct InfoCardOrigin {
  int x = 0;
  int y = 0;
  bool operator==(const InfoCardOrigin&) const = default;
};

/// The card's top-left corner: its near side's middle 2 pixels from the
/// icon's side, centred vertically on the icon.
InfoCardOrigin infoCardOrigin(const InfoPlacement& placement, int iconLeft, int iconRight, int iconTop,
                              int iconHeight, int cardHeight);

/// The open (180 ms) and close (120 ms) animation's curves at progress t in 0…1.
double infoScaleCurve(double t);
double infoFadeCurve(double t);

}  // namespace tarvex
