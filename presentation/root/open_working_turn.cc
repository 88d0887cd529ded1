// SPDX-License-Identifier: MIT
#include "presentation/root/open_working_turn.h"

#include "data/providers/auth_provider.h"
#include "repositories/working_turns/working_turn_repository_provider.h"

namespace tarvex {

// Streams the open working turn for whoever is signed in. Watching authProvider rebuilds the
// stream when the sign-in changes; with nobody signed in it yields one empty value without
// reaching for the repository.
const StreamProvider<std::optional<WorkingTurn>> openWorkingTurnStreamProvider{
    [](Ref& ref) -> Stream<std::optional<WorkingTurn>> {
      if (!ref.watch(authProvider)) return Stream<std::optional<WorkingTurn>>::value(std::nullopt);
      return ref.watch(workingTurnRepositoryProvider)->watchOpenTurn();
    },
    {.name = "openWorkingTurnStreamProvider"}};

}  // namespace tarvex
