// SPDX-License-Identifier: MIT
#include "repositories/ingredients/ingredient_repository_provider.h"

#include "repositories/ingredients/local_ingredient_repository.h"
#include "repositories/ingredients/remote_ingredient_repository.h"

namespace tarvex {

const RepositoryProvider<IngredientRepository> ingredientRepositoryProvider =
    modeRepositoryProvider<IngredientRepository>(
        "ingredientRepositoryProvider",
        [](Ref& ref) {
          return std::make_shared<LocalIngredientRepository>(watchDao(ref, &AppDatabase::ingredientsDao),
                                                             watchSyncInterceptor(ref));
        },
        [](Ref& ref) { return std::make_shared<RemoteIngredientRepository>(watchRemoteParts(ref)); });

}  // namespace tarvex
