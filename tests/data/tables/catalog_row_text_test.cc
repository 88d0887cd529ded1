// SPDX-License-Identifier: MIT
// Equality, hash and text forms of the catalog, finance and administration
// rows; a user's text form never shows the password hash.
#include <gtest/gtest.h>

#include <limits>

#include "data/tables/areas.h"
#include "data/tables/currencies.h"
#include "data/tables/ingredients.h"
#include "data/tables/permissions.h"
#include "data/tables/product_ingredients.h"
#include "data/tables/products.h"
#include "data/tables/stock_movements.h"
#include "data/tables/sync_logs.h"
#include "data/tables/taxes.h"
#include "data/tables/users.h"

namespace tarvex {
namespace {

constexpr const char* kHash = "pbkdf2$310000$c2FsdA==$9f86d081884c7d659a2feaa0c55ad015";

// Second 0 with the flag set to true prints as 1970-01-01 00:00:00.000Z, so the expected text
// below is the same in any time zone.
User ana() {
  return User{.id = "u1", .name = "ana", .password = kHash, .role = UserRole::admin,
              .createdAt = DateTime::fromSeconds(0, true)};
}

TEST(CatalogRowText, UserTextFormLeavesThePasswordOut) {
  const User user = ana();
  EXPECT_EQ(user.toString(),
            "User(id: u1, name: ana, role: UserRole.admin, avatarPath: null, "
            "createdAt: 1970-01-01 00:00:00.000Z, updatedAt: null)");
  EXPECT_EQ(user.toString().find(kHash), std::string::npos);

  User other = user;
  // Only the password differs here. The rows must therefore be unequal because of that one field,
  // while their texts stay the same: two rows that print alike need not be equal.
  other.password = "another hash";
  EXPECT_NE(user, other);  // compared, though never shown
  EXPECT_EQ(user.toString(), other.toString());
}

TEST(CatalogRowText, ValuesShowInTheirTextForms) {
  // The rate is given as the integer 1 but held as a real, so the text shows 1.0; booleans print
  // as true and false.
  const Currency peso{.id = "c1", .code = "CUP", .name = "Peso", .exchangeRate = 1, .symbol = "$", .isBase = true};
  EXPECT_EQ(peso.toString(), "Currency(id: c1, code: CUP, name: Peso, exchangeRate: 1.0, symbol: $, isBase: true)");

  // Fields left out keep their defaults, and an empty optional prints as the word null. The commas
  // in the searched text pin the whole entry.
  const Product product{.id = "p1", .name = "Latte"};
  EXPECT_NE(product.toString().find(", description: null, "), std::string::npos);

  // The trailing underscore of in_ is part of the member name and stays in the text.
  const StockMovement movement{.movementType = MovementType::in_};
  EXPECT_NE(movement.toString().find("movementType: MovementType.in_"), std::string::npos);
  const Permission permission{.id = "g1", .userId = "u1", .module = TarvexModules::pos};
  EXPECT_EQ(permission.toString(), "Permission(id: g1, userId: u1, module: TarvexModules.pos)");

  const ProductIngredient line{.productId = "p", .ingredientId = "i", .quantity = 0.5};
  EXPECT_EQ(line.toString(), "ProductIngredient(productId: p, ingredientId: i, quantity: 0.5)");
}

TEST(CatalogValueSetText, ShowsGivenAndAbsentEntriesButNeverThePassword) {
  // An entry has three states: left out (id, Value.absent()), given as null (avatarPath,
  // Value(null)) and given with a value (name, Value(ana)). The password is given too but has no
  // entry at all.
  const UsersCompanion user = UsersCompanion::insert("ana", kHash, {.avatarPath = std::optional<std::string>()});
  EXPECT_EQ(user.toString(),
            "UsersCompanion(id: Value.absent(), name: Value(ana), role: Value.absent(), avatarPath: Value(null), "
            "createdAt: Value.absent(), updatedAt: Value.absent(), rowid: Value.absent())");

  const AreasCompanion area{.name = std::string("Bar")};
  EXPECT_EQ(area.toString(),
            "AreasCompanion(id: Value.absent(), name: Value(Bar), description: Value.absent(), "
            "iconCode: Value.absent(), colorValue: Value.absent(), active: Value.absent(), "
            "createdAt: Value.absent(), updatedAt: Value.absent(), rowid: Value.absent())");

  // The change log has an integer key of its own and no rowid entry.
  const SyncLogsCompanion change = SyncLogsCompanion::insert("create", "product", "{\"id\":\"p1\"}");
  EXPECT_EQ(change.toString(),
            "SyncLogsCompanion(id: Value.absent(), commandType: Value(create), opType: Value.absent(), "
            "entityType: Value(product), entityId: Value.absent(), payload: Value({\"id\":\"p1\"}), "
            "userId: Value.absent(), connectionId: Value.absent(), createdAt: Value.absent())");
}

TEST(CatalogRowEquality, ImageListsCountByIdentity) {
  // Copying the row keeps the same image list, so the copy is equal and hashes alike.
  const Ingredient milk{.id = "i1", .name = "Leche", .images = ImageList(std::vector<Bytes>{{1, 2, 3}})};
  const Ingredient copy = milk;
  EXPECT_EQ(copy, milk);
  EXPECT_EQ(copy.hash(), milk.hash());

  Ingredient sameBytes = milk;
  // A new list with the same bytes 1, 2, 3 is a different list, which is enough to make the rows
  // unequal.
  sameBytes.images = ImageList(std::vector<Bytes>{{1, 2, 3}});
  EXPECT_NE(sameBytes, milk);
}

TEST(CatalogRowEquality, RealsCompareNumerically) {
  // NaN is unequal to itself, yet a row must equal itself. Only the object compared changes
  // between the two checks: the row against itself holds, its copy does not.
  const Tax notANumber{.id = "t", .name = "IVA", .rate = std::numeric_limits<double>::quiet_NaN()};
  EXPECT_TRUE(notANumber == notANumber);
  const Tax copy = notANumber;
  EXPECT_FALSE(copy == notANumber);

  const Tax zero{.id = "t", .name = "IVA", .rate = 0.0};
  // 0.0 and -0.0 compare equal but differ in their bits, so the hash must not be taken from the
  // raw bits; equal rows with different hashes would get lost in hashed containers.
  const Tax negativeZero{.id = "t", .name = "IVA", .rate = -0.0};
  EXPECT_EQ(zero, negativeZero);
  EXPECT_EQ(zero.hash(), negativeZero.hash());
  EXPECT_EQ(std::hash<Tax>()(zero), zero.hash());
}

TEST(CatalogRowEquality, DateTimesCompareByInstantAndHolding) {
  const Area local{.id = "a", .name = "Bar", .createdAt = DateTime::fromSeconds(100)};
  Area utc = local;
  // Both rows stand for second 100; toUtc() changes only how that instant is held, and equality
  // takes this into account.
  utc.createdAt = local.createdAt.toUtc();
  EXPECT_NE(local, utc);
  EXPECT_EQ(local.hash(), utc.hash());  // hashed by instant; equal rows still hash alike
}

}  // namespace
}  // namespace tarvex
