// SPDX-License-Identifier: MIT
#include "presentation/auth/auth.h"

#include <sstream>
#include <utility>

#include "core/async/cancellation.h"
#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "core/utils/stack_trace.h"
#include "core/providers/provider_container.h"
#include "core/streams/stream.h"
#include "core/utils/app_logger.h"
#include "data/enums/audit_action.h"
#include "data/enums/enum_support.h"
#include "data/providers/audit_service.h"
#include "data/providers/auth_provider.h"
#include "network/client/sync_client_connection.h"
#include "network/providers/sync_client_session.h"
#include "network/providers/sync_settings.h"
#include "network/sync/sync_operation_mode.h"
#include "repositories/frame/flush_repository_layer.h"
#include "repositories/users/users_repository_provider.h"

namespace tarvex {

namespace {

// Text for the log: id, name and role only, without modules or areas.
std::string describe(const std::optional<UserViewModel>& user) {
  if (!user) return "null";
  return "UserViewModel(id: " + user->id + ", name: " + user->name + ", role: " + std::string(enumName(user->role)) +
         ")";
}

// Gives "[a, b]" for two items and "[]" for none.
std::string joined(const std::vector<std::string>& items) {
  std::string text = "[";
  for (std::size_t i = 0; i < items.size(); ++i) text += (i ? ", " : "") + items[i];
  return text + "]";
}

// The server's refusal of a sign-in as the user is shown it: wrong
// credentials as on this device's own sign-in, any other refusal in the
// server's words.
AppException signInRefusal(const SignInRefused& refused) {
  if (std::string_view(refused.what()) == "Invalid credentials") return AppException::invalidCredentials();
  return AppException::custom(refused.what());
}

}  // namespace

// An absent or unknown role falls back to cashier, so an unreadable answer does not yield an
// administrator.
UserRole parseUserRole(const std::optional<std::string>& text) {
  if (!text) return UserRole::cashier;
  return enumByName<UserRole>(*text).value_or(UserRole::cashier);
}

UserViewModel userFromSignInAnswer(const Json& user) {
  UserViewModel model;
  // A non-text id fails the attempt.
  model.id = user.at("id").get<std::string>();
  // The contains test must come first, since [] on a constant object may not be given a missing
  // key.
  model.name = user.contains("name") && user["name"].is_string() ? user["name"].get<std::string>() : "";
  model.role = parseUserRole(user.contains("role") && user["role"].is_string()
                                 ? std::optional<std::string>(user["role"].get<std::string>())
                                 : std::nullopt);
  if (auto it = user.find("modules"); it != user.end() && it->is_array()) {
    for (const Json& entry : *it) {
      if (!entry.is_string()) continue;
      // A name this build does not know is skipped, and the rest of the list still counts.
      if (auto module = enumByName<TarvexModules>(entry.get<std::string>())) model.modules.push_back(*module);
    }
  }
  if (auto it = user.find("areaIds"); it != user.end() && it->is_array()) {
    // Unlike modules, an area id that is not text is kept, as its JSON form: the number 7 becomes
    // "7".
    for (const Json& entry : *it) model.areaIds.push_back(entry.is_string() ? entry.get<std::string>() : entry.dump());
  }
  return model;
}

struct Auth::Impl {
  explicit Impl(ProviderContainer& c) : container(c) {}
  ProviderContainer& container;
  StreamController<bool> changes = StreamController<bool>::broadcast();
  // Holds the settings task that logout leaves running. Declared last, so it is destroyed first,
  // while the members above still exist.
  AsyncScope scope;
};

Auth::Auth(ProviderContainer& container) : Notifier(AuthState{}), impl_(std::make_unique<Impl>(container)) {}
// Ends the stream for its listeners before the controller is destroyed with impl_.
Auth::~Auth() { impl_->changes.close(); }

// The order matters: the user is published, then the state is set, then the event goes out. A
// listener woken by the event therefore finds both authProvider and this state already up to date.
void Auth::setAuthState(AuthState next) {
  // Both flags are read now because `next` is moved away before they are last used.
  const bool isData = next.kind == AuthState::Kind::data;
  const bool held = next.user.has_value();
  AppLogger::debug(std::string("Auth.state setter: hasValue=") + (held ? "true" : "false") +
                   ", isLoading=" + (next.kind == AuthState::Kind::loading ? "true" : "false") +
                   ", hasError=" + (next.kind == AuthState::Kind::error ? "true" : "false") +
                   ", value=" + describe(next.user));
  publishUser(next.user);
  setState(std::move(next));
  // Loading and error states send no event, so a failed attempt looks neither like a sign-in nor
  // like a sign-out to listeners.
  if (!isData) return;
  AppLogger::debug(std::string("Auth.state setter: emitting stream event ") + (held ? "true" : "false"));
  impl_->changes.add(held);
}

void Auth::publishUser(const std::optional<UserViewModel>& user) {
  auto held = impl_->container.read(authProvider.notifier());
  // Writes only on a difference. The loading and error states carry the same user along, and so
  // cause no write here.
  if (held->state() != user) held->setSignedInUser(user);
}

Task<void> Auth::login(std::string user, std::string password) {
  AuthState loading;
  loading.kind = AuthState::Kind::loading;
  // Keeping the held user stops publishUser from clearing authProvider while the attempt runs.
  loading.user = state().user;
  setAuthState(std::move(loading));
  try {
    // A client device signs in at the server; the local and server modes use this device's own
    // users.
    if (impl_->container.read(syncModeProvider) == SyncOperationMode::client) {
      auto remote = loginRemote(std::move(user), std::move(password));
      co_await std::move(remote);
    } else {
      auto local = loginLocal(std::move(user), std::move(password));
      co_await std::move(local);
    }
  } catch (const OperationCancelled&) {
    throw;
  } catch (const SignInRefused& refused) {
    fail(signInRefusal(refused));
  } catch (...) {
    // Whatever else is thrown, from the repository, the network or the audit write, ends as an
    // error state.
    fail(AppException::unknown(std::current_exception()));
  }
}

// Keeps the user held before the attempt, and as an error state it sends no event.
void Auth::fail(AppException error) {
  AuthState failed;
  failed.kind = AuthState::Kind::error;
  failed.user = state().user;
  failed.error = std::move(error);
  failed.stackTrace = captureStackTrace(1);
  setAuthState(std::move(failed));
}

Task<void> Auth::loginLocal(std::string name, std::string password) {
  std::shared_ptr<UsersRepository> users = impl_->container.read(usersRepositoryProvider);
  auto finding = users->login(std::move(name), std::move(password));
  std::optional<User> row = co_await std::move(finding);
  // No row means the name and password were not accepted. The attempt ends before modules and
  // areas are read, and no audit entry is written.
  if (!row) {
    fail(AppException::invalidCredentials());
    co_return;
  }
  auto readingModules = users->getModulesForUser(row->id);
  std::vector<Permission> permissions = co_await std::move(readingModules);
  auto readingAreas = users->getAreasForUser(row->id);
  std::vector<Area> areas = co_await std::move(readingAreas);

  std::vector<TarvexModules> modules;
  // The names are collected only for the log line; the user itself gets the enum values.
  std::vector<std::string> moduleNames;
  for (const Permission& permission : permissions) {
    modules.push_back(permission.module);
    moduleNames.emplace_back(enumName(permission.module));
  }
  std::vector<std::string> areaIds;
  for (const Area& area : areas) areaIds.push_back(area.id);
  AppLogger::debug("Login success: user=" + row->name + ", modules=" + joined(moduleNames) +
                   ", areas=" + joined(areaIds));

  AuthState signedIn;
  signedIn.user = UserViewModel::fromUser(*row, std::move(modules), std::move(areaIds));
  // Has to come before logAuthEvent, which takes the user from the state. A copy is passed because
  // signedIn is still read by the log line below.
  setAuthState(signedIn);
  AppLogger::debug("Auth state set to AsyncData, hasValue=true, value=" + describe(signedIn.user));
  auto audit = logAuthEvent(AuditAction::login);
  co_await std::move(audit);
}

Task<void> Auth::loginRemote(std::string name, std::string password) {
  std::shared_ptr<SyncClientNotifier> client = impl_->container.read(syncClientProvider.notifier());
  // Without a connection no request is made; the attempt fails at once with its own message.
  if (client->state().state != SyncClientState::connected) {
    fail(AppException::custom(std::string(currentL10n()->sNoHayConexionAlServidor())));
    co_return;
  }
  // A SignInRefused thrown while this is awaited leaves the method and is turned into the shown
  // error by login().
  auto signingIn = client->remoteLogin(std::move(name), std::move(password));
  Json answer = co_await std::move(signingIn);
  // Awaited before the user is published, so a failed load ends in the error state and no sign-in
  // event is sent ahead of the data.
  auto loading = client->syncInitialData();
  co_await std::move(loading);
  auto user = answer.find("user");
  // An answer without a user object is reported like wrong credentials.
  if (user == answer.end() || !user->is_object()) {
    fail(AppException::invalidCredentials());
    co_return;
  }
  AuthState signedIn;
  signedIn.user = userFromSignInAnswer(*user);
  setAuthState(std::move(signedIn));
  auto audit = logAuthEvent(AuditAction::login);
  co_await std::move(audit);
}

Task<void> Auth::logAuthEvent(AuditAction action) {
  const AuthState& now = state();
  // Writes nothing unless someone is signed in, so the caller must log while the user is still
  // held: after the state is set on login, before it is cleared on logout.
  if (now.kind != AuthState::Kind::data || !now.user) co_return;
  std::shared_ptr<AuditService> audit = impl_->container.read(auditServiceProvider);
  auto writing = audit->log(action, "auth", std::nullopt, now.user->id);
  co_await std::move(writing);
}

Task<void> Auth::logout() {
  // Read once at the start, because setLocalMode below changes the mode and the later tests need
  // the one in force at sign-out.
  const SyncOperationMode mode = impl_->container.read(syncModeProvider);
  auto audit = logAuthEvent(AuditAction::logout);
  co_await std::move(audit);
  // A server keeps its mode, its repositories and its settings when its user signs out. The other
  // modes go back to local, a client after disconnecting first.
  if (mode != SyncOperationMode::server) {
    if (mode == SyncOperationMode::client) {
      auto disconnecting = impl_->container.read(syncClientProvider.notifier())->disconnect();
      co_await std::move(disconnecting);
    }
    impl_->container.read(syncModeProvider.notifier())->setLocalMode();
    flushRepositoryLayer(impl_->container);
  }
  // The default state is settled and holds no user, so this clears authProvider and sends false.
  setAuthState(AuthState{});
  if (mode != SyncOperationMode::server) {
    // Left running; nobody is held any more, so it records no entry of its own.
    // A client keeps its last server, so the next cashier signs in without a
    // new pairing.
    std::shared_ptr<SyncSettingsNotifier> settings = impl_->container.read(syncSettingsProvider.notifier());
    // Client mode calls forgetMode and local mode calls clearSettings; the task belongs to the
    // scope, so logout ends without waiting for it.
    impl_->scope.spawn(mode == SyncOperationMode::client ? settings->forgetMode() : settings->clearSettings());
  }
}

// Goes around setAuthState on purpose: both holders get the new record, but no event is sent,
// since nobody signed in or out.
void Auth::updateUser(UserViewModel user) {
  AuthState next;
  next.user = std::move(user);
  publishUser(next.user);
  setState(std::move(next));
}

Stream<bool> Auth::authStateChanges() const { return impl_->changes.stream(); }

}  // namespace tarvex

namespace tarvex {

// This provider holds the Auth notifier. The authProvider that publishUser writes to is a separate
// one, despite the name given here.
const NotifierProvider<Auth> signInProvider{[](Ref& ref) { return std::make_shared<Auth>(ref.container()); },
                                            {.name = "authProvider"}};

}  // namespace tarvex
