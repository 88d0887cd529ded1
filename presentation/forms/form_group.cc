// SPDX-License-Identifier: MIT
#include "presentation/forms/form_group.h"

#include <algorithm>

namespace tarvex {

// Keeps controls in a list searched by name and answers for the group by asking each control in
// turn, so nested groups are covered by recursion. Adding or replacing a control announces a value
// change, but later changes inside a control are not passed on to the group's own stream. Controls
// must not be null, as they are called without a check.
FormGroup::FormGroup(std::vector<std::pair<std::string, std::shared_ptr<AbstractFormControl>>> controls) {
  for (auto& [name, control] : controls)
    add(name, std::move(control));
}

void FormGroup::add(const std::string& name, std::shared_ptr<AbstractFormControl> control) {
  auto found = std::find_if(controls_.begin(), controls_.end(), [&](const auto& entry) { return entry.first == name; });
  // A replacement takes over the old control's place, so the order of values and errors stays.
  if (found != controls_.end())
    found->second = std::move(control);
  else
    controls_.emplace_back(name, std::move(control));
  announce(FormControlChange::value);
}

std::shared_ptr<AbstractFormControl> FormGroup::control(const std::string& name) const {
  for (const auto& [controlName, control] : controls_) {
    if (controlName == name)
      return control;
  }
  return nullptr;
}

FormRawValue FormGroup::rawValue() const {
  FormRawValue value = FormRawValue::object();
  for (const auto& [name, control] : controls_)
    value[name] = control->rawValue();
  return value;
}

std::vector<std::string> FormGroup::errors() const {
  std::vector<std::string> keys;
  // A disabled group reports nothing, even when controls inside it are enabled and failing.
  if (!enabled())
    return keys;
  for (const auto& [name, control] : controls_) {
    // Keys carry no control name, so two empty required fields give "required" twice.
    for (auto& key : control->errors())
      keys.push_back(std::move(key));
  }
  return keys;
}

void FormGroup::markAllAsTouched() {
  markAsTouched();
  for (const auto& [name, control] : controls_) {
    // markAsTouched on a nested group would mark the group alone and leave its fields unmarked.
    if (auto* group = dynamic_cast<FormGroup*>(control.get()))
      group->markAllAsTouched();
    else
      control->markAsTouched();
  }
}

std::shared_ptr<void> FormGroup::attachment(const std::string& name) const {
  for (const auto& [attachedName, value] : attachments_) {
    if (attachedName == name)
      return value;
  }
  return nullptr;
}

void FormGroup::attach(const std::string& name, std::shared_ptr<void> value) {
  for (auto& [attachedName, attached] : attachments_) {
    if (attachedName == name) {
      attached = std::move(value);
      return;
    }
  }
  attachments_.emplace_back(name, std::move(value));
}

}  // namespace tarvex
