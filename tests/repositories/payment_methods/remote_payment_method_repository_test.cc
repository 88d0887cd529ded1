// SPDX-License-Identifier: MIT
// The payment methods of a client terminal: read from its replica, written on
// the real sync server by command.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "repositories/payment_methods/payment_method_repository_provider.h"
#include "repositories/payment_methods/remote_payment_method_repository.h"
#include "repositories/support/remote_shop_fixture.h"

namespace tarvex {
namespace {

using testing::runUntil;
using testing::runUntilComplete;

// Checks each successful write at both ends. `text` and `count` query the server's database as
// soon as the command has answered, while `awaitReplica` polls the terminal until the change has
// come back to it, so a terminal check straight after a write needs that wait. `labelOf` reduces a
// list to one comparable string, with "-" for a missing id, so that presence, label and absence
// are tested by the same comparison.
std::string labelOf(const std::vector<PaymentMethodModel>& methods, const std::string& id) {
  const auto found = std::find_if(methods.begin(), methods.end(), [&](const auto& m) { return m.id == id; });
  return found == methods.end() ? "-" : found->label;
}

class RemotePaymentMethodRepositoryTest : public testing::RemoteShopFixture {
 protected:
  void SetUp() override {
    RemoteShopFixture::SetUp();
    methods = repository(paymentMethodRepositoryProvider);
  }

  /// Waits until the replica, read through the repository, shows `label` for
  /// the method `id` ("-": no such method) once the change events are applied.
  void awaitReplica(const std::string& id, const std::string& label) {
    // The settled test comes first, so a poll made too early does no read. Each later poll calls
    // getAll again, because a list fetched once would never change.
    runUntil([&] { return terminal->settled() && labelOf(runUntilComplete(methods->getAll()), id) == label; },
             std::chrono::seconds(5), "the replica's payment method " + id);
  }

  std::shared_ptr<PaymentMethodRepository> methods;
};

TEST_F(RemotePaymentMethodRepositoryTest, ReadsAreTheReplicasAndWritesAreCommandsToTheServer) {
  // Stops the test if the provider chose another implementation, since the checks below would then
  // say nothing about commands.
  ASSERT_NE(std::dynamic_pointer_cast<RemotePaymentMethodRepository>(methods), nullptr);
  const std::vector<PaymentMethodModel> loaded = runUntilComplete(methods->getAll());
  // Compared without a wait, so the terminal must already hold the server's methods when SetUp
  // returns.
  EXPECT_EQ(static_cast<std::int64_t>(loaded.size()), count("payment_methods"));
  EXPECT_EQ(labelOf(loaded, "house"), "Cuenta casa");

  // Recorded before the first write, so that the same subscription has to deliver the new card
  // further down.
  auto lists = record(methods->watchAll());
  EXPECT_EQ(awaitValue(lists).size(), loaded.size());

  const PaymentMethodModel card{.id = "card", .label = "Tarjeta", .active = true, .sortOrder = 5};
  const CommandResult created = runUntilComplete(methods->create(card));
  ASSERT_TRUE(created.success) << created.errorMessage.value_or("");
  EXPECT_EQ(text("SELECT label || ' ' || sort_order FROM payment_methods WHERE id = 'card'"), "Tarjeta 5");
  awaitReplica("card", "Tarjeta");
  // The watched list needs a wait of its own: that getAll shows the card does not prove that the
  // stream has emitted it. Only the latest list counts, however many came before.
  runUntil([&] { return labelOf(lists->back(), "card") == "Tarjeta"; }, std::chrono::seconds(5), "the watched list");

  PaymentMethodModel renamed = card;
  renamed.label = "Tarjeta de crédito";
  ASSERT_TRUE(runUntilComplete(methods->update(renamed)).success);
  EXPECT_EQ(text("SELECT label FROM payment_methods WHERE id = 'card'"), "Tarjeta de crédito");
  awaitReplica("card", "Tarjeta de crédito");

  ASSERT_TRUE(runUntilComplete(methods->deleteById("house")).success) << "built-in or not, no check here";
  EXPECT_EQ(text("SELECT COUNT(*) FROM payment_methods WHERE id = 'house'"), "0");
  awaitReplica("house", "-");
}

TEST_F(RemotePaymentMethodRepositoryTest, AMethodWithoutIdIsStoredUnderANewOneAndARefusalChangesNothing) {
  // Taken before both creates, so the final before + 1 means one row for the accepted method and
  // none for the refused one.
  const std::int64_t before = count("payment_methods");
  const CommandResult created = runUntilComplete(methods->create({.label = "Bizum", .active = true, .sortOrder = 9}));
  ASSERT_TRUE(created.success) << created.errorMessage.value_or("");
  // The caller never learns the new id here, so the row is found by its label.
  const std::string id = text("SELECT id FROM payment_methods WHERE label = 'Bizum'");
  // Fails if the missing id was stored as an empty one.
  ASSERT_NE(id, "");
  awaitReplica(id, "Bizum");

  const CommandResult refused = runUntilComplete(methods->create({.id = "blank", .label = ""}));
  EXPECT_FALSE(refused.success);
  EXPECT_TRUE(refused.errorMessage.has_value());
  EXPECT_EQ(count("payment_methods"), before + 1);
  EXPECT_EQ(labelOf(runUntilComplete(methods->getAll()), "blank"), "-");
}

}  // namespace
}  // namespace tarvex
