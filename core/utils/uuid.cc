// SPDX-License-Identifier: MIT
#include "core/utils/uuid.h"

#include <pthread.h>
#include <sys/random.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include <openssl/evp.h>

namespace tarvex {
namespace {

constexpr std::size_t kUuidBytes = 16;
// One kernel call gives the bytes of 64 UUIDs: a call per UUID cost more than
// the rest of a row insert.
constexpr std::size_t kBlockBytes = 64 * kUuidBytes;

// Bumped in a forked child: bytes drawn before the fork are the parent's too,
// and a child must never hand out the parent's next UUIDs.
std::atomic<unsigned> forkGeneration{0};

void fillRandom(std::uint8_t* data, std::size_t size) {
  std::size_t filled = 0;
  while (filled < size) {
    const ssize_t got = getrandom(data + filled, size - filled, 0);
    if (got > 0) {
      filled += static_cast<std::size_t>(got);
    } else if (got < 0 && errno != EINTR) {
      // With flags 0 getrandom blocks until the pool is ready and fails only
      // when interrupted; anything else means no secure source exists.
      std::abort();
    }
  }
}

// Random bytes drawn from the kernel a block at a time, one block per thread.
class RandomBlock {
 public:
  void take(std::uint8_t* out, std::size_t size) {
    static const bool watchingForks = [] {
      pthread_atfork(nullptr, nullptr, [] { forkGeneration.fetch_add(1, std::memory_order_relaxed); });
      return true;
    }();
    (void)watchingForks;
    const unsigned generation = forkGeneration.load(std::memory_order_relaxed);
    if (generation != generation_ || used_ + size > bytes_.size()) {
      fillRandom(bytes_.data(), bytes_.size());
      used_ = 0;
      generation_ = generation;
    }
    std::memcpy(out, bytes_.data() + used_, size);
    std::memset(bytes_.data() + used_, 0, size);  // what is handed out does not stay behind
    used_ += size;
  }

 private:
  std::array<std::uint8_t, kBlockBytes> bytes_{};
  std::size_t used_ = kBlockBytes;
  unsigned generation_ = 0;
};

thread_local RandomBlock randomBlock;

}  // namespace

std::string generateUuid() {
  std::array<std::uint8_t, kUuidBytes> bytes{};
  randomBlock.take(bytes.data(), bytes.size());
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text(36, '-');
  std::size_t at = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) ++at;  // keeps the '-'
    text[at++] = kHex[bytes[i] >> 4];
    text[at++] = kHex[bytes[i] & 0x0F];
  }
  return text;
}

namespace {

bool isTimeOrderedUuid(const std::string& id) {
  if (id.size() != 36 || id[14] != '7') return false;
  for (std::size_t i = 0; i < id.size(); ++i) {
    const char c = id[i];
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

}  // namespace

std::string shortIdText(const std::string& id, std::size_t characters) {
  if (!isTimeOrderedUuid(id)) return id.substr(0, characters);
  // The last group is twelve random digits: a short form never reaches the dash before it.
  return id.substr(id.size() - std::min<std::size_t>(characters, 12));
}

}  // namespace tarvex

namespace tarvex {
namespace {

int uuidHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string nameBasedUuid(const std::string& namespaceUuid, const std::string& name) {
  std::array<std::uint8_t, 16> space{};
  std::size_t filled = 0;
  for (std::size_t i = 0; i < namespaceUuid.size(); ++i) {
    const char c = namespaceUuid[i];
    if (c == '-' && (i == 8 || i == 13 || i == 18 || i == 23)) continue;
    const int high = uuidHexDigit(c);
    const int low = i + 1 < namespaceUuid.size() ? uuidHexDigit(namespaceUuid[i + 1]) : -1;
    if (high < 0 || low < 0 || filled == space.size()) throw std::invalid_argument("not a UUID: " + namespaceUuid);
    space[filled++] = static_cast<std::uint8_t>(high << 4 | low);
    ++i;
  }
  if (filled != space.size() || namespaceUuid.size() != 36) throw std::invalid_argument("not a UUID: " + namespaceUuid);
  std::string input(reinterpret_cast<const char*>(space.data()), space.size());
  input += name;
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_Digest(input.data(), input.size(), digest.data(), &length, EVP_sha1(), nullptr) != 1) {
    throw std::runtime_error("SHA-1 is not available");
  }
  digest[6] = static_cast<unsigned char>((digest[6] & 0x0f) | 0x50);
  digest[8] = static_cast<unsigned char>((digest[8] & 0x3f) | 0x80);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += kDigits[digest[i] >> 4];
    text += kDigits[digest[i] & 0x0f];
  }
  return text;
}

}  // namespace tarvex
