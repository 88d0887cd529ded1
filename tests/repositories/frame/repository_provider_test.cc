// SPDX-License-Identifier: MIT
// The choice of implementation by operation mode, over a stand-in area: a
// new object at every change of mode (local and server alike use the local
// one), dependants rebuilt with it, and client mode failing while no client
// is connected.
#include "repositories/frame/repository_provider.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/errors/state_error.h"
#include "repositories/support/repository_fixture.h"
#include "support/failure_of.h"

namespace tarvex {
namespace {

struct NotesRepository {
  virtual ~NotesRepository() = default;
  virtual std::string kind() const = 0;
};

struct LocalNotesRepository final : NotesRepository {
  explicit LocalNotesRepository(std::shared_ptr<SyncInterceptor> interceptor) : interceptor(std::move(interceptor)) {}
  std::string kind() const override { return "local"; }
  std::shared_ptr<SyncInterceptor> interceptor;
};

struct RemoteNotesRepository final : NotesRepository {
  explicit RemoteNotesRepository(RemoteRepositoryParts parts) : parts(std::move(parts)) {}
  std::string kind() const override { return "remote"; }
  RemoteRepositoryParts parts;
};

const RepositoryProvider<NotesRepository> notesRepositoryProvider = modeRepositoryProvider<NotesRepository>(
    "notesRepositoryProvider",
    [](Ref& ref) -> std::shared_ptr<NotesRepository> {
      ref.watch(databaseProvider);
      return std::make_shared<LocalNotesRepository>(watchSyncInterceptor(ref));
    },
    [](Ref& ref) -> std::shared_ptr<NotesRepository> {
      return std::make_shared<RemoteNotesRepository>(watchRemoteParts(ref));
    });

// A dependant that watches the repository, as a list provider would.
const Provider<std::shared_ptr<NotesRepository>> notesUserProvider(
    [](Ref& ref) { return ref.watch(notesRepositoryProvider); }, {.name = "notesUserProvider"});

class RepositoryProviderTest : public ::testing::Test {
 protected:
  std::shared_ptr<SyncModeNotifier> mode() { return fixture.read(syncModeProvider.notifier()); }
  testing::RepositoryFixture fixture;
};

TEST_F(RepositoryProviderTest, SameObjectUntilTheModeChanges) {
  auto first = fixture.read(notesRepositoryProvider);
  EXPECT_EQ(fixture.read(notesRepositoryProvider), first);
  EXPECT_EQ(first->kind(), "local");
  mode()->setLocalMode();  // no change: nothing rebuilt
  EXPECT_EQ(fixture.read(notesRepositoryProvider), first);

  mode()->setServerMode();
  auto server = fixture.read(notesRepositoryProvider);
  EXPECT_NE(server, first);
  EXPECT_EQ(server->kind(), "local");
  EXPECT_EQ(fixture.read(notesUserProvider), server);

  mode()->setLocalMode();
  auto local = fixture.read(notesRepositoryProvider);
  EXPECT_NE(local, server);
  EXPECT_EQ(fixture.read(notesUserProvider), local);
}

TEST_F(RepositoryProviderTest, ClientModeWithoutAConnectionFailsWithTheReason) {
  mode()->setClientMode();
  EXPECT_THAT(testing::failureOf([&] { fixture.read(notesRepositoryProvider); }),
              ::testing::HasSubstr("RemoteQueryManager not available: not connected to server"));
  EXPECT_THROW(fixture.read(notesUserProvider), StateError);
  mode()->setLocalMode();
  EXPECT_EQ(fixture.read(notesUserProvider)->kind(), "local");
}

}  // namespace
}  // namespace tarvex
