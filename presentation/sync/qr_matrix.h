// SPDX-License-Identifier: MIT
#pragma once
// A QR code's modules, made with libqrencode: the smallest symbol version
// that holds the text, at the error-correction level the caller names.
#include <string>
#include <vector>

namespace tarvex {

enum class QrErrorCorrection { low, medium, quartile, high };

struct QrMatrix {
  /// Modules per side, without the quiet zone.
  int size = 0;
  /// Row by row; true is a dark module.
  std::vector<bool> dark;

  bool isDark(int row, int column) const { return dark[static_cast<std::size_t>(row * size + column)]; }
  bool operator==(const QrMatrix&) const = default;
};

/// The text encoded as 8-bit data. @throw std::runtime_error when it does
/// not fit in any version.
QrMatrix encodeQrMatrix(const std::string& text, QrErrorCorrection level);

/// The quiet zone a reader needs around the symbol, in modules.
inline constexpr int kQrQuietZoneModules = 4;

}  // namespace tarvex
