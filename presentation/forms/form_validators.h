// SPDX-License-Identifier: MIT
#pragma once
// The standard control validators. Each gives its key ("required", "min",
// "mustMatch", "maxLength") when the value fails; the fields turn keys into
// messages.

#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "core/utils/utf16_length.h"
#include "presentation/forms/form_control.h"

namespace tarvex::Validators {

inline const std::string requiredKey = "required";
inline const std::string minKey = "min";
inline const std::string mustMatchKey = "mustMatch";
inline const std::string maxLengthKey = "maxLength";

/// The longest text a text column takes (a name, a description); the
/// default text messages name this limit.
inline constexpr std::size_t kTextColumnMaxLength = 255;
/// The longest label a short-label column takes (a category's name, a
/// payment method's label).
inline constexpr std::size_t kLabelColumnMaxLength = 100;

/// Fails on no value and on an empty text.
template <class T>
FormValidator<T> required() {
  return [](const std::optional<T>& value) -> std::optional<std::string> {
    if (!value)
      return requiredKey;
    if constexpr (std::is_same_v<T, std::string>) {
      if (value->empty())
        return requiredKey;
    }
    return std::nullopt;
  };
}

/// Fails on a value below `bound`; no value passes (required says so).
template <class T>
FormValidator<T> min(T bound) {
  return [bound](const std::optional<T>& value) -> std::optional<std::string> {
    if (value && *value < bound)
      return minKey;
    return std::nullopt;
  };
}

/// Fails when the value differs from `original`'s. Pair it with
/// `control.revalidateOnChangesOf(*original)` so the control's field learns of
/// changes of the original.
template <class T>
FormValidator<T> mustMatch(std::shared_ptr<const FormControl<T>> original) {
  return [original](const std::optional<T>& value) -> std::optional<std::string> {
    if (value != original->value())
      return mustMatchKey;
    return std::nullopt;
  };
}

/// Fails on a text longer than `limit`, counted as the database counts it
/// (UTF-16 code units); no value passes.
inline FormValidator<std::string> maxLength(std::size_t limit = kTextColumnMaxLength) {
  return [limit](const std::optional<std::string>& value) -> std::optional<std::string> {
    if (value && utf16Length(*value) > limit)
      return maxLengthKey;
    return std::nullopt;
  };
}

}  // namespace tarvex::Validators
