// SPDX-License-Identifier: MIT
#pragma once
// The ticket layout's settings (route TicketSettingsRoute): the elements in
// their order with their switches, the taxes listed, the roll width, the
// thank-you text and a reset, beside a live preview. Every change is saved
// at once through TicketConfigNotifier.
#include <gtkmm/box.h>

#include <memory>
#include <optional>
#include <vector>

#include "core/printing/ticket_config.h"
#include "core/streams/subscription.h"
#include "data/daos/steps/settings.h"
#include "data/tables/taxes.h"

namespace Gtk {
class ComboBoxText;
class Entry;
class Label;
class ScrolledWindow;
class Stack;
}  // namespace Gtk

namespace tarvex {

class AsyncContent;
class ProviderContainer;
class TicketPreview;
template <class T>
class AsyncValue;

/// Widget names: "ticket_settings-loading", "ticket_settings-error",
/// "ticket_settings_content"; "ticket_elements" holding a tile
/// "ticket_element_<element>" per element with "ticket_element_up_<element>",
/// "ticket_element_down_<element>", the drag handle "ticket_element_handle_<element>"
/// and "ticket_element_switch_<element>" (no
/// switch for taxes, whose rows have "ticket_tax_switch_<tax id>");
/// "ticket_preview", "ticket_paper_width" (ids "w58", "w80"),
/// "ticket_thank_you" with its note "ticket_thank_you_note", "ticket_reset";
/// the narrow layout's heading "ticket_elements_heading".
class TicketSettingsPage : public Gtk::Box {
 public:
  explicit TicketSettingsPage(ProviderContainer& container);
  ~TicketSettingsPage() override;

  bool isWide() const { return wide_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void render();
  void build();
  void arrange();
  void refresh();
  Gtk::Widget* makeTile(TicketElement element, std::size_t index, std::size_t count);
  void addTaxRows(Gtk::Box& tile);
  void askReset();
  void attachDrag(Gtk::Widget& handle, Gtk::Widget& tile, std::size_t index);
  std::size_t dropSlot(double y) const;

  ProviderContainer& container_;
  std::optional<TicketConfig> config_;
  std::optional<SettingsMap> settings_;
  std::optional<std::vector<Tax>> taxes_;
  std::exception_ptr settingsError_, taxesError_;
  bool settingsLoaded_ = false, taxesLoaded_ = false;

  AsyncContent* states_ = nullptr;
  Gtk::Box* content_ = nullptr;
  Gtk::Box* elements_ = nullptr;
  // Kept by the page, not by their containers: the layouts move them.
  std::unique_ptr<Gtk::Box> previewBlock_, elementsBlock_, fieldsBlock_;
  Gtk::Label* elementsHeading_ = nullptr;
  TicketPreview* preview_ = nullptr;
  Gtk::ComboBoxText* paperWidth_ = nullptr;
  Gtk::Entry* thankYou_ = nullptr;
  sigc::connection thankYouFocusOut_;
  Gtk::Label* thankYouNote_ = nullptr;
  bool wide_ = false;
  bool built_ = false;
  bool refreshing_ = false;
  /// The tile being dragged by its handle, and whether it has moved.
  std::optional<std::size_t> dragFrom_;
  bool dragMoved_ = false;
  /// A change that arrived during a drag; shown once the tile is dropped.
  bool renderAfterDrag_ = false;
  /// What the content shows, so an unchanged state does not rebuild it.
  struct Shown {
    TicketConfig config;
    SettingsMap settings;
    std::vector<Tax> taxes;
  };
  std::optional<Shown> shown_;
  Subscription configChanges_, settingsChanges_, taxesChanges_;
};

}  // namespace tarvex
