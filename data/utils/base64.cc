// SPDX-License-Identifier: MIT
#include "data/utils/base64.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace tarvex {

// Wraps OpenSSL's block encoder and decoder, sizing each buffer beforehand and trimming it to the
// real length afterwards.
std::string base64Encode(const Bytes& bytes) {
  // Four characters per started group of three bytes: 4 bytes give 4 * (6 / 3) = 8. The encoder's
  // closing NUL lands on the string's own terminator.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

Bytes base64Decode(const std::string& text) {
  if (text.size() % 4 != 0) throw std::invalid_argument("Invalid Base64 text: length is not a multiple of 4");
  Bytes out(text.size() / 4 * 3);
  const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
  if (n < 0) throw std::invalid_argument("Invalid Base64 text");
  std::size_t size = static_cast<std::size_t>(n);
  // EVP_DecodeBlock counts the padding as zero bytes.
  if (!text.empty() && text.back() == '=') --size;
  // "TQ==" decodes to 3 bytes, and its two padding signs leave 1.
  if (text.size() > 1 && text[text.size() - 2] == '=') --size;
  out.resize(size);
  return out;
}

}  // namespace tarvex
