// SPDX-License-Identifier: MIT
#include "network/update/archive_hash.h"

#include <openssl/evp.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <memory>
#include <system_error>
#include <vector>

#include "core/utils/app_logger.h"

namespace tarvex {
namespace {

// Computes SHA-256 digests through OpenSSL's EVP interface, from a path or an open descriptor, and
// compares a file's digest with an expected text. Both readers feed one digest context chunk by
// chunk and end in hexDigest. verifySha256 first passes the expected text through cleanedSha256,
// so both sides are plain lower-case hexadecimal when they are compared. Open, read and OpenSSL
// failures come back as nullopt, which verifySha256 turns into false.
constexpr std::string_view kArchiveHashLogTag = "update";
// 1 MiB for each read; the buffer is on the heap, in a vector.
constexpr std::size_t kArchiveHashChunk = 1 << 20;

struct DigestContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// Ends the digest, so the context takes no more data afterwards. The high half of each byte comes
// first: 0x9F gives "9f". The digits must stay lower case to match cleanedSha256.
std::optional<std::string> hexDigest(EVP_MD_CTX* context) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context, digest.data(), &length) != 1) return std::nullopt;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 0x0F];
  }
  return hex;
}

}  // namespace

// The casts to unsigned char matter: isxdigit and tolower are undefined for negative values. The
// length is not checked here; callers compare or measure the result.
std::string cleanedSha256(std::string_view expectedHash) {
  std::string cleaned;
  cleaned.reserve(expectedHash.size());
  for (const char c : expectedHash) {
    if (std::isxdigit(static_cast<unsigned char>(c))) {
      cleaned += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  return cleaned;
}

std::optional<std::string> fileSha256(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::unique_ptr<EVP_MD_CTX, DigestContextFree> context(EVP_MD_CTX_new());
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return std::nullopt;
  std::vector<char> chunk(kArchiveHashChunk);
  while (in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    // The last read is usually short and sets the stream's fail state, yet its bytes still count,
    // so they are hashed before the loop condition ends it.
    const auto count = in.gcount();
    if (count > 0 && EVP_DigestUpdate(context.get(), chunk.data(), static_cast<std::size_t>(count)) != 1) {
      return std::nullopt;
    }
  }
  // End of file sets eof and fail but not bad, so this catches just real read errors.
  if (in.bad()) return std::nullopt;
  return hexDigest(context.get());
}

// Starts at the descriptor's current offset and leaves it at the end of the data; a caller that
// reads the file again must seek back first.
std::optional<std::string> descriptorSha256(int fd) {
  std::unique_ptr<EVP_MD_CTX, DigestContextFree> context(EVP_MD_CTX_new());
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return std::nullopt;
  std::vector<char> chunk(kArchiveHashChunk);
  for (;;) {
    const ssize_t count = ::read(fd, chunk.data(), chunk.size());
    // A signal interrupted the read before any data came; try again.
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return std::nullopt;
    if (count == 0) break;
    if (EVP_DigestUpdate(context.get(), chunk.data(), static_cast<std::size_t>(count)) != 1) return std::nullopt;
  }
  return hexDigest(context.get());
}

bool verifySha256(const std::filesystem::path& file, std::string_view expectedHash) {
  const std::string expected = cleanedSha256(expectedHash);
  if (expected.empty()) return false;
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return false;
  const auto actual = fileSha256(file);
  if (!actual) {
    AppLogger::warning("No se pudo leer el archivo para verificar SHA-256: " + file.string(), kArchiveHashLogTag);
    return false;
  }
  if (*actual != expected) {
    AppLogger::error("SHA-256 no coincide: esperado=" + expected + " actual=" + *actual, kArchiveHashLogTag);
    return false;
  }
  return true;
}

}  // namespace tarvex
