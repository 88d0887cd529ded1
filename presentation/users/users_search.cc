// SPDX-License-Identifier: MIT
#include "presentation/users/users_search.h"

#include <memory>
#include <utility>

#include "core/streams/combinators.h"
#include "core/streams/stream_task.h"
#include "core/utils/text_normalizer.h"
#include "repositories/users/users_repository_provider.h"

namespace tarvex {
namespace {

using UsersWithModulesList = std::vector<UserWithModules>;

// Completes each entry with its area ids, then filters. The parameters are taken by value so that
// the coroutine's frame owns them across the awaits. Areas are read one user after another, which
// keeps the repository's order but costs one read per user, including users the query then drops.
Task<std::vector<UserViewModel>> usersWithAreaIds(std::shared_ptr<UsersRepository> users,
                                                  std::shared_ptr<const UsersWithModulesList> entries,
                                                  std::string query) {
  std::vector<UserViewModel> models;
  models.reserve(entries->size());
  for (const UserWithModules& entry : *entries) {
    auto areas = users->getAreasForUser(entry.user.id);
    std::vector<std::string> areaIds;
    for (const Area& area : co_await std::move(areas)) areaIds.push_back(area.id);
    models.push_back(UserViewModel::fromUser(entry.user, entry.modules, std::move(areaIds)));
  }
  co_return usersMatching(models, query);
}

// Both the query and the repository are watched, so a change of either builds a new stream. The
// query is lower-cased once here and captured, and each list the repository sends is filtered with
// that same text.
Stream<std::vector<UserViewModel>> buildUsersSearch(Ref& ref) {
  const std::string query = TextNormalizer::lowerCase(ref.watch(usersSearchQueryProvider));
  std::shared_ptr<UsersRepository> users = ref.watch(usersRepositoryProvider);
  // Each list's area ids are read before it is published; a newer list
  // replaces a list still being completed.
  return switchMap(users->watchUsersWithModules(), [users, query](const UsersWithModulesList& list) {
    // The list is only lent to this callback while the task reads on later, so the task shares
    // ownership of a copy.
    auto entries = std::make_shared<const UsersWithModulesList>(list);
    return streamFromTask<std::vector<UserViewModel>>(
        [users, entries, query] { return usersWithAreaIds(users, entries, query); });
  });
}

}  // namespace

const NotifierProvider<UsersSearchQuery> usersSearchQueryProvider(
    [](Ref&) { return std::make_shared<UsersSearchQuery>(); },
    {.autoDispose = true, .name = "usersSearchQueryProvider"});

std::vector<UserViewModel> usersMatching(const std::vector<UserViewModel>& users, const std::string& query) {
  return namesMatching(users, query);
}

const StreamProvider<std::vector<UserViewModel>> usersSearchProvider(buildUsersSearch,
                                                                     {.autoDispose = true, .name = "usersSearchProvider"});

}  // namespace tarvex
