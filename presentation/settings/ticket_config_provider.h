// SPDX-License-Identifier: MIT
#pragma once
// The ticket layout of the setting "ticketConfig": read by the printing, and
// edited by the ticket settings screen.
#include <cstddef>
#include <string>

#include "core/printing/ticket_config.h"
#include "core/providers/notifier.h"
#include "core/providers/provider.h"
#include "data/daos/steps/settings.h"

namespace tarvex {

class ProviderContainer;

/// TicketConfig::fromJson of the map's "ticketConfig"; the default layout
/// without one.
TicketConfig ticketConfigOf(const SettingsMap& settings);

/// TicketConfig::fromJson of the setting in appSettingsStreamProvider's map;
/// the default layout while the settings load or cannot be read.
extern const Provider<TicketConfig> currentTicketConfigProvider;

/// The layout being edited. Every operation publishes the new layout at once
/// and starts its write without waiting (a failed write goes to the
/// uncaught-error handler); the state is derived again from each new
/// settings map, the written one and other terminals' included.
class TicketConfigNotifier : public Notifier<TicketConfig> {
 public:
  TicketConfigNotifier(TicketConfig stored, ProviderContainer& container)
      : Notifier(std::move(stored)), container_(container) {}

  /// Drag-to-reorder indices: `newIndex` counts the places before the moved
  /// element is taken out. Out-of-range indices change nothing.
  void reorder(std::size_t oldIndex, std::size_t newIndex);
  /// Nothing for `taxes` (its visible taxes switch it) nor for turning the
  /// items off.
  void setEnabled(TicketElement element, bool enabled);
  void setTaxVisible(const std::string& taxId, bool visible);
  void setPaperWidth(TicketPaperWidth width);
  /// Kept exactly as given.
  void setThankYouMessage(std::string text);
  void reset();

 private:
  void save(TicketConfig config);

  ProviderContainer& container_;
};

extern const NotifierProvider<TicketConfigNotifier> ticketConfigProvider;

}  // namespace tarvex
