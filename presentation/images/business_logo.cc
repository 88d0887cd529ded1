// SPDX-License-Identifier: MIT
#include "presentation/images/business_logo.h"

#include <stdexcept>

#include "data/utils/base64.h"

namespace tarvex {

// Turns stored base64 text into picture bytes; missing text, a decoding error and an empty result
// all come back as the same nullopt.
std::optional<Bytes> BusinessLogo::decode(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  try {
    Bytes bytes = base64Decode(*text);
    if (bytes.empty()) return std::nullopt;
    return bytes;
  } catch (const std::invalid_argument&) {
    return std::nullopt;
  }
}

}  // namespace tarvex
