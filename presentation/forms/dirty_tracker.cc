// SPDX-License-Identifier: MIT
#include "presentation/forms/dirty_tracker.h"

#include <algorithm>

namespace tarvex {
namespace {

// Decides whether a form has changed by comparing present values with stored copies on each call,
// not by listening to change events. The tracker hangs on the group under this name, so callers
// that share a group share its mark and baselines.
const char* const kTrackerAttachment = "dirtyTracker";

}  // namespace

std::shared_ptr<DirtyTracker> DirtyTracker::forForm(const std::shared_ptr<FormGroup>& form) {
  // The cast is unchecked: nothing but a DirtyTracker may be attached under this name.
  if (auto existing = std::static_pointer_cast<DirtyTracker>(form->attachment(kTrackerAttachment)))
    return existing;
  auto tracker = std::make_shared<DirtyTracker>();
  tracker->bind(form);
  form->attach(kTrackerAttachment, tracker);
  return tracker;
}

void DirtyTracker::bind(const std::shared_ptr<FormGroup>& form) {
  // Held weakly because the group owns the tracker through its attachment; a strong pointer back
  // would keep both alive for good.
  form_ = form;
  formBaseline_ = form->rawValue();
}

void DirtyTracker::watch(const std::vector<std::shared_ptr<const TextSource>>& sources) {
  for (const auto& source : sources) {
    if (!source)
      continue;
    // Sources are matched by pointer, not by their text.
    const bool watched = std::any_of(textBaselines_.begin(), textBaselines_.end(),
                                     [&](const auto& entry) { return entry.first == source; });
    if (!watched)
      textBaselines_.emplace_back(source, source->currentText());
  }
}

void DirtyTracker::reset() {
  marked_ = false;
  if (auto form = form_.lock())
    formBaseline_ = form->rawValue();
  for (auto& [source, baseline] : textBaselines_)
    baseline = source->currentText();
}

bool DirtyTracker::isDirty() const {
  if (marked_)
    return true;
  if (auto form = form_.lock()) {
    if (form->rawValue() != formBaseline_)
      return true;
  }
  return std::any_of(textBaselines_.begin(), textBaselines_.end(),
                     [](const auto& entry) { return entry.first->currentText() != entry.second; });
}

}  // namespace tarvex
