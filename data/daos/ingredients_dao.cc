// SPDX-License-Identifier: MIT
#include "data/daos/ingredients_dao.h"

#include <stdexcept>
#include <utility>

#include "core/utils/text_normalizer.h"
#include "data/daos/coded_rows.h"
#include "data/daos/dao_rows.h"
#include "data/daos/steps/entity_stock.h"
#include "data/daos/steps/sql_conditions.h"
#include "data/database/query_watcher.h"
#include "data/session/database_session.h"

namespace tarvex {
namespace {

// An ORDER BY body without the keywords, shared by the full list and the name search so both keep
// the same order.
constexpr const char* kIngredientsNewestFirst = "created_at DESC";

}  // namespace

// Passes the worker-side read itself as the query, so the stream and getAll give the same rows in
// the same order.
Stream<std::vector<Ingredient>> IngredientsDao::watchAll() {
  return watchQuery<std::vector<Ingredient>>(db(), {"ingredients"}, getAllOn);
}

Task<std::vector<Ingredient>> IngredientsDao::getAll() {
  auto read = db().run({}, getAllOn);
  co_return co_await std::move(read);
}

std::vector<Ingredient> IngredientsDao::getAllOn(DatabaseSession& session) {
  return rowsAs<Ingredient>(session.select(std::string("SELECT * FROM ingredients ORDER BY ") + kIngredientsNewestFirst));
}

// The search text is normalised here while the stored name is only lower-cased in SQL. "Azúcar"
// becomes "azucar" and finds a name such as "Azucar morena". The pattern escapes with a backslash,
// which the ESCAPE clause has to match.
Task<std::vector<Ingredient>> IngredientsDao::filterByName(std::string text) {
  auto read = db().ingredients().selectWhere("lower(name) LIKE ? ESCAPE '\\'", {containsPattern(TextNormalizer::normalize(text))},
                                             kIngredientsNewestFirst);
  co_return rowsAs<Ingredient>(co_await std::move(read));
}

Task<std::optional<Ingredient>> IngredientsDao::getById(std::string id) { return runForKey(std::move(id), getByIdOn); }

// An unknown id gives an empty optional, not an error.
std::optional<Ingredient> IngredientsDao::getByIdOn(DatabaseSession& session, const std::string& id) {
  const sqlite::SqlValue key[] = {id};
  return singleRowAs<Ingredient>(session.select("SELECT * FROM ingredients WHERE id = ?", key));
}

Task<std::optional<Ingredient>> IngredientsDao::getByCode(std::string code) {
  auto read = db().ingredients().selectWhere("code = ?", {std::move(code)});
  co_return singleRowAs<Ingredient>(co_await std::move(read));
}

// The code is normalised before the row is built for the insert, so a blank one is stored as null
// and several ingredients can go without a code.
Task<std::string> IngredientsDao::createIngredient(IngredientsCompanion values) {
  normalizeCode(values);
  auto insert = insertWithId(db().stamps(), db().ingredients(), std::move(values));
  co_return co_await std::move(insert);
}

// Normalises as createIngredient does; otherwise an edit that blanks the code could store an empty
// string that collides with another row's.
Task<bool> IngredientsDao::updateIngredient(IngredientsCompanion values) {
  normalizeCode(values);
  auto update = updateById(db().ingredients(), std::move(values), "updateIngredient");
  co_return co_await std::move(update);
}

// Runs in the caller's job, so a failure reaches that job along with its other writes. `clash`
// chooses how a code that is already taken is reported.
void IngredientsDao::insertIngredientOn(DatabaseSession& session, IngredientsCompanion values, CodeClash clash) {
  insertCodedRowOn(session, ingredientsTableInfo(), std::move(values), clash, "insertIngredientOn");
}

bool IngredientsDao::updateIngredientOn(DatabaseSession& session, IngredientsCompanion values, CodeClash clash) {
  return updateCodedRowOn(session, ingredientsTableInfo(), std::move(values), clash, "updateIngredientOn");
}

// Does not look at recipes itself. Callers ask getIngredientInUseReason first, because the delete
// takes the recipe rows naming the ingredient with it.
Task<int> IngredientsDao::deleteById(std::string id) {
  auto remove = db().ingredients().deleteWhere("id = ?", {std::move(id)});
  co_return co_await std::move(remove);
}

// Wraps decreaseStockOn in a worker job of its own. A job that already has a session calls the
// static form directly, so that the change belongs to its own writes.
Task<void> IngredientsDao::decreaseStock(std::string id, double amount) {
  auto update = db().run({"ingredients"}, [id = std::move(id), amount](DatabaseSession& session) {
    decreaseStockOn(session, id, amount);
  });
  co_await std::move(update);
}

Task<void> IngredientsDao::increaseStock(std::string id, double amount) {
  auto update = db().run({"ingredients"}, [id = std::move(id), amount](DatabaseSession& session) {
    increaseStockOn(session, id, amount);
  });
  co_await std::move(update);
}

// The subtraction happens inside the statement, so no stock value read earlier can be written
// back. Nothing limits the result: a stock of 5 lowered by 8 becomes -3. Use applyStockDelta where
// that must be refused.
void IngredientsDao::decreaseStockOn(DatabaseSession& session, const std::string& id, double amount) {
  const sqlite::SqlValue args[] = {amount, id};
  session.execute("UPDATE ingredients SET stock = stock - ? WHERE id = ?", args);
  // Needed because this form can run inside a job whose table set does not name ingredients;
  // without the note, watchers of the table would miss the change.
  session.noteWrites({"ingredients"});
}

// The amount is added with its sign, so a negative one would lower the stock without the check
// applyStockDelta makes.
void IngredientsDao::increaseStockOn(DatabaseSession& session, const std::string& id, double amount) {
  const sqlite::SqlValue args[] = {amount, id};
  session.execute("UPDATE ingredients SET stock = stock + ? WHERE id = ?", args);
  session.noteWrites({"ingredients"});
}

// The guarded counterpart of the two writes above. With a stock of 5, a delta of -8 returns false
// and leaves 5, while -5 is applied and leaves 0.
Task<bool> IngredientsDao::applyStockDelta(std::string id, double delta) {
  auto update = db().run({"ingredients"}, [id = std::move(id), delta](DatabaseSession& session) {
    return applyEntityStockDelta(session, StockEntityType::ingredient, id, delta);
  });
  co_return co_await std::move(update);
}

// The condition is part of the query, so a missing ingredient and a negative stock both give no
// row and the same false; callers cannot tell them apart.
Task<bool> IngredientsDao::isStockNonNegative(std::string id) {
  auto read = db().ingredients().selectWhere("id = ? AND stock >= 0.0", {std::move(id)});
  co_return !(co_await std::move(read)).empty();
}

Task<std::optional<Refusal>> IngredientsDao::getIngredientInUseReason(std::string id) {
  auto read = db().customSelect(
      "SELECT EXISTS(SELECT 1 FROM product_ingredients WHERE ingredient_id = ?) AS in_products", {std::move(id)});
  const auto rows = co_await std::move(read);
  // A SELECT EXISTS without a FROM always returns exactly one row holding 0 or 1, so taking the
  // first row is valid even when no recipe names the ingredient.
  if (std::get<std::int64_t>(rows.at(0).at("in_products")) != 0) {
    co_return Refusal(RefusalKind::ingredientInRecipe);
  }
  co_return std::nullopt;
}

}  // namespace tarvex
