// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "data/types/bytes.h"

namespace tarvex {

/// The content type of an image served over HTTP, sniffed from its first
/// bytes (PNG, JPEG, GIF, WebP); "application/octet-stream" otherwise and for
/// anything shorter than 3 bytes.
std::string detectImageContentType(const Bytes& image);

}  // namespace tarvex
