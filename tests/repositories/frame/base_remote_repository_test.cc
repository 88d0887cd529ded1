// SPDX-License-Identifier: MIT
// What every client-mode repository does over the real sync server, shown
// with the taxes: commands for writes, one-shot and live queries for reads,
// and the image-count hints of the rows it reads.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/tables/products.h"
#include "repositories/frame/base_remote_repository.h"
#include "repositories/taxes/remote_tax_repository.h"
#include "repositories/taxes/tax_repository_provider.h"
#include "repositories/support/remote_shop_fixture.h"

namespace tarvex {
namespace {

using testing::runUntilComplete;
using testing::waitForEmission;

// The creation time is taken anew at each call, so two taxes with equal arguments can still
// differ. Tests that compare whole JSON texts must reuse one object.
Tax vat(const std::string& id, const std::string& name, double rate) {
  Tax tax;
  tax.id = id;
  tax.name = name;
  tax.rate = rate;
  tax.isActive = true;
  tax.createdAt = DateTime::now();
  return tax;
}

std::vector<std::string> namesOf(const std::vector<Tax>& taxes) {
  std::vector<std::string> names;
  for (const Tax& tax : taxes) names.push_back(tax.name);
  return names;
}

class BaseRemoteRepositoryTest : public testing::RemoteShopFixture {};

TEST_F(BaseRemoteRepositoryTest, WritesAreCommandsAndReadsAreQueriesOfTheServer) {
  auto taxes = repository(taxRepositoryProvider);
  ASSERT_NE(std::dynamic_pointer_cast<RemoteTaxRepository>(taxes), nullptr);

  // One recording follows the whole life of the row: value 1 is empty, 2 has the created tax, 3
  // the renamed one, 4 is empty again. Each write needs its rerun before the next value is
  // awaited.
  auto lists = record(taxes->watchAll());
  EXPECT_TRUE(awaitValue(lists).empty());

  const CommandResult created = runUntilComplete(taxes->create(vat("tx-iva", "IVA", 21)));
  ASSERT_TRUE(created.success) << created.errorMessage.value_or("");
  EXPECT_EQ(text("SELECT name || ' ' || rate FROM taxes WHERE id = 'tx-iva'"), "IVA 21.0");

  rerunLiveQueries();
  EXPECT_EQ(namesOf(awaitValue(lists, 2)), std::vector<std::string>{"IVA"});

  const std::optional<Tax> found = runUntilComplete(taxes->getById("tx-iva"));
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->rate, 21);
  // An unknown id is an ordinary answer without a value, not a failure.
  EXPECT_FALSE(runUntilComplete(taxes->getById("tx-unknown")).has_value());

  // The same id with another name and rate: the list must then show one tax, not two.
  ASSERT_TRUE(runUntilComplete(taxes->update(vat("tx-iva", "IVA reducido", 10))).success);
  rerunLiveQueries();
  EXPECT_EQ(namesOf(awaitValue(lists, 3)), std::vector<std::string>{"IVA reducido"});

  ASSERT_TRUE(runUntilComplete(taxes->deleteById("tx-iva")).success);
  EXPECT_EQ(count("taxes"), 0);
  rerunLiveQueries();
  EXPECT_TRUE(awaitValue(lists, 4).empty());
}

TEST_F(BaseRemoteRepositoryTest, EveryWatchIsALiveQueryOfItsOwn) {
  auto taxes = repository(taxRepositoryProvider);
  auto first = record(taxes->watchAll());
  auto second = record(taxes->watchActiveTaxes());
  // The same call as the first one; three ids below mean that equal watches do not share a query.
  auto third = record(taxes->watchAll());
  // Awaiting a first value from each makes sure that all three queries are registered before they
  // are counted.
  awaitValue(first);
  awaitValue(second);
  awaitValue(third);
  EXPECT_EQ(terminal->holder()->queryManager()->queryIds().size(), 3u);
  // Dropping the subscriptions must end their queries at once; the next line checks without
  // waiting.
  subscriptions.clear();
  EXPECT_TRUE(terminal->holder()->queryManager()->queryIds().empty());
}

/// Writes down the commands instead of sending them.
class RecordingGateway : public CommandGateway {
 public:
  // Answers success to everything, so the repository under test runs its normal path with no
  // server.
  Task<CommandResult> sendCommand(Command command) override {
    sent.push_back(command);
    co_return CommandResult::localSuccess();
  }
  // In order of sending; the test below finds each command by its position.
  std::vector<Command> sent;
};

class TaxRows : public BaseRemoteRepository<Tax> {
 public:
  // The "tax" given here is the entity type that every command must carry.
  explicit TaxRows(RemoteRepositoryParts parts) : BaseRemoteRepository(std::move(parts), "tax") {}
};

TEST(BaseRemoteRepositoryCommandsTest, UpdateAndDeleteCarryTheReasonOnlyWhenGiven) {
  auto gateway = std::make_shared<RecordingGateway>();
  // Only writes are made here, so the gateway is the one part needed; a read would have no query
  // manager to go to.
  TaxRows rows({.queries = nullptr, .gateway = gateway, .images = nullptr});
  const Tax tax = vat("tx-1", "IVA", 21);
  Tax withoutId = tax;
  withoutId.id.clear();

  // Positions 0 and 1 are the updates, 2 and 3 the deletions, 4 the creation, each pair first
  // without and then with a reason.
  runUntilComplete(rows.update(tax));
  runUntilComplete(rows.update(tax, "Error de tipo"));
  runUntilComplete(rows.remove("tx-1"));
  runUntilComplete(rows.remove("tx-1", "Duplicado"));
  runUntilComplete(rows.create(tax));
  ASSERT_EQ(gateway->sent.size(), 5u);

  EXPECT_EQ(gateway->sent[0].data, tax.toJson());
  EXPECT_EQ(gateway->sent[0].entityId, "tx-1");
  // For an update the reason travels as one more key beside the tax's own fields.
  Json reasoned = tax.toJson();
  reasoned["auditReason"] = "Error de tipo";
  EXPECT_EQ(gateway->sent[1].data, reasoned);
  // Without a reason a deletion carries no data at all, not an empty object.
  EXPECT_EQ(gateway->sent[2].data, std::nullopt);
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(gateway->sent[3].data, (Json{{"auditReason", "Duplicado"}}));
  EXPECT_EQ(gateway->sent[4].type, CommandType::create);
  // A creation leaves the entity id unset, although the tax has one.
  EXPECT_EQ(gateway->sent[4].entityId, std::nullopt);
  for (const Command& command : gateway->sent) EXPECT_EQ(command.entityType, "tax");

  Json noId = tax.toJson();
  noId.erase("id");
  class NoIdRows : public BaseRemoteRepository<Tax> {
   public:
    explicit NoIdRows(RemoteRepositoryParts parts)
        : BaseRemoteRepository(std::move(parts), "tax",
                               {.toJson = [](const Tax& t) {
                                 // The tax keeps its id "tx-1" and only its JSON loses it. The
                                 // empty entity id expected below therefore shows that update
                                 // takes the id from the converted JSON, not from the object.
                                 Json json = t.toJson();
                                 json.erase("id");
                                 return json;
                               }}) {}
  } noIdRows({.queries = nullptr, .gateway = gateway, .images = nullptr});
  runUntilComplete(noIdRows.update(tax));
  EXPECT_EQ(gateway->sent.back().entityId, "");
  EXPECT_EQ(gateway->sent.back().data, noId);
}

class ProductRows : public BaseRemoteRepository<Product> {
 public:
  explicit ProductRows(RemoteRepositoryParts parts)
      : BaseRemoteRepository(std::move(parts), "product", {.registersImageHints = true}) {}
};

TEST(BaseRemoteRepositoryImageHintsTest, OnlyAnIntegerCountOfARowWithATextIdIsRecorded) {
  struct Case {
    Json row;
    std::optional<long long> recorded;
  };
  // A count of 3 is recorded as it is and -2 becomes 0. A missing count, a count given as text or
  // a numeric id records nothing.
  const std::vector<Case> cases = {
      {{{"id", "p-1"}, {"imageCount", 3}}, 3},
      {{{"id", "p-1"}}, std::nullopt},
      {{{"id", "p-1"}, {"imageCount", "3"}}, std::nullopt},
      {{{"id", "p-1"}, {"imageCount", -2}}, 0},
      {{{"id", 7}, {"imageCount", 3}}, std::nullopt},
  };
  for (const Case& c : cases) {
    // A fresh index for each case, so that a count recorded by one row cannot answer for the next.
    auto images = std::make_shared<RemoteImageIndex>();
    ProductRows rows({.queries = nullptr, .gateway = nullptr, .images = images});
    // Called directly with a row, so neither queries nor a gateway are needed.
    rows.registerImageHint(c.row);
    EXPECT_EQ(images->countOf(EntityType::product, "p-1"), c.recorded) << c.row.dump();
  }
}

}  // namespace
}  // namespace tarvex
