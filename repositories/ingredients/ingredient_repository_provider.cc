// SPDX-License-Identifier: MIT
#include "repositories/ingredients/ingredient_repository_provider.h"

#include "repositories/images/remote_image_source.h"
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
        [](Ref& ref) {
          auto remote = std::make_shared<RemoteIngredientRepository>(watchRemoteParts(ref));
          // From the first catalogue read on, no change of a picture goes unheard,
          // so a picture cached on disk earlier is never shown after it changed.
          ref.read(entityImagesInvalidationProvider);
          return remote;
        });

}  // namespace tarvex
