// SPDX-License-Identifier: MIT
#pragma once
// The device's sync preferences: the names it shows as server and as client
// and its stable identifier, read at start, plus a record of the mode and
// server last chosen. Every launch starts in local mode and asks again; the
// client set-up reads the last server back so that a client signed out for a
// change of cashier returns to it without a new pairing.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/async/spawn.h"
#include "core/async/task.h"
#include "core/preferences/preferences_store.h"
#include "core/providers/async_value.h"
#include "core/providers/notifier.h"
#include "core/providers/provider.h"

namespace tarvex {

class AuditService;

/// The mode as the preferences record it. `none` stands for local and is
/// never written: local is the absence of the mode keys.
enum class SyncMode { none = 0, server = 1, client = 2 };

std::string_view nameOf(SyncMode mode);

/// The preference keys of this device's sync set-up.
struct SyncPreferenceKeys {
  static constexpr const char* modeName = "sync_mode_name";
  static constexpr const char* mode = "sync_mode";
  static constexpr const char* serverUrl = "sync_server_url";
  /// The chosen server's pinned certificate fingerprint, kept with its address.
  static constexpr const char* serverFingerprint = "sync_server_fingerprint";
  static constexpr const char* serverName = "sync_server_name";
  static constexpr const char* localServerName = "sync_local_server_name";
  static constexpr const char* clientName = "sync_client_name";
  static constexpr const char* deviceId = "sync_device_id";
};

/// A snapshot of the preferences read at start. A field is absent exactly
/// when its key is; a stored empty text is present.
struct SyncSettings {
  std::optional<std::string> localServerName;
  std::optional<std::string> clientName;
  std::optional<std::string> deviceId;

  bool operator==(const SyncSettings&) const = default;
};

/// The server recorded by setClientMode.
struct ChosenSyncServer {
  std::string url;   ///< the WebSocket address, "ws://host:port/ws"
  std::string name;  ///< its display name
  std::string certificateFingerprint;  ///< pinned at the first connection ("3F:A0:…")

  bool operator==(const ChosenSyncServer&) const = default;
};

/// Holds the settings, loading at first, then loaded (or the error that kept
/// the store from opening). Each write replaces the value once stored.
///
/// Every operation obtains the store itself (waiting for the loading when it
/// runs), so a call made before the loading has ended is not lost; when the
/// store cannot be opened, each fails with that error. A failed write is
/// raised: the keys written before it stay, and neither the refresh nor the
/// audit entry of that call happens.
class SyncSettingsNotifier : public Notifier<AsyncValue<SyncSettings>>,
                             public std::enable_shared_from_this<SyncSettingsNotifier> {
 public:
  using OpenStore = std::function<Task<std::shared_ptr<PreferencesStore>>()>;
  using GetAuditService = std::function<std::shared_ptr<AuditService>()>;

  /// Starts loading at once.
  SyncSettingsNotifier(OpenStore openStore, GetAuditService audit);

  /// The loaded settings, waiting while loading; rethrows the loading's error.
  Task<SyncSettings> loaded();

  Task<void> setClientName(std::string name);
  /// Stored unchanged (the dashboard trims it first).
  Task<void> setLocalServerName(std::string name);
  /// Records client mode and the chosen server.
  Task<void> setClientMode(ChosenSyncServer server);
  /// Records server mode.
  Task<void> setServerMode();
  /// Forgets the recorded mode and server; names and identifier stay.
  Task<void> clearSettings();
  /// Forgets the recorded mode only: the last server and its pinned
  /// fingerprint stay for the next client set-up.
  Task<void> forgetMode();
  /// The server recorded by the last setClientMode, while it is kept; none
  /// without an address or a fingerprint.
  Task<std::optional<ChosenSyncServer>> lastServer();
  /// The device identifier, created (a new UUID) and stored on first use.
  Task<std::string> getOrCreateDeviceId();

 private:
  Task<void> load();
  Task<std::shared_ptr<PreferencesStore>> obtainStore();
  /// One text setting written, then the state read again.
  Task<void> storeText(const char* key, std::string value);
  Task<void> writeMode(SyncMode mode);
  Task<void> audit(std::string details);
  void refresh();

  OpenStore openStore_;
  GetAuditService auditService_;
  std::shared_ptr<PreferencesStore> store_;
  std::optional<std::string> deviceId_;
  AsyncScope scope_;  // last: the loading stops before the rest goes
};

/// The settings holder of the process, over preferencesStoreProvider and
/// auditServiceProvider. The factory reset clears the store and invalidates it.
extern const NotifierProvider<SyncSettingsNotifier> syncSettingsProvider;

}  // namespace tarvex
