// SPDX-License-Identifier: MIT
#include "network/sync/audit_diff.h"

#include <gtest/gtest.h>

#include "network/sync/actor_principal.h"

namespace tarvex {
namespace {

// Pins down how two JSON objects are compared into an ordered list of changed keys, how that list
// is encoded, and which of two roles may edit locked records. The helper builds each input field
// by field in the order given; the tests pass two such objects to AuditDiff::compute, then read
// the difference by position or hand it to encode. Order matters here, since entries are checked
// by index and the encoded text is compared whole.
Json object(std::initializer_list<std::pair<const char*, Json>> fields) {
  Json o = Json::object();
  for (const auto& [k, v] : fields) o[k] = v;
  return o;
}

TEST(AuditDiffTest, EqualValuesGiveNothing) {
  struct Case {
    const char* name;
    Json before;
    Json after;
  };
  // A key that is null on one side and absent on the other counts as unchanged, and so does 10
  // against 10.0.
  const Case cases[] = {
      {"empty maps", Json::object(), Json::object()},
      {"equal maps", object({{"a", 1}, {"b", "x"}}), object({{"a", 1}, {"b", "x"}})},
      {"integer and real of one value", object({{"total", 10}}), object({{"total", 10.0}})},
      {"none on both sides", object({{"note", nullptr}}), Json::object()},
      {"same member name", object({{"status", "paid"}}), object({{"status", "paid"}})},
  };
  for (const Case& c : cases) EXPECT_TRUE(AuditDiff::compute(c.before, c.after).empty()) << c.name;
}

TEST(AuditDiffTest, OrderIsBeforeKeysThenNewKeys) {
  // b comes first because the before object holds it, although c leads the after object; a is 1 on
  // both sides and gives no entry.
  const AuditDifference d =
      AuditDiff::compute(object({{"a", 1}, {"b", 2}}), object({{"c", 3}, {"b", 5}, {"a", 1}}));
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].first, "b");
  EXPECT_EQ(d[0].second, (AuditDiffEntry{2, 5}));
  EXPECT_EQ(d[1].first, "c");
  EXPECT_EQ(d[1].second, (AuditDiffEntry{nullptr, 3}));

  // A removed key still gives an entry, with null as its new value, the mirror of an added key's
  // null old value.
  const AuditDifference gone = AuditDiff::compute(object({{"x", "v"}}), Json::object());
  ASSERT_EQ(gone.size(), 1u);
  EXPECT_EQ(gone[0].second, (AuditDiffEntry{"v", nullptr}));
  EXPECT_EQ(AuditDiff::compute(object({{"total", 10}}), object({{"total", 10.5}})).size(), 1u);
}

TEST(AuditDiffTest, EncodedFormKeepsOrderAndFractions) {
  const AuditDifference d = AuditDiff::compute(object({{"total", 12.0}, {"paymentMethod", "cash"}, {"customerId", "c1"}}),
                                               object({{"total", 10.5}, {"paymentMethod", "card"}, {"customerId", nullptr}}));
  EXPECT_EQ(AuditDiff::encode(d),
            R"({"changes":{"total":{"old":12.0,"new":10.5},"paymentMethod":{"old":"cash","new":"card"},)"
            R"("customerId":{"old":"c1","new":null}}})");
  EXPECT_EQ(AuditDiff::encode({}), R"({"changes":{}})");
}

TEST(ActorPrincipalTest, OnlyAnAdministratorEditsLockedRecords) {
  ActorPrincipal admin{"u1", "Ana", UserRole::admin, "", "local"};
  // Copied so that the role alone differs, which makes it the cause of both the refusal and the
  // inequality below.
  ActorPrincipal manager = admin;
  manager.role = UserRole::manager;
  EXPECT_TRUE(admin.canEditLockedRecords());
  EXPECT_FALSE(manager.canEditLockedRecords());
  EXPECT_NE(admin, manager);
  EXPECT_EQ(admin.hash(), (ActorPrincipal{"u1", "Ana", UserRole::admin, "", "local"}).hash());
}

}  // namespace
}  // namespace tarvex
