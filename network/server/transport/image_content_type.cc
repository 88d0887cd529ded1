// SPDX-License-Identifier: MIT
#include "network/server/transport/image_content_type.h"

namespace tarvex {

// Compares leading bytes with fixed signatures, the length check coming first so that b[2] exists.
std::string detectImageContentType(const Bytes& b) {
  if (b.size() < 3) return "application/octet-stream";
  if (b[0] == 0x89 && b[1] == 0x50 && b[2] == 0x4E) return "image/png";
  if (b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return "image/jpeg";
  if (b[0] == 0x47 && b[1] == 0x49 && b[2] == 0x46) return "image/gif";
  // RIFF wraps other formats too, so bytes 8 and 9 must also match.
  if (b.size() >= 12 && b[0] == 0x52 && b[1] == 0x49 && b[8] == 0x57 && b[9] == 0x45) return "image/webp";
  return "application/octet-stream";
}

}  // namespace tarvex
