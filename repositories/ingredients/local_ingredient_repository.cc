// SPDX-License-Identifier: MIT
#include "repositories/ingredients/local_ingredient_repository.h"

#include "network/providers/stored_rows.h"
#include "repositories/frame/local_writes.h"

namespace tarvex {

// Implements the ingredient repository on this device's database. Reads go straight to the DAO.
// Each write hands commitLocalWrite the interceptor, the database and two callbacks, one that
// writes on the given session and one that describes the stored changes. Success is returned only
// once that write has been awaited without an exception.
Task<std::vector<Ingredient>> LocalIngredientRepository::getAll() { return dao_->getAll(); }

Task<std::optional<Ingredient>> LocalIngredientRepository::getById(std::string id) {
  return dao_->getById(std::move(id));
}

Stream<std::vector<Ingredient>> LocalIngredientRepository::watchAll() { return dao_->watchAll(); }

Task<CommandResult> LocalIngredientRepository::create(Ingredient ingredient) {
  IngredientsCompanion values = fieldsBesideTimes<IngredientsCompanion>(ingredient);
  // The id must be set before the callback is built, because the callback uses it to read the new
  // row back.
  if (!values.id.present()) values.id = dao_->attachedDatabase().stamps().newId();
  // This copy lives in the coroutine frame, so the interceptor stays alive while the write is
  // pending.
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = commitLocalWrite<std::optional<Ingredient>>(
      interceptor, dao_->attachedDatabase(),
      [values = std::move(values)](DatabaseSession& session) {
        IngredientsDao::insertIngredientOn(session, values);
        // Read back on the same session, so the reported change holds the row as stored and not as
        // passed in.
        return IngredientsDao::getByIdOn(session, values.id.value());
      },
      [](const std::optional<Ingredient>& stored) {
        // If the read finds no row, the write reports no changes.
        return stored ? StoredChanges{stored_rows::of(*stored, false)} : StoredChanges{};
      },
      "Ingredient create");
  co_await std::move(writing);
  co_return CommandResult::localSuccess();
}

Task<CommandResult> LocalIngredientRepository::update(Ingredient ingredient) {
  IngredientsCompanion values = fieldsBesideTimes<IngredientsCompanion>(ingredient);
  // Takes the time of this write, whatever updatedAt the caller's ingredient holds.
  values.updatedAt = std::optional<DateTime>(dao_->attachedDatabase().stamps().now());
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = commitLocalWrite<bool>(
      interceptor, dao_->attachedDatabase(),
      [values = std::move(values)](DatabaseSession& session) {
        return IngredientsDao::updateIngredientOn(session, values);
      },
      [ingredient](const bool&) { return StoredChanges{stored_rows::of(ingredient, true)}; },
      "Ingredient update");
  co_await std::move(writing);
  co_return CommandResult::localSuccess();
}

// Makes no in-use check of its own. Each callback captures its own copy of the id, and the change
// is described from that id alone.
Task<CommandResult> LocalIngredientRepository::deleteById(std::string id) {
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = commitLocalWrite<int>(
      interceptor, dao_->attachedDatabase(),
      [id](DatabaseSession& session) { return deleteByIdOn(session, ingredientsTableInfo(), id); },
      [id](const int&) { return StoredChanges{stored_rows::unauditedDelete("ingredient", id)}; },
      "Ingredient delete");
  co_await std::move(writing);
  co_return CommandResult::localSuccess();
}

Task<bool> LocalIngredientRepository::isStockNonNegative(std::string id) {
  return dao_->isStockNonNegative(std::move(id));
}

}  // namespace tarvex
