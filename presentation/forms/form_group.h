// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "presentation/forms/form_control.h"

namespace tarvex {

/// Named controls (a nested group counts as a control), in the order added.
class FormGroup : public AbstractFormControl {
 public:
  FormGroup() = default;
  explicit FormGroup(std::vector<std::pair<std::string, std::shared_ptr<AbstractFormControl>>> controls);

  /// Adds `control` under `name`, replacing one of the same name.
  void add(const std::string& name, std::shared_ptr<AbstractFormControl> control);
  std::shared_ptr<AbstractFormControl> control(const std::string& name) const;
  template <class T>
  std::shared_ptr<FormControl<T>> controlAs(const std::string& name) const {
    return std::dynamic_pointer_cast<FormControl<T>>(control(name));
  }
  const std::vector<std::pair<std::string, std::shared_ptr<AbstractFormControl>>>& controls() const {
    return controls_;
  }

  /// An object of every control's raw value by name, disabled ones included.
  FormRawValue rawValue() const override;
  /// The errors of the enabled controls, in control order.
  std::vector<std::string> errors() const override;
  void markAllAsTouched();

  /// Something tied to this group for its life under a name (the dirty
  /// tracker of the group is one); null when nothing is.
  std::shared_ptr<void> attachment(const std::string& name) const;
  void attach(const std::string& name, std::shared_ptr<void> value);

 private:
  std::vector<std::pair<std::string, std::shared_ptr<AbstractFormControl>>> controls_;
  std::vector<std::pair<std::string, std::shared_ptr<void>>> attachments_;
};

}  // namespace tarvex
