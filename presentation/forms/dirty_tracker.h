// SPDX-License-Identifier: MIT
#pragma once
// Whether a form holds unsaved changes: its values now against a baseline
// taken when it was bound or last reset. A text typed and deleted again is no
// change; a change signalled with mark() counts until the next reset().
//
//   auto tracker = DirtyTracker::forForm(form);   // one per group
//   tracker->watch({nameField});                   // plain text fields
//   tracker->mark();                               // a pick no value shows
//   ... save succeeded: tracker->reset(), then close.

#include <memory>
#include <utility>
#include <vector>

#include "presentation/forms/form_group.h"
#include "presentation/forms/text_source.h"

namespace tarvex {

class DirtyTracker {
 public:
  DirtyTracker() = default;

  /// The group's tracker, made and bound to it on the first call; it lives as
  /// long as the group.
  static std::shared_ptr<DirtyTracker> forForm(const std::shared_ptr<FormGroup>& form);

  /// Adds text sources; one already watched keeps its baseline.
  void watch(const std::vector<std::shared_ptr<const TextSource>>& sources);
  void mark() { marked_ = true; }
  /// Takes the present values as the baseline and clears the mark.
  void reset();
  bool isDirty() const;

 private:
  void bind(const std::shared_ptr<FormGroup>& form);

  bool marked_ = false;
  std::weak_ptr<FormGroup> form_;
  FormRawValue formBaseline_;
  std::vector<std::pair<std::shared_ptr<const TextSource>, std::string>> textBaselines_;
};

}  // namespace tarvex
