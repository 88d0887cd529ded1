// SPDX-License-Identifier: MIT
#pragma once
// AsyncValue<T>: the state of a value that arrives later: loading, data or
// error. Future and stream providers give one; screens show it with when().
#include <exception>
#include <stdexcept>
#include <utility>
#include <variant>

namespace tarvex {

template <class T>
class AsyncValue {
 public:
  AsyncValue() = default;  // loading
  static AsyncValue loading() { return {}; }
  static AsyncValue data(T value) {
    AsyncValue v;
    v.state_.template emplace<1>(std::move(value));
    return v;
  }
  static AsyncValue error(std::exception_ptr error) {
    AsyncValue v;
    v.state_.template emplace<2>(std::move(error));
    return v;
  }

  bool isLoading() const noexcept { return state_.index() == 0; }
  bool hasValue() const noexcept { return state_.index() == 1; }
  bool hasError() const noexcept { return state_.index() == 2; }

  // The data; rethrows the error; std::logic_error while loading.
  const T& value() const {
    if (hasError()) std::rethrow_exception(std::get<2>(state_));
    if (isLoading()) throw std::logic_error("AsyncValue is still loading");
    return std::get<1>(state_);
  }
  const T* valueOrNull() const noexcept { return hasValue() ? &std::get<1>(state_) : nullptr; }
  std::exception_ptr error() const noexcept { return hasError() ? std::get<2>(state_) : nullptr; }

  template <class OnData, class OnError, class OnLoading>
  auto when(OnData&& onData, OnError&& onError, OnLoading&& onLoading) const {
    if (hasValue()) return onData(std::get<1>(state_));
    if (hasError()) return onError(std::get<2>(state_));
    return onLoading();
  }

  // Errors compare by identity of the exception object.
  bool operator==(const AsyncValue& other) const
    requires requires(const T& a) { a == a; }
  {
    return state_ == other.state_;
  }

 private:
  std::variant<std::monostate, T, std::exception_ptr> state_;
};

}  // namespace tarvex
