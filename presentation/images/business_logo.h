// SPDX-License-Identifier: MIT
#pragma once
// The business logo of the settings ("businessLogo": the picture in base64).
#include <optional>
#include <string>

#include "data/types/bytes.h"

namespace tarvex {

struct BusinessLogo {
  /// The logo's bytes; none for an absent or empty text or one that is not
  /// standard base64 (nothing is reported: the ticket goes without a logo).
  static std::optional<Bytes> decode(const std::optional<std::string>& text);
};

}  // namespace tarvex
