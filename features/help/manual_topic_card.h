// SPDX-License-Identifier: MIT
#pragma once
// One topic of the manual: its icon and title, the description, the numbered
// steps, the tips, the chips of its module and roles, and the limitations
// block tinted with the error colour. Widget names: "manual-topic",
// "manual-topic-title", "manual-step-<n>" (from 1), "manual-tip-<n>",
// "manual-chip-module", "manual-chip-role-<role>", "manual-limitations".
#include <gtkmm/box.h>

#include "presentation/help/user_manual.h"

namespace tarvex {

class ManualTopicCard : public Gtk::Box {
 public:
  explicit ManualTopicCard(const ManualTopic& topic);
};

/// The side list of the wide layout: one row per section ("manual-section-<id>"),
/// the selected one highlighted; a click reports the section's id.
class ManualSectionNavigation : public Gtk::Box {
 public:
  ManualSectionNavigation(const ManualSections& sections, ManualSectionId selected,
                          std::function<void(ManualSectionId)> onSelected);
};

}  // namespace tarvex
