// SPDX-License-Identifier: MIT
#pragma once
// The general settings tab: the business data and its logo, the cash
// amounts, the appearance and the printers, each saved as soon as it is
// entered, and the place of the database actions.
#include <gtkmm/box.h>

#include <memory>
#include <optional>
#include <vector>

#include "core/async/spawn.h"
#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "data/daos/steps/settings.h"
#include "presentation/settings/general_settings_actions.h"

namespace Gtk {
class Button;
class Image;
class Label;
class Spinner;
}  // namespace Gtk

namespace tarvex {

class AsyncContent;
class ProviderContainer;
class SettingsDropdownRow;
class SettingsTextRow;
class UpdatesSection;

/// Widget names: "general-settings-loading" / "general-settings-error" /
/// "general-settings-content"; the cards "general-settings-card-<n>" (0
/// business, 1 appearance, 2 printers, 3 database, 4 updates); the fields
/// "general-settings-<key>"; the logo row's "general-settings-logo-preview",
/// "-logo-pick", "-logo-remove", "-logo-busy"; the database rows inside
/// "general-settings-database".
class GeneralSettingsPage : public Gtk::Box {
 public:
  explicit GeneralSettingsPage(ProviderContainer& container);
  ~GeneralSettingsPage() override;

  /// How many columns the cards stand in now.
  int columnCount() const { return static_cast<int>(columns_.size()); }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void follow(const AsyncValue<SettingsMap>& value);
  void showState();
  void buildContent();
  void placeCards();
  void update();
  void updateLogo();
  void refreshLogoSoon();
  Gtk::Widget* businessCard();
  Gtk::Widget* appearanceCard();
  Gtk::Widget* printersCard();
  Gtk::Widget* databaseCard();
  Gtk::Widget* updatesCard();
  Gtk::Widget* logoRow();
  void saveText(const char* key, const std::string& text);
  void saveBusinessName(const std::string& text);
  Task<void> reportedNameSave(std::string text);
  Task<void> pickLogo();
  Task<void> removeLogo();

  ProviderContainer& container_;
  GeneralSettingsActions actions_;
  AsyncScope scope_;
  Subscription settingsWatch_;
  enum class Kind { loading, error, data } kind_ = Kind::loading;
  std::exception_ptr error_;
  SettingsMap settings_;
  AsyncContent* states_ = nullptr;
  Gtk::Box* body_ = nullptr;
  Gtk::Box* content_ = nullptr;
  Gtk::Box* columnsBox_ = nullptr;
  std::vector<Gtk::Widget*> cards_;
  std::vector<std::vector<int>> columns_;
  std::optional<int> width_;
  std::vector<std::pair<const char*, SettingsTextRow*>> texts_;
  SettingsDropdownRow* theme_ = nullptr;
  SettingsDropdownRow* language_ = nullptr;
  UpdatesSection* updates_ = nullptr;
  Gtk::Box* logoPreview_ = nullptr;
  Gtk::Label* logoNote_ = nullptr;
  Gtk::Box* logoActions_ = nullptr;
  bool logoBusy_ = false;
  std::optional<std::string> logoShown_;
};

}  // namespace tarvex
