// SPDX-License-Identifier: MIT
#include "repositories/working_turns/working_turn_repository_provider.h"

#include "data/daos/working_turns_dao.h"
#include "repositories/working_turns/local_working_turn_repository.h"
#include "repositories/working_turns/remote_working_turn_repository.h"

namespace tarvex {

// Ties both working-turn implementations to one provider; daoRepositoryProvider gets the two
// classes, the provider's name and the accessor for the WorkingTurnsDao that the local class is
// built on.
const RepositoryProvider<WorkingTurnRepository> workingTurnRepositoryProvider =
    daoRepositoryProvider<WorkingTurnRepository, LocalWorkingTurnRepository, RemoteWorkingTurnRepository>(
        "workingTurnRepositoryProvider", &AppDatabase::workingTurnsDao);

}  // namespace tarvex
