// SPDX-License-Identifier: MIT
#include "presentation/comandas/comanda_ready_notifications.h"

#include <deque>
#include <map>
#include <optional>
#include <variant>
#include <vector>

#include <unicode/unistr.h>

#include "core/async/cancellation.h"
#include "core/async/completion.h"
#include "core/async/spawn.h"
#include "data/models/comanda_display_id.h"
#include "data/providers/auth_provider.h"
#include "data/tables/areas.h"
#include "data/tables/comandas.h"
#include "repositories/areas/areas_repository_provider.h"
#include "repositories/comandas/comandas_repository_provider.h"
#include "repositories/language/language_providers.h"

namespace tarvex {

// Watches the active kitchen orders and raises a desktop notification when one becomes listo. The
// stream's callbacks push lists, errors and the end into a queue; runReadyWatcher takes them out
// one at a time and passes each list to announceNewlyReady, which calls the service for orders not
// yet announced. The service's set of announced ids is the shared state that prevents repeats, and
// it must be pruned and, for the first list, seeded before anything is shown.
std::uint32_t comandaNotificationIdFor(std::string_view comandaId) {
  const icu::UnicodeString units = icu::UnicodeString::fromUTF8(icu::StringPiece(comandaId.data(),
                                                                                  static_cast<int32_t>(comandaId.size())));
  std::uint32_t hash = 0;
  // Unsigned arithmetic wraps modulo 2^32, so long ids are fine. For "ab": 97, then 97 × 31 + 98 =
  // 3105. A character outside the basic plane contributes its two surrogates separately.
  for (int32_t i = 0; i < units.length(); ++i) hash = hash * 31u + static_cast<std::uint32_t>(units.charAt(i));
  // Clearing the top bit keeps the id non-negative when it is read as a signed 32-bit number.
  return hash & 0x7FFFFFFFu;
}

std::string comandaReadyNotificationBody(const std::string& areaName, int itemCount, const AppLocalizations& l10n) {
  return l10n.comandaReadyAreaLine(areaName) + " · " + l10n.comandaReadyItems(itemCount) + " · " +
         std::string(l10n.comandaReadyGoPickUp());
}

ComandaNotificationService::ComandaNotificationService(std::shared_ptr<DesktopNotifications> notifications)
    : notifications_(std::move(notifications)) {}

Task<void> ComandaNotificationService::initialize() {
  // The bus connection is made by the first notification; nothing here can fail yet.
  initialized_ = true;
  co_return;
}

Task<void> ComandaNotificationService::notifyComandaReady(std::string areaName, std::string comandaId,
                                                          std::string displayId, int itemCount,
                                                          std::shared_ptr<const AppLocalizations> l10n) {
  auto start = initialize();
  co_await std::move(start);
  // Checked here as well as in announceNewlyReady, so a direct caller cannot repeat a notification
  // either.
  if (isAnnounced(comandaId)) co_return;
  DesktopNotification notification;
  notification.id = comandaNotificationIdFor(comandaId);
  notification.title = l10n->comandaReadyTitle(displayId);
  notification.body = comandaReadyNotificationBody(areaName, itemCount, *l10n);
  auto shown = notifications_->notify(std::move(notification));
  co_await std::move(shown);
  // Runs only after the awaited notify has finished; if that throws, the order stays unannounced
  // and remains eligible for another call.
  markAnnounced(comandaId);
}

void ComandaNotificationService::keepOnly(const std::set<std::string>& ready) {
  // Dropping ids that are no longer ready also means that an order which leaves listo and later
  // returns to it is announced again.
  std::erase_if(announced_, [&](const std::string& id) { return ready.count(id) == 0; });
}

const Provider<std::shared_ptr<ComandaNotificationService>> comandaNotificationServiceProvider(
    [](Ref& ref) { return std::make_shared<ComandaNotificationService>(ref.read(desktopNotificationsProvider)); },
    {.name = "comandaNotificationServiceProvider"});

namespace {

// What the list stream handed over, taken one at a time by the watcher.
using ReadyWatchEvent = std::variant<std::vector<Comanda>, std::exception_ptr, std::monostate>;

// Bridges the stream's callbacks to a coroutine. It has a single wakeUp slot, so only one next()
// may be waiting at a time; events pushed while nobody waits stay in the deque in order of
// arrival.
struct ReadyWatchQueue {
  std::deque<ReadyWatchEvent> events;
  std::optional<Completer<void>> wakeUp;
  void push(ReadyWatchEvent event) {
    events.push_back(std::move(event));
    // The slot is emptied before completing, so a consumer resumed from within complete() can put
    // a new completer there without it being overwritten, and a second push does not complete the
    // same one twice.
    if (wakeUp) std::exchange(wakeUp, std::nullopt)->complete();
  }
  Task<ReadyWatchEvent> next() {
    while (events.empty()) {
      wakeUp.emplace();
      Task<void> woken = wakeUp->task();
      co_await std::move(woken);
    }
    ReadyWatchEvent event = std::move(events.front());
    events.pop_front();
    co_return event;
  }
};

struct ReadyWatchContext {
  std::shared_ptr<ComandaNotificationService> service;
  std::shared_ptr<ComandasRepository> comandas;
  std::shared_ptr<AreasRepository> areas;
  ProviderContainer* container = nullptr;
  std::shared_ptr<const AppLocalizations> l10n;  // read when the watcher starts
};

// Takes its arguments by reference across suspension points, so the caller must keep them alive
// until the task ends; runReadyWatcher does so by awaiting it at once.
Task<void> announceNewlyReady(const ReadyWatchContext& context, const std::map<std::string, Area>& areas,
                              const std::vector<Comanda>& list, bool first) {
  std::set<std::string> ready;
  for (const Comanda& comanda : list)
    if (comanda.status == ComandaStatus::listo) ready.insert(comanda.id);
  // Pruning comes before the announcements so that the isAnnounced tests below see only orders
  // that are still ready in this list.
  context.service->keepOnly(ready);
  // Orders already ready in the first list are recorded silently. With A ready at the start and B
  // ready in the second list, only B is shown.
  if (first) {
    for (const std::string& id : ready) context.service->markAnnounced(id);
    co_return;
  }
  for (const Comanda& comanda : list) {
    if (comanda.status != ComandaStatus::listo || context.service->isAnnounced(comanda.id)) continue;
    const std::string displayId = formatComandaDisplayId(comanda.id, comanda.turnNumber);
    auto read = context.comandas->getComandaItems(comanda.id);
    const std::vector<ComandaItem> items = co_await std::move(read);
    auto area = areas.find(comanda.areaId);
    // An order whose area is not in the map read at the start is still announced, under the
    // localized deleted-area text.
    const std::string areaName = area != areas.end() ? area->second.name : std::string(context.l10n->deletedArea());
    auto shown = context.service->notifyComandaReady(areaName, comanda.id, displayId, static_cast<int>(items.size()),
                                                     context.l10n);
    co_await std::move(shown);
  }
}

// Takes the context by value, so the coroutine owns its copy and setting l10n below does not touch
// the one held by the provider's closure.
Task<void> runReadyWatcher(ReadyWatchContext context, StreamListener<int> out) {
  int handled = 0;
  try {
    auto start = context.service->initialize();
    co_await std::move(start);
    AppLanguage language = AppLanguage::system;
    try {
      auto chosen = firstResult(*context.container, appLanguageProvider);
      language = co_await std::move(chosen);
    } catch (const OperationCancelled&) {
      // Cancellation is passed on before the catch-all, which would otherwise take it for
      // unreadable settings and let the watcher carry on.
      throw;
    } catch (...) {
      // Settings that cannot be read leave the platform's language.
    }
    context.l10n = l10nForLanguage(language);
    auto readAreas = context.areas->getAll();
    const std::vector<Area> areas = co_await std::move(readAreas);
    if (areas.empty()) {
      out.onData(handled);
      out.onDone();
      co_return;
    }
    std::map<std::string, Area> byId;
    std::vector<std::string> ids;
    for (const Area& area : areas) {
      byId.emplace(area.id, area);
      ids.push_back(area.id);
    }
    // Shared because the three callbacks below each hold it, together with this coroutine.
    auto queue = std::make_shared<ReadyWatchQueue>();
    Subscription lists = context.comandas->watchActiveComandasByAreas(ids).listen(
        [queue](const std::vector<Comanda>& list) { queue->push(list); },
        [queue](std::exception_ptr error) { queue->push(error); }, [queue] { queue->push(std::monostate{}); });
    for (;;) {
      // The next event is taken only after the previous list's notifications are done, so lists
      // are neither handled in parallel nor out of order.
      auto taken = queue->next();
      ReadyWatchEvent event = co_await std::move(taken);
      if (std::holds_alternative<std::monostate>(event)) break;
      // Rethrowing sends a stream error through the same handler as a failed repository read or
      // notification.
      if (auto* error = std::get_if<std::exception_ptr>(&event)) std::rethrow_exception(*error);
      auto announce = announceNewlyReady(context, byId, std::get<std::vector<Comanda>>(event), handled == 0);
      co_await std::move(announce);
      // Counted after the announcements, so handled is still 0 while the first list is processed,
      // which is what marks it as first.
      out.onData(++handled);
    }
  } catch (const OperationCancelled&) {
    // A cancelled watcher leaves without onError or onDone, as its listener has asked it to stop.
    throw;
  } catch (...) {
    out.onError(std::current_exception());
  }
  // Reached after a normal end and after a reported error alike, so an error event is followed by
  // the end of the stream.
  out.onDone();
}

}  // namespace

// Only authProvider is watched; the services are read, so a change in them does not restart the
// watcher. Cancelling the subscription asks the scope to stop the running coroutine.
const StreamProvider<int> comandaReadyNotificationWatcherProvider(
    [](Ref& ref) -> Stream<int> {
      if (!ref.watch(authProvider)) return Stream<int>::value(0);
      ReadyWatchContext context;
      context.service = ref.read(comandaNotificationServiceProvider);
      context.comandas = ref.read(comandasRepositoryProvider);
      context.areas = ref.read(areasRepositoryProvider);
      context.container = &ref.container();
      return Stream<int>::fromSubscribe(
          [context](StreamListener<int> out) {
            auto scope = std::make_shared<AsyncScope>();
            scope->spawn(runReadyWatcher(context, out));
            return Subscription([scope] { scope->requestStop(); });
          },
          false);
    },
    {.name = "comandaReadyNotificationWatcherProvider"});

}  // namespace tarvex
