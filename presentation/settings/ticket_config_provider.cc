// SPDX-License-Identifier: MIT
#include "presentation/settings/ticket_config_provider.h"

#include <algorithm>
#include <optional>

#include "core/async/spawn.h"
#include "core/providers/provider_container.h"
#include "core/settings/setting_keys.h"
#include "repositories/settings/app_setting_repository_provider.h"
#include "repositories/settings/app_settings_stream_provider.h"

namespace tarvex {
namespace {

// Keeps the ticket layout as one JSON text under a single settings key. Reading goes from the
// settings map through ticketConfigOf to a TicketConfig; each edit copies the current state with
// one part changed and hands it to save, which updates the state and starts the write. A missing
// key gives the default layout.
TicketConfig storedTicketConfig(Ref& ref) { return ticketConfigOf(watchCurrentSettings(ref)); }

Task<void> writeTicketConfig(ProviderContainer& container, std::string json) {
  std::shared_ptr<AppSettingRepository> settings = container.read(appSettingRepositoryProvider);
  auto write = settings->set(std::string(SettingKeys::ticketConfig), std::move(json));
  co_await std::move(write);
}

}  // namespace

TicketConfig ticketConfigOf(const SettingsMap& settings) {
  const auto stored = settings.find(std::string(SettingKeys::ticketConfig));
  if (stored == settings.end()) return TicketConfig();
  return TicketConfig::fromJson(stored->second);
}

const Provider<TicketConfig> currentTicketConfigProvider([](Ref& ref) { return storedTicketConfig(ref); },
                                                         {.autoDispose = true, .name = "currentTicketConfigProvider"});

const NotifierProvider<TicketConfigNotifier> ticketConfigProvider(
    [](Ref& ref) { return std::make_shared<TicketConfigNotifier>(storedTicketConfig(ref), ref.container()); },
    {.autoDispose = true, .name = "ticketConfigProvider"});

void TicketConfigNotifier::reorder(std::size_t oldIndex, std::size_t newIndex) {
  std::vector<TicketElement> order = state().order();
  // newIndex counts the gaps between elements before the move, so it may equal the size, which
  // means the end; oldIndex must name an element.
  if (oldIndex >= order.size() || newIndex > order.size()) return;
  const TicketElement moved = order[oldIndex];
  order.erase(order.begin() + static_cast<std::ptrdiff_t>(oldIndex));
  // Removing the element shifts the later ones down by one. In A B C D, moving 0 to 2 inserts at 1
  // and gives B A C D; moving 3 to 1 needs no correction and gives A D B C.
  const std::size_t at = oldIndex < newIndex ? newIndex - 1 : newIndex;
  order.insert(order.begin() + static_cast<std::ptrdiff_t>(at), moved);
  save(state().copyWith({.order = std::move(order)}));
}

void TicketConfigNotifier::setEnabled(TicketElement element, bool enabled) {
  // Taxes cannot be switched here in either direction, and the items can be enabled but never
  // disabled; such calls return without saving.
  if (element == TicketElement::taxes || (element == TicketElement::items && !enabled)) return;
  std::vector<TicketElement> disabled = state().disabled();
  // Removed first in both cases, so disabling an element twice still lists it once.
  std::erase(disabled, element);
  if (!enabled) disabled.push_back(element);
  save(state().copyWith({.disabled = std::move(disabled)}));
}

void TicketConfigNotifier::setTaxVisible(const std::string& taxId, bool visible) {
  std::vector<std::string> taxIds = state().visibleTaxIds();
  if (visible) {
    taxIds.push_back(taxId);  // a repeat is kept once
  } else {
    std::erase(taxIds, taxId);
  }
  save(state().copyWith({.visibleTaxIds = std::move(taxIds)}));
}

void TicketConfigNotifier::setPaperWidth(TicketPaperWidth width) { save(state().copyWith({.paperWidth = width})); }

void TicketConfigNotifier::setThankYouMessage(std::string text) {
  save(state().copyWith({.thankYouMessage = std::move(text)}));
}

// Writes the default layout as a stored value; the key is not removed.
void TicketConfigNotifier::reset() { save(TicketConfig()); }

void TicketConfigNotifier::save(TicketConfig config) {
  // Serialized before the config is moved into the state, which would leave nothing reliable to
  // write.
  std::string json = config.toJson();
  setState(std::move(config));
  // Saved even when nothing changed; nobody waits for the write.
  spawn(writeTicketConfig(container_, std::move(json)));
}

}  // namespace tarvex
