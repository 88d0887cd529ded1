// SPDX-License-Identifier: MIT
#pragma once
// Collects the characters a keyboard scanner types into codes: a code ends
// with Enter, or when no key came for the idle time (scanners without
// Enter). Keys typed by hand slower than that each make a code of their own.
#include <functional>
#include <memory>
#include <string>

#include "core/async/clock.h"
#include "core/streams/subscription.h"
#include "presentation/barcode/barcode_key_map.h"

namespace tarvex {

/// What every screen waits after the last key before taking the code.
inline constexpr Clock::Duration kBarcodeIdleTimeout{100};

class BarcodeBuffer {
 public:
  /// `onCode` gets each finished code, trimmed, never empty.
  BarcodeBuffer(std::shared_ptr<Clock> clock, std::function<void(const std::string&)> onCode,
                Clock::Duration idleTimeout = kBarcodeIdleTimeout);
  /// A pending code is dropped: its timer goes with the buffer.
  ~BarcodeBuffer() = default;
  BarcodeBuffer(const BarcodeBuffer&) = delete;
  BarcodeBuffer& operator=(const BarcodeBuffer&) = delete;

  /// One key press; true when the buffer took it (Enter always, a
  /// character of a code), false when it should go on to others.
  bool press(const BarcodeKey& key);

  const std::string& pending() const { return buffer_; }

 private:
  void deliver();

  std::shared_ptr<Clock> clock_;
  std::function<void(const std::string&)> onCode_;
  Clock::Duration idleTimeout_;
  std::string buffer_;
  Subscription idle_;
};

}  // namespace tarvex
