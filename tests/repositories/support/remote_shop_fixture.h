// SPDX-License-Identifier: MIT
#pragma once
// A client terminal in client mode against the real sync server over the
// small shop of ShopServerFixture ("ana"/"secret", the coffee, the toast, the
// cart "Mesa 1", ...): connected, signed in and loaded, with a container of
// its own whose repository providers give the remote implementations.
// Server-side rows are read with text(), the terminal's replica with
// terminal->text().
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/streams/stream.h"
#include "core/streams/subscription.h"
#include "network/providers/sync_client_terminal.h"
#include "network/server/support/shop_server_fixture.h"
#include "network/sync/sync_operation_mode.h"
#include "repositories/frame/repository_provider.h"

namespace tarvex::testing {

class RemoteShopFixture : public ShopServerFixture {
 protected:
  void SetUp() override {
    startShop();
    terminal = std::make_unique<SyncClientTerminal>(folder.path() / "client");
    terminal->signInAndLoad(chosen(), "ana", "secret");
    terminal->container->read(syncModeProvider.notifier())->setClientMode();
  }

  void TearDown() override {
    subscriptions.clear();
    terminal.reset();
    ShopServerFixture::TearDown();
  }

  ChosenSyncServer chosen() const {
    return {"ws://127.0.0.1:" + std::to_string(server->port()) + "/ws", "Caja", server->certificateFingerprint()};
  }

  /// The terminal's repository of an area.
  template <class Interface>
  std::shared_ptr<Interface> repository(const RepositoryProvider<Interface>& provider) {
    return terminal->container->read(provider);
  }

  /// Every value the stream gives from now on, kept until the test ends.
  template <class T>
  std::shared_ptr<std::vector<T>> record(Stream<T> stream) {
    auto values = std::make_shared<std::vector<T>>();
    subscriptions.push_back(stream.listen([values](const T& value) { values->push_back(value); }));
    return values;
  }

  /// Runs the loop until the recorded stream has given `count` values.
  template <class T>
  const T& awaitValue(const std::shared_ptr<std::vector<T>>& values, std::size_t count = 1) {
    runUntil([&] { return values->size() >= count; }, std::chrono::seconds(5), "a live query's result");
    return values->at(count - 1);
  }

  /// Runs the loop until the terminal's replica answers `sql` with `expected`
  /// and nothing is being applied: a change event has been applied (and what
  /// it drops, such as image counts, is dropped) before a re-run's rows.
  void awaitReplica(const std::string& sql, const std::string& expected) {
    runUntil([&] { return terminal->text(sql) == expected && terminal->settled(); }, std::chrono::seconds(5),
             "the replica to apply the change");
  }

  /// Lets the server's 150 ms debounce pass so the live queries are evaluated again.
  void rerunLiveQueries() { clock->advance(std::chrono::milliseconds(150)); }

  std::unique_ptr<SyncClientTerminal> terminal;
  std::vector<Subscription> subscriptions;
};

}  // namespace tarvex::testing
