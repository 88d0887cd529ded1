// SPDX-License-Identifier: MIT
#include "presentation/barcode/barcode_buffer.h"

#include <utility>

namespace tarvex {
namespace {

// Blank-only text gives an empty string, which deliver() drops; blanks inside a code are kept.
std::string trimmedBarcode(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

}  // namespace

BarcodeBuffer::BarcodeBuffer(std::shared_ptr<Clock> clock, std::function<void(const std::string&)> onCode,
                             Clock::Duration idleTimeout)
    : clock_(std::move(clock)), onCode_(std::move(onCode)), idleTimeout_(idleTimeout) {}

bool BarcodeBuffer::press(const BarcodeKey& key) {
  if (key.isEnter) {
    deliver();
    return true;
  }
  const std::optional<char> character = barcodeCharacter(key);
  if (!character) return false;
  buffer_.push_back(*character);
  // Each character replaces the pending timer, so the idle time counts from the last key and not
  // from the first.
  idle_ = clock_->schedule(idleTimeout_, [this] { deliver(); }, false);
  return true;
}

void BarcodeBuffer::deliver() {
  // Stopped first, so a code ended by Enter is not followed by a late timer call. The buffer is
  // emptied before the callback, so keys pressed from within it start a new code.
  idle_.cancel();
  std::string code = trimmedBarcode(buffer_);
  buffer_.clear();
  // The callback may end this buffer's owner: nothing of it is touched after.
  if (!code.empty()) onCode_(code);
}

}  // namespace tarvex
