// SPDX-License-Identifier: MIT
#include "core/utils/uuid.h"

#include <pthread.h>
#include <sys/random.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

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

}  // namespace tarvex
