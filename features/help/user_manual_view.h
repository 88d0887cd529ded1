// SPDX-License-Identifier: MIT
#pragma once
// The user manual: a heading, the search field, and the section chooser
// beside (wide, a side list 250 wide) or above (narrow, a drop-down) the
// content area, which shows the selected section's topics or, while a search
// is typed, the matching topics grouped by section. Follows the language
// setting; the selected section and the search text stay when it changes.
//
// Widget names: "user-manual-view", "manual-search", "manual-navigation",
// "manual-section-<id>" (a row of the side list), "manual-section-chooser"
// (the drop-down), "manual-content" (the scrolling area), its list
// "manual-section-content" or "manual-search-results", "manual-heading-<id>",
// "manual-topic" (each card), "manual-no-results", "manual-load-error".
#include <gtkmm/box.h>

#include <memory>
#include <optional>

#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "features/common/layout/wide_layout_switch.h"
#include "presentation/help/user_manual.h"

namespace Gtk {
class ComboBoxText;
class Entry;
class ScrolledWindow;
}  // namespace Gtk

namespace tarvex {

class ProviderContainer;

class UserManualView : public Gtk::Box {
 public:
  UserManualView(ProviderContainer& container, bool showAppBar);
  ~UserManualView() override;

  /// Whether the side list is shown (the content area is 800 or wider).
  bool wideLayout() const { return wide_.wide(); }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void followLanguage(const AsyncValue<AppLanguage>& language);
  void select(ManualSectionId id);
  void renderChooser();
  void renderContent();
  const ManualSection* selectedSection() const;

  std::shared_ptr<const ManualSections> sections_;
  std::exception_ptr loadError_;
  ManualSectionId selected_ = ManualSectionId::gettingStarted;
  IdleOnce chooserRender_{*this, [this] { renderChooser(); }};
  WideLayoutSwitch wide_;
  std::string shownList_;
  Gtk::Entry* search_ = nullptr;
  Gtk::Box* body_ = nullptr;
  Gtk::Box* chooser_ = nullptr;
  Gtk::ScrolledWindow* scroller_ = nullptr;
  Gtk::Box* content_ = nullptr;
  Subscription language_;
};

/// The manual as a page of its own, with a bar and the way back.
std::unique_ptr<Gtk::Widget> makeUserManualPage(ProviderContainer& container);

/// The manual inside the settings section (the section is its frame).
std::unique_ptr<Gtk::Widget> makeUserManualSettingsPage(ProviderContainer& container);

}  // namespace tarvex
