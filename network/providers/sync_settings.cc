// SPDX-License-Identifier: MIT
#include "network/providers/sync_settings.h"

#include <utility>

#include "core/async/completion.h"
#include "core/l10n/app_localizations.h"
#include "core/utils/uuid.h"
#include "data/providers/audit_service.h"
#include "data/providers/preferences_provider.h"

namespace tarvex {

// Loads this device's sync preferences once, then reads and writes them through one shared store.
// The constructor spawns load(), which keeps the opened store and publishes the settings;
// operations that need the store go through obtainStore() and so wait for that loading. Writers
// store their keys one at a time and call refresh() to republish the settings from the store.
// setClientMode, setServerMode and clearSettings then add an audit entry.
std::string_view nameOf(SyncMode mode) {
  switch (mode) {
    case SyncMode::server: return "server";
    case SyncMode::client: return "client";
    case SyncMode::none: break;
  }
  return "none";
}

namespace {

inline constexpr const char* kAuditEntityType = "sync_mode";

SyncSettings settingsIn(const PreferencesStore& store) {
  return SyncSettings{store.getString(SyncPreferenceKeys::localServerName),
                      store.getString(SyncPreferenceKeys::clientName), store.getString(SyncPreferenceKeys::deviceId)};
}

Task<std::shared_ptr<PreferencesStore>> openPreferences(ProviderContainer* container) {
  auto result = firstResult(*container, preferencesStoreProvider);
  co_return co_await std::move(result);
}

}  // namespace

SyncSettingsNotifier::SyncSettingsNotifier(OpenStore openStore, GetAuditService audit)
    : Notifier(AsyncValue<SyncSettings>::loading()),
      openStore_(std::move(openStore)),
      auditService_(std::move(audit)) {
  scope_.spawn(load());
}

Task<void> SyncSettingsNotifier::load() {
  std::optional<AsyncValue<SyncSettings>> outcome;
  try {
    auto opening = openStore_();
    std::shared_ptr<PreferencesStore> store = co_await std::move(opening);
    // Kept before the state changes: obtainStore() wakes on that change and returns store_, which
    // would otherwise still be null.
    store_ = store;
    outcome.emplace(AsyncValue<SyncSettings>::data(settingsIn(*store)));
  } catch (const OperationCancelled&) {
    // Cancellation is not a loading error: it passes on and the state stays as loading.
    throw;
  } catch (...) {
    outcome.emplace(AsyncValue<SyncSettings>::error(std::current_exception()));
  }
  setState(std::move(*outcome));
}

Task<SyncSettings> SyncSettingsNotifier::loaded() {
  auto self = shared_from_this();
  if (state().isLoading()) {
    Completer<void> done;
    Subscription watching = stream().listen([done](const AsyncValue<SyncSettings>& value) {
      // A loaded value and an error both end the wait; value() below then returns the one or
      // throws the other.
      if (!value.isLoading()) done.complete();
    });
    co_await done.task();
  }
  co_return state().value();
}

// Holds no reference to this object for the read of store_ after the wait, so callers keep their
// own `self` until it returns. When the loading failed, loaded() throws here and the null store_
// is never handed out.
Task<std::shared_ptr<PreferencesStore>> SyncSettingsNotifier::obtainStore() {
  auto loading = loaded();
  co_await std::move(loading);
  co_return store_;
}

void SyncSettingsNotifier::refresh() {
  // Before the store is open there is nothing to read, and load() publishes the state itself.
  if (store_) setState(AsyncValue<SyncSettings>::data(settingsIn(*store_)));
}

Task<void> SyncSettingsNotifier::audit(std::string details) {
  std::shared_ptr<AuditService> service;
  try {
    // An empty getter or a null service means that no entry is written.
    service = auditService_ ? auditService_() : nullptr;
  } catch (const std::exception&) {
    co_return;  // an audit entry never fails the operation it records
  }
  if (!service) co_return;
  auto logging = service->log(AuditAction::settingsChange, kAuditEntityType, std::move(details));
  co_await std::move(logging);
}

Task<void> SyncSettingsNotifier::storeText(const char* key, std::string value) {
  auto self = shared_from_this();
  auto obtaining = obtainStore();
  std::shared_ptr<PreferencesStore> store = co_await std::move(obtaining);
  auto write = store->setString(key, std::move(value));
  co_await std::move(write);
  refresh();
}

Task<void> SyncSettingsNotifier::setClientName(std::string name) {
  return storeText(SyncPreferenceKeys::clientName, std::move(name));
}

Task<void> SyncSettingsNotifier::setLocalServerName(std::string name) {
  return storeText(SyncPreferenceKeys::localServerName, std::move(name));
}

// The name goes first, then the number: server is stored as "server" and 1, client as "client" and
// 2. Callers hold `self`, which this coroutine does not do.
Task<void> SyncSettingsNotifier::writeMode(SyncMode mode) {
  auto obtaining = obtainStore();
  std::shared_ptr<PreferencesStore> store = co_await std::move(obtaining);
  auto writeName = store->setString(SyncPreferenceKeys::modeName, std::string(nameOf(mode)));
  co_await std::move(writeName);
  auto writePosition = store->setInt(SyncPreferenceKeys::mode, static_cast<std::int64_t>(mode));
  co_await std::move(writePosition);
  refresh();
}

Task<void> SyncSettingsNotifier::setClientMode(ChosenSyncServer server) {
  auto self = shared_from_this();
  auto obtaining = obtainStore();
  std::shared_ptr<PreferencesStore> store = co_await std::move(obtaining);
  // The mode is written after the three server keys, so a server write that fails leaves the
  // recorded mode as it was. The fields are not moved from, since the audit text needs the name
  // and address again.
  auto writeUrl = store->setString(SyncPreferenceKeys::serverUrl, server.url);
  co_await std::move(writeUrl);
  auto writeFingerprint = store->setString(SyncPreferenceKeys::serverFingerprint, server.certificateFingerprint);
  co_await std::move(writeFingerprint);
  auto writeName = store->setString(SyncPreferenceKeys::serverName, server.name);
  co_await std::move(writeName);
  auto mode = writeMode(SyncMode::client);
  co_await std::move(mode);
  auto entry = audit("Modo cliente: " + server.name + " (" + server.url + ")");
  co_await std::move(entry);
}

Task<void> SyncSettingsNotifier::setServerMode() {
  auto self = shared_from_this();
  auto mode = writeMode(SyncMode::server);
  co_await std::move(mode);
  auto entry = audit("Modo servidor");
  co_await std::move(entry);
}

Task<void> SyncSettingsNotifier::forgetMode() {
  auto self = shared_from_this();
  auto obtaining = obtainStore();
  std::shared_ptr<PreferencesStore> store = co_await std::move(obtaining);
  for (const char* key : {SyncPreferenceKeys::modeName, SyncPreferenceKeys::mode}) {
    auto removal = store->remove(key);
    co_await std::move(removal);
  }
  refresh();
}

Task<std::optional<ChosenSyncServer>> SyncSettingsNotifier::lastServer() {
  auto self = shared_from_this();
  auto obtaining = obtainStore();
  std::shared_ptr<PreferencesStore> store = co_await std::move(obtaining);
  const auto url = store->getString(SyncPreferenceKeys::serverUrl);
  const auto fingerprint = store->getString(SyncPreferenceKeys::serverFingerprint);
  // An empty address or fingerprint counts as missing, so a server is never returned without its
  // pin.
  if (!url || url->empty() || !fingerprint || fingerprint->empty()) co_return std::nullopt;
  // The address stands in for the name only when the name key is absent; a stored empty name is
  // returned as it is.
  co_return ChosenSyncServer{*url, store->getString(SyncPreferenceKeys::serverName).value_or(*url), *fingerprint};
}

Task<void> SyncSettingsNotifier::clearSettings() {
  auto self = shared_from_this();
  auto obtaining = obtainStore();
  std::shared_ptr<PreferencesStore> store = co_await std::move(obtaining);
  for (const char* key : {SyncPreferenceKeys::modeName, SyncPreferenceKeys::mode, SyncPreferenceKeys::serverUrl,
                          SyncPreferenceKeys::serverFingerprint, SyncPreferenceKeys::serverName}) {
    auto removal = store->remove(key);
    co_await std::move(removal);
  }
  refresh();
  auto entry = audit(std::string(currentL10n()->sConfiguracionDeSincronizacionLimpiada()));
  co_await std::move(entry);
}

Task<std::string> SyncSettingsNotifier::getOrCreateDeviceId() {
  auto self = shared_from_this();
  // The cached identifier is answered without looking at the store, so once the store is cleared
  // only a new notifier sees the change.
  if (deviceId_) co_return *deviceId_;
  auto obtaining = obtainStore();
  std::shared_ptr<PreferencesStore> store = co_await std::move(obtaining);
  // A stored empty text counts as no identifier and is replaced by a new one.
  if (auto stored = store->getString(SyncPreferenceKeys::deviceId); stored && !stored->empty()) {
    deviceId_ = *stored;
    co_return *deviceId_;
  }
  const std::string created = generateUuid();
  auto write = store->setString(SyncPreferenceKeys::deviceId, created);
  co_await std::move(write);
  deviceId_ = store->getString(SyncPreferenceKeys::deviceId).value_or(created);
  refresh();
  co_return *deviceId_;
}

const NotifierProvider<SyncSettingsNotifier> syncSettingsProvider(
    [](Ref& ref) {
      // The lambdas outlive this call, so they capture the container's address by value and not
      // `ref`; the container has to outlive the notifier. The audit service is looked up when an
      // entry is written, not when the notifier is made.
      ProviderContainer* container = &ref.container();
      return std::make_shared<SyncSettingsNotifier>(
          [container] { return openPreferences(container); },
          [container] { return container->read(auditServiceProvider); });
    },
    {.name = "syncSettingsProvider"});

}  // namespace tarvex
