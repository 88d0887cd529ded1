// SPDX-License-Identifier: MIT
#pragma once
// A small reactive-form model: a control holds one value, its validators, and
// whether the user has touched it and whether it is enabled; every change is
// announced on its change stream, which the form fields bound to it follow.
//
//   auto name = std::make_shared<FormControl<std::string>>("", std::vector{Validators::required<std::string>()});
//   name->setValue("Ana");         // the field's text
//   name->firstError();            // none, or a validator key ("required")

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/streams/stream.h"
#include "core/streams/subscription.h"

namespace tarvex {

/// The raw value of a control or group: the value whether or not the control
/// is enabled; a group gives an object of its controls' raw values.
using FormRawValue = nlohmann::ordered_json;

enum class FormControlChange { value, touched, enabled, validity };

class AbstractFormControl {
 public:
  AbstractFormControl() : changes_(StreamController<FormControlChange>::broadcast()) {}
  virtual ~AbstractFormControl() = default;
  AbstractFormControl(const AbstractFormControl&) = delete;
  AbstractFormControl& operator=(const AbstractFormControl&) = delete;

  virtual FormRawValue rawValue() const = 0;
  /// The keys of the failing validators, in validator order; none while the
  /// control is disabled.
  virtual std::vector<std::string> errors() const = 0;
  std::optional<std::string> firstError() const {
    auto all = errors();
    if (all.empty())
      return std::nullopt;
    return all.front();
  }
  bool valid() const { return errors().empty(); }

  bool touched() const { return touched_; }
  void markAsTouched() {
    if (touched_)
      return;
    touched_ = true;
    changes_.add(FormControlChange::touched);
  }
  void markAsUntouched() {
    if (!touched_)
      return;
    touched_ = false;
    changes_.add(FormControlChange::touched);
  }

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled) {
    if (enabled_ == enabled)
      return;
    enabled_ = enabled;
    changes_.add(FormControlChange::enabled);
  }

  /// Broadcast; each event names what changed.
  Stream<FormControlChange> changes() const { return changes_.stream(); }

  /// Validity may depend on another control (a confirmation that must match):
  /// every change of `other` is announced here as a validity change.
  void revalidateOnChangesOf(const AbstractFormControl& other) {
    dependencies_.add(other.changes().listen([this](const FormControlChange& change) {
      if (change == FormControlChange::value)
        changes_.add(FormControlChange::validity);
    }));
  }

 protected:
  void announce(FormControlChange change) const { changes_.add(change); }

 private:
  StreamController<FormControlChange> changes_;
  SubscriptionBag dependencies_;
  bool touched_ = false;
  bool enabled_ = true;
};

/// Gives the key of the failed rule, or none for a valid value.
template <class T>
using FormValidator = std::function<std::optional<std::string>(const std::optional<T>&)>;

/// A control holding a T, or no value (an empty number field).
template <class T>
class FormControl : public AbstractFormControl {
 public:
  explicit FormControl(std::optional<T> value = std::nullopt, std::vector<FormValidator<T>> validators = {})
      : value_(std::move(value)), validators_(std::move(validators)) {}

  const std::optional<T>& value() const { return value_; }
  /// An equal value is not announced again.
  void setValue(std::optional<T> value) {
    if (value == value_)
      return;
    value_ = std::move(value);
    announce(FormControlChange::value);
  }

  void setValidators(std::vector<FormValidator<T>> validators) {
    validators_ = std::move(validators);
    announce(FormControlChange::validity);
  }

  FormRawValue rawValue() const override {
    if (!value_)
      return nullptr;
    return FormRawValue(*value_);
  }

  std::vector<std::string> errors() const override {
    std::vector<std::string> keys;
    if (!enabled())
      return keys;
    for (const auto& validator : validators_) {
      if (auto key = validator(value_))
        keys.push_back(std::move(*key));
    }
    return keys;
  }

 private:
  std::optional<T> value_;
  std::vector<FormValidator<T>> validators_;
};

}  // namespace tarvex
