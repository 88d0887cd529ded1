// SPDX-License-Identifier: MIT
#include "data/daos/products_dao.h"

#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <stdexcept>
#include <utility>

#include "core/utils/text_normalizer.h"
#include "data/daos/coded_rows.h"
#include "data/daos/dao_rows.h"
#include "data/daos/steps/entity_stock.h"
#include "data/daos/steps/product_stock.h"
#include "data/daos/steps/sql_conditions.h"
#include "data/database/query_watcher.h"
#include "data/session/database_session.h"

namespace tarvex {
namespace {

// What the change stream of one listener knows of the rows it has emitted,
// to tell whose product a deleted row was. Lives on the worker: each run of
// the listener's query is one job there.
class ProductChangeReader {
 public:
  // Answers one run of the listener's query. The written rowids are turned into product ids, and
  // each product found that way is read again whole, whether its row, its recipe or an ingredient
  // changed. Where rows cannot be followed one by one, readAll starts over. Both paths go through
  // collect, which keeps the maps in step with what is emitted.
  ProductChanges read(DatabaseSession& session, const RowWrites& since) {
    // A write to a whole table gives no rowids to follow, so which products it reached is unknown
    // and the catalogue is read again.
    if (since.wholeTable("products") || since.wholeTable("product_ingredients") || since.wholeTable("ingredients"))
      return readAll(session);
    // The three counts decide below between the two paths: with 800 products known the limit is
    // 800 / 8 + 64 = 164, so 164 written rows are followed singly and 165 bring the whole
    // catalogue. The 64 keeps a small catalogue from being read in full for a few rows.
    const std::vector<std::int64_t> products = since.rowsOf("products");
    const std::vector<std::int64_t> recipeLines = since.rowsOf("product_ingredients");
    const std::vector<std::int64_t> ingredients = since.rowsOf("ingredients");
    // Re-reading row by row pays only while few rows changed.
    if (products.size() + recipeLines.size() + ingredients.size() > productByRowid_.size() / 8 + 64)
      return readAll(session);
    // A set, so a product reached through its own row and three recipe lines is read once. It also
    // puts the result in order of id, not newest first as readAll does.
    std::set<std::string> touched;
    for (std::int64_t rowid : products) followRow(session, productByRowid_, rowid, kProductIdByRowid, touched);
    for (std::int64_t rowid : recipeLines) followRow(session, recipeProductByRowid_, rowid, kRecipeProductByRowid, touched);
    // An ingredient has no single owner and no map here: its rowid leads to the products whose
    // recipe names it now, which may be none or many.
    for (std::int64_t rowid : ingredients) {
      const sqlite::SqlValue key[] = {rowid};
      for (const auto& row : session.select(kProductsOfIngredient, key))
        touched.insert(std::get<std::string>(row.at("product_id")));
    }
    ProductChanges changes;
    for (const std::string& id : touched) {
      const sqlite::SqlValue key[] = {id};
      std::vector<ProductWithRecipe> read = collect(session.select(byIdSql(), key));
      // The query starts from products and left-joins the rest, so even a product without a recipe
      // gives a row; no row at all means the product is gone.
      if (read.empty()) {
        changes.removedIds.push_back(id);
      } else {
        changes.products.push_back(std::move(read.front()));
      }
    }
    return changes;
  }

 private:
  static constexpr const char* kProductIdByRowid = "SELECT id AS owner FROM products WHERE rowid = ?";
  static constexpr const char* kRecipeProductByRowid =
      "SELECT product_id AS owner FROM product_ingredients WHERE rowid = ?";
  static constexpr const char* kProductsOfIngredient =
      "SELECT pi.product_id FROM product_ingredients pi JOIN ingredients i ON i.id = pi.ingredient_id "
      "WHERE i.rowid = ?";

  static const std::string& allSql() {
    static const std::string sql = selectSql() + " ORDER BY p.created_at DESC";
    return sql;
  }
  static const std::string& byIdSql() {
    static const std::string sql = selectSql() + " WHERE p.id = ?";
    return sql;
  }
  // The rowids are selected beside the tables' own columns because collect files them in the maps.
  // The p, pi and i prefixes keep equal column names of the three tables apart. Left joins keep
  // products that have no recipe line.
  static std::string selectSql() {
    return "SELECT p.rowid AS \"p.rowid\", pi.rowid AS \"pi.rowid\", " + prefixedColumns(productsTableInfo(), "p") +
           ", " + prefixedColumns(productIngredientsTableInfo(), "pi") + ", " +
           prefixedColumns(ingredientsTableInfo(), "i") +
           " FROM products p LEFT OUTER JOIN product_ingredients pi ON pi.product_id = p.id"
           " LEFT OUTER JOIN ingredients i ON i.id = pi.ingredient_id";
  }

  ProductChanges readAll(DatabaseSession& session) {
    // Emptied first, so rowids of rows deleted since the last read do not linger; collect fills
    // both maps again from the new rows.
    productByRowid_.clear();
    recipeProductByRowid_.clear();
    return ProductChanges{.whole = true, .products = collect(session.select(allSql())), .removedIds = {}};
  }

  // The row's owner now (itself for a product, its product for a recipe
  // line), and the one it had when last seen, are both touched.
  static void followRow(DatabaseSession& session, std::unordered_map<std::int64_t, std::string>& owners,
                        std::int64_t rowid, const char* ownerSql, std::set<std::string>& touched) {
    const auto known = owners.find(rowid);
    if (known != owners.end()) {
      touched.insert(known->second);
      // The entry goes only after its id is copied out, as erasing destroys it. A row that still
      // exists is noted again when collect reads its touched owner; a deleted one must not stay,
      // since SQLite can give its rowid to a later row.
      owners.erase(known);
    }
    const sqlite::SqlValue key[] = {rowid};
    for (const auto& row : session.select(ownerSql, key)) touched.insert(std::get<std::string>(row.at("owner")));
  }

  // Groups the joined rows by product, in their order, and notes their rowids.
  std::vector<ProductWithRecipe> collect(const std::vector<sqlite::QueryRow>& rows) {
    std::vector<ProductWithRecipe> products;
    std::unordered_map<std::string, std::size_t> indexById;
    for (const auto& row : rows) {
      const std::string& id = std::get<std::string>(row.at("p.id"));
      // The product's index is kept, not a pointer, because push_back may move the vector's
      // elements. For a product seen before, try_emplace leaves the stored index alone and added
      // is false.
      auto [entry, added] = indexById.try_emplace(id, products.size());
      if (added) {
        products.push_back({Product::fromRow(row, "p"), {}});
        productByRowid_[std::get<std::int64_t>(row.at("p.rowid"))] = id;
      }
      if (sqlite::isNull(row.at("pi.product_id"))) continue;
      // Noted before the ingredient is looked at, so a line whose ingredient row is missing can
      // still lead back to its product when it changes.
      recipeProductByRowid_[std::get<std::int64_t>(row.at("pi.rowid"))] = id;
      if (sqlite::isNull(row.at("i.id"))) continue;
      products[entry->second].ingredients.emplace_back(Ingredient::fromRow(row, "i"),
                                                       ProductIngredient::fromRow(row, "pi").quantity);
    }
    return products;
  }

  // Product id by rowid, here for the products and below for the recipe lines. A deleted row can
  // no longer be asked whose it was, so the answer is held here. This map's size also serves as
  // the catalogue's size in read.
  std::unordered_map<std::int64_t, std::string> productByRowid_;
  std::unordered_map<std::int64_t, std::string> recipeProductByRowid_;
};

}  // namespace

Stream<ProductChanges> ProductsDao::watchProductChanges() {
  return watchRowChanges<ProductChanges>(db(), {"products", "product_ingredients", "ingredients"}, [] {
    // Each call of the outer lambda makes a new reader, and the lambda it returns shares ownership
    // of it, so the maps last from one run to the next.
    auto reader = std::make_shared<ProductChangeReader>();
    return [reader](DatabaseSession& session, const RowWrites& since) { return reader->read(session, since); };
  });
}

Stream<std::vector<Product>> ProductsDao::watchAllProducts() {
  return watchQuery<std::vector<Product>>(db(), {"products"}, getAllProductsOn);
}

Stream<std::vector<ProductWithRecipe>> ProductsDao::watchProducts() {
  return watchQuery<std::vector<ProductWithRecipe>>(db(), {"products", "product_ingredients", "ingredients"},
                                                    watchProductsOn);
}

// Reads products and recipes in one query: a product with three recipe lines comes back as three
// rows, folded into one entry with three ingredients. A product with no lines comes as one row
// with nulls for the joined columns and keeps an empty recipe.
std::vector<ProductWithRecipe> ProductsDao::watchProductsOn(DatabaseSession& session) {
  static const std::string sql = "SELECT " + prefixedColumns(productsTableInfo(), "p") + ", " +
                                 prefixedColumns(productIngredientsTableInfo(), "pi") + ", " +
                                 prefixedColumns(ingredientsTableInfo(), "i") +
                                 " FROM products p LEFT OUTER JOIN product_ingredients pi ON pi.product_id = p.id"
                                 " LEFT OUTER JOIN ingredients i ON i.id = pi.ingredient_id ORDER BY p.created_at DESC";
  std::vector<ProductWithRecipe> products;
  // The rows are ordered by created_at alone, so products created at the same moment may have
  // their rows mixed. Looking the id up, instead of comparing with the row before, still groups
  // them correctly.
  std::map<std::string, std::size_t> indexById;
  for (const auto& row : session.select(sql)) {
    const std::string id = std::get<std::string>(row.at("p.id"));
    auto [entry, added] = indexById.try_emplace(id, products.size());
    if (added) products.push_back({Product::fromRow(row, "p"), {}});
    if (sqlite::isNull(row.at("pi.product_id")) || sqlite::isNull(row.at("i.id"))) continue;
    products[entry->second].ingredients.emplace_back(Ingredient::fromRow(row, "i"),
                                                     ProductIngredient::fromRow(row, "pi").quantity);
  }
  return products;
}

Task<std::vector<Product>> ProductsDao::getAllProducts() {
  auto read = db().run({}, getAllProductsOn);
  co_return co_await std::move(read);
}

std::vector<Product> ProductsDao::getAllProductsOn(DatabaseSession& session) {
  return rowsAs<Product>(session.select("SELECT * FROM products ORDER BY created_at DESC"));
}

Task<std::vector<Product>> ProductsDao::filterByName(std::string text) {
  return runForKey(std::move(text), filterByNameOn);
}

std::vector<Product> ProductsDao::filterByNameOn(DatabaseSession& session, const std::string& text) {
  // The text is lower-cased to meet lower(name), and the pattern's escapes must use the backslash
  // that the ESCAPE clause names.
  const sqlite::SqlValue args[] = {containsPattern(TextNormalizer::lowerCase(text))};
  return rowsAs<Product>(
      session.select("SELECT * FROM products WHERE lower(name) LIKE ? ESCAPE '\\' ORDER BY created_at DESC", args));
}

Task<std::optional<Product>> ProductsDao::getProductById(std::string id) {
  return runForKey(std::move(id), getProductByIdOn);
}

std::optional<Product> ProductsDao::getProductByIdOn(DatabaseSession& session, const std::string& id) {
  const sqlite::SqlValue key[] = {id};
  return singleRowAs<Product>(session.select("SELECT * FROM products WHERE id = ?", key));
}

Task<std::optional<Product>> ProductsDao::getProductByCode(std::string code) {
  auto read = db().products().selectWhere("code = ?", {std::move(code)});
  co_return singleRowAs<Product>(co_await std::move(read));
}

Task<std::string> ProductsDao::createProduct(ProductsCompanion values) {
  // Given values win; only absent ones are filled in. The id has to be settled before the insert,
  // as the caller gets it back from here.
  if (!values.id.present()) values.id = db().stamps().newId();
  if (!values.createdAt.present()) values.createdAt = db().stamps().now();
  normalizeCode(values);
  std::string id = values.id.value();
  auto insert = db().products().insert(values);
  co_await std::move(insert);
  co_return id;
}

Task<bool> ProductsDao::updateProduct(ProductsCompanion values) {
  if (!values.id.present()) throw std::invalid_argument("updateProduct needs the product's id");
  const std::string id = values.id.value();
  // The id only picks the row in the WHERE clause. Made absent, it is left out of the columns
  // written; it is copied first because this overwrites it.
  values.id = ColumnValue<std::string>::absent();
  normalizeCode(values);
  auto update = db().products().update(values, "id = ?", {id});
  co_return (co_await std::move(update)) > 0;
}

void ProductsDao::insertProductOn(DatabaseSession& session, ProductsCompanion values, CodeClash clash) {
  insertCodedRowOn(session, productsTableInfo(), std::move(values), clash, "insertProductOn");
}

bool ProductsDao::updateProductOn(DatabaseSession& session, ProductsCompanion values, CodeClash clash) {
  return updateCodedRowOn(session, productsTableInfo(), std::move(values), clash, "updateProductOn");
}

Task<int> ProductsDao::deleteProduct(std::string id) {
  auto remove = db().products().deleteWhere("id = ?", {std::move(id)});
  co_return co_await std::move(remove);
}

Task<std::optional<Refusal>> ProductsDao::getProductInUseReason(std::string id) {
  auto read = db().customSelect(
      "SELECT EXISTS(SELECT 1 FROM cart_items WHERE product_id = ?) AS in_cart, "
      "EXISTS(SELECT 1 FROM comanda_items WHERE product_id = ?) AS in_comanda",
      {id, id});
  const auto rows = co_await std::move(read);
  // A SELECT of two EXISTS without a FROM gives exactly one row of 0 or 1 values, also for an
  // unknown id, so at(0) holds.
  const auto& row = rows.at(0);
  if (std::get<std::int64_t>(row.at("in_cart")) != 0) {
    co_return Refusal(RefusalKind::productInCart);
  }
  if (std::get<std::int64_t>(row.at("in_comanda")) != 0) {
    co_return Refusal(RefusalKind::productInComanda);
  }
  co_return std::nullopt;
}

Task<std::vector<ProductIngredient>> ProductsDao::getIngredientsForProduct(std::string productId) {
  return runForKey(std::move(productId), getIngredientsForProductOn);
}

std::vector<ProductIngredient> ProductsDao::getIngredientsForProductOn(DatabaseSession& session,
                                                                       const std::string& productId) {
  return recipeOf(session, productId);
}

Task<std::int64_t> ProductsDao::addIngredientToProduct(std::string productId, std::string ingredientId,
                                                       double quantity) {
  auto insert = db().run({"product_ingredients"}, [=](DatabaseSession& session) {
    return addIngredientToProductOn(session, productId, ingredientId, quantity);
  });
  co_return co_await std::move(insert);
}

Task<int> ProductsDao::updateIngredientQuantity(std::string productId, std::string ingredientId, double quantity) {
  auto update = db().run({"product_ingredients"}, [=](DatabaseSession& session) {
    return updateIngredientQuantityOn(session, productId, ingredientId, quantity);
  });
  co_return co_await std::move(update);
}

Task<int> ProductsDao::removeIngredientFromProduct(std::string productId, std::string ingredientId) {
  auto remove = db().run({"product_ingredients"}, [=](DatabaseSession& session) {
    return removeIngredientFromProductOn(session, productId, ingredientId);
  });
  co_return co_await std::move(remove);
}

// Writes only the difference between the stored and the wanted lines. Stored a: 2, b: 1 against
// wanted a: 3, c: 1 updates a, adds c and removes b; an empty recipe removes all lines. The stored
// map is read once and not kept up to date, hence the rule of one line per ingredient. No
// transaction is opened here, so all-or-nothing depends on the caller's.
void ProductsDao::replaceRecipeOn(DatabaseSession& session, const std::string& productId,
                                  const std::vector<ProductIngredient>& recipe) {
  std::map<std::string, double> stored;
  for (const ProductIngredient& line : getIngredientsForProductOn(session, productId))
    stored[line.ingredientId] = line.quantity;
  std::set<std::string> wanted;
  for (const ProductIngredient& line : recipe) {
    wanted.insert(line.ingredientId);
    const auto it = stored.find(line.ingredientId);
    if (it == stored.end()) {
      addIngredientToProductOn(session, productId, line.ingredientId, line.quantity);
    } else if (it->second != line.quantity) {
      updateIngredientQuantityOn(session, productId, line.ingredientId, line.quantity);
    }
  }
  for (const auto& [ingredientId, quantity] : stored)
    if (!wanted.contains(ingredientId)) removeIngredientFromProductOn(session, productId, ingredientId);
  session.noteWrites({"product_ingredients"});
}

std::int64_t ProductsDao::addIngredientToProductOn(DatabaseSession& session, const std::string& productId,
                                                   const std::string& ingredientId, double quantity) {
  return insertCheckedOn(session, productIngredientsTableInfo(),
                         ProductIngredientsCompanion::insert(productId, ingredientId, quantity));
}

int ProductsDao::updateIngredientQuantityOn(DatabaseSession& session, const std::string& productId,
                                            const std::string& ingredientId, double quantity) {
  const sqlite::SqlValue key[] = {productId, ingredientId};
  return updateCheckedOn(session, productIngredientsTableInfo(), ProductIngredientsCompanion{.quantity = quantity},
                         "product_id = ? AND ingredient_id = ?", key);
}

int ProductsDao::removeIngredientFromProductOn(DatabaseSession& session, const std::string& productId,
                                               const std::string& ingredientId) {
  const sqlite::SqlValue key[] = {productId, ingredientId};
  const int removed = deleteRows(session, productIngredientsTableInfo(), "product_id = ? AND ingredient_id = ?", key);
  session.noteWrites({"product_ingredients"});
  return removed;
}

Task<bool> ProductsDao::reserveStock(std::string productId, std::int64_t quantity) {
  auto transaction = db().runInTransaction(
      {"products", "ingredients"},
      [productId = std::move(productId), quantity](DatabaseSession& session) {
        return reserveProductStock(session, productId, quantity);
      });
  co_return co_await std::move(transaction);
}

Task<void> ProductsDao::restoreStock(std::string productId, std::int64_t quantity) {
  auto job = [productId = std::move(productId), quantity](DatabaseSession& session) {
    restoreProductStock(session, productId, quantity);
  };
  auto transaction = db().runInTransaction({"products", "ingredients"}, std::move(job));
  co_await std::move(transaction);
}

Task<bool> ProductsDao::deductStock(std::string id, std::int64_t quantity) {
  auto update = db().run({"products"}, [id = std::move(id), quantity](DatabaseSession& session) {
    return deductStockOn(session, id, quantity);
  });
  co_return co_await std::move(update);
}

bool ProductsDao::deductStockOn(DatabaseSession& session, const std::string& id, std::int64_t quantity) {
  const sqlite::SqlValue args[] = {quantity, session.stamps().now().secondsSinceEpoch(), id, quantity};
  // The check and the subtraction are one statement, so no other write can fall between them. With
  // stock 5, taking 3 leaves 2 and gives true; taking 3 again matches no row, leaves 2 and gives
  // false. An unknown id gives false as well.
  const bool changed =
      session.execute("UPDATE products SET stock = stock - ?, updated_at = ? WHERE id = ? AND stock >= ?", args) > 0;
  session.noteWrites({"products"});
  return changed;
}

Task<bool> ProductsDao::applyStockDelta(std::string id, double delta) {
  // Only a decrease is guarded: an increase to a product already below zero
  // (a delta from another terminal) must still land, or the stock drifts.
  auto update = db().run({"products"}, [id = std::move(id), delta](DatabaseSession& session) {
    return applyEntityStockDelta(session, StockEntityType::product, id, delta);
  });
  co_return co_await std::move(update);
}

Task<bool> ProductsDao::isStockNonNegative(std::string id) {
  auto read = db().products().selectWhere("id = ? AND stock >= 0.0", {std::move(id)});
  // An empty result means either negative stock or no such product; false does not tell them
  // apart.
  co_return !(co_await std::move(read)).empty();
}

}  // namespace tarvex
