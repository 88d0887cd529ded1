// SPDX-License-Identifier: MIT
#pragma once
// LatestValue<T>: a state that can be read now and followed as a stream.
//
// The stream is broadcast; each new listener first receives the current
// value (synchronously, inside listen()) and then every later one. set()
// always emits; put distinct() behind it where equal values must not repeat.
// After close() a new listener gets the last value and then done.
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/streams/stream.h"

namespace tarvex {

template <class T>
class LatestValue {
 public:
  LatestValue() : shared_(std::make_shared<Shared>()) {}
  explicit LatestValue(T initial) : LatestValue() { shared_->value.emplace(std::move(initial)); }

  bool hasValue() const noexcept { return shared_->value.has_value(); }
  // Throws std::logic_error before the first value.
  const T& value() const {
    if (!shared_->value) throw std::logic_error("LatestValue has no value yet");
    return *shared_->value;
  }

  void set(T value) const {
    shared_->value = std::move(value);
    shared_->events.add(*shared_->value);
  }
  void addError(std::exception_ptr error) const { shared_->events.addError(std::move(error)); }
  void close() const { shared_->events.close(); }
  bool hasListener() const noexcept { return shared_->events.hasListener(); }

  Stream<T> stream() const {
    return Stream<T>::fromSubscribe(
        [shared = shared_](StreamListener<T> listener) {
          auto current = shared->value;
          auto onDone = listener.onDone;
          if (shared->events.isClosed()) {
            if (current) listener.onData(*current);
            onDone();
            return Subscription();
          }
          auto onData = listener.onData;
          Subscription subscription = shared->events.stream().listen(std::move(listener.onData),
                                                                     std::move(listener.onError), std::move(onDone));
          if (current) onData(*current);
          return subscription;
        },
        true);
  }

 private:
  struct Shared {
    std::optional<T> value;
    StreamController<T> events{StreamKind::broadcast};
  };
  std::shared_ptr<Shared> shared_;
};

// Compiled once, in stream.cc.
extern template class LatestValue<bool>;
extern template class LatestValue<std::string>;

}  // namespace tarvex
