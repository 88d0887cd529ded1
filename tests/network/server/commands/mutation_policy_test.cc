// SPDX-License-Identifier: MIT
#include "network/server/commands/mutation_policy.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tarvex {
namespace {

// Pins the rules that decide which commands are protected and who may run them. Entity type text
// is first matched to a protected kind, then authorize is run over an ordered list of checks, and
// last isProtectedMutation judges whole commands by type, entity type and custom action. The two
// larger tests are tables whose rows are independent of each other, and each mismatch prints the
// name or the command it came from.
ActorPrincipal actorWithRole(UserRole role) { return ActorPrincipal{.userId = "u1", .userName = "Ana", .role = role}; }

TEST(MutationPolicyTest, ProtectedKindsResolveAsCommandsDo) {
  EXPECT_EQ(MutationPolicy::fromEntityType("sale"), ProtectedEntityType::sale);
  EXPECT_EQ(MutationPolicy::fromEntityType("SALE"), ProtectedEntityType::sale);
  EXPECT_EQ(MutationPolicy::fromEntityType("sAlE"), ProtectedEntityType::sale);
  EXPECT_EQ(MutationPolicy::fromEntityType("return"), ProtectedEntityType::saleReturn);
  // A kind that exists but is not protected and a word that names no kind both give nullopt, so a
  // caller cannot tell them apart from this result.
  EXPECT_EQ(MutationPolicy::fromEntityType("comandaItem"), std::nullopt);
  EXPECT_EQ(MutationPolicy::fromEntityType("cart"), std::nullopt);
  EXPECT_EQ(MutationPolicy::fromEntityType("product"), std::nullopt);
  EXPECT_EQ(MutationPolicy::fromEntityType("nonsense"), std::nullopt);
  EXPECT_TRUE(MutationPolicy::requiresReason("preSale"));
  EXPECT_FALSE(MutationPolicy::requiresReason("customer"));
}

TEST(MutationPolicyTest, AuthorizeTakesTheFirstFailingTest) {
  const ActorPrincipal admin = actorWithRole(UserRole::admin);
  const ActorPrincipal manager = actorWithRole(UserRole::manager);
  const std::string fiveHundred(500, 'x');
  // 250 characters outside the Basic Multilingual Plane are 500 UTF-16 units.
  std::string emoji500;
  for (int i = 0; i < 250; ++i) emoji500 += "\U0001F600";
  struct Case {
    const char* name;
    const ActorPrincipal* actor;
    std::optional<std::string> reason;
    bool requiresReason;
    std::string expected;  // empty: granted
  };
  // The rows follow the order of the checks: actor, role, missing reason, length. A null actor is
  // refused even when no reason is needed, and a manager is refused by role although the reason is
  // good. Length counts after the blanks at both ends are cut: 2 + 500 + 2 characters pass as 500.
  // One more emoji adds two units, 250 * 2 + 2 = 502, and fails.
  const Case cases[] = {
      {"no actor", nullptr, "ok", true, "No hay actor autenticado"},
      {"no actor, no reason needed", nullptr, std::nullopt, false, "No hay actor autenticado"},
      {"manager with a reason", &manager, "a good reason", true, "Rol sin permiso de edición de registros"},
      {"admin without reason", &admin, std::nullopt, true, "Motivo obligatorio"},
      {"admin with a blank reason", &admin, " \t\n\u00a0 ", true, "Motivo obligatorio"},
      {"admin, 500 characters in blanks", &admin, "  " + fiveHundred + "  ", true, ""},
      {"admin, 501 characters", &admin, fiveHundred + "y", true, "Motivo demasiado largo"},
      {"admin, 500 UTF-16 units", &admin, emoji500, true, ""},
      {"admin, 502 UTF-16 units", &admin, emoji500 + "\U0001F600", true, "Motivo demasiado largo"},
      {"admin, no reason needed", &admin, std::nullopt, false, ""},
  };
  for (const Case& c : cases) {
    const AuthorizationDecision decision = MutationPolicy::authorize(c.actor, c.reason, c.requiresReason);
    // An empty expected text stands for a granted decision, and the next check then also demands
    // that a granted decision carries no message.
    EXPECT_EQ(decision.granted, c.expected.empty()) << c.name;
    EXPECT_EQ(decision.message, c.expected) << c.name;
  }
}

TEST(MutationPolicyTest, ClassifiesCommands) {
  struct Case {
    Command command;
    bool isProtected;
  };
  // The same entity type can go either way: creating a sale is free while editing or deleting one
  // is protected, but creating a user is protected already. Custom actions are matched by name
  // without regard to case.
  const Case cases[] = {
      {Command::update(Json::object(), "s1", "Sale"), true},
      {Command::delete_("r1", "return"), true},
      {Command::update(Json::object(), "c1", "cart"), false},
      {Command::delete_("p1", "product"), false},
      {Command::create(Json::object(), "sale"), false},
      {Command::create(Json::object(), "user"), true},
      {Command::custom("createSale", "sale"), false},
      {Command::custom("editSale", "sale"), true},
      {Command::custom("createUser", "user"), true},
      {Command::custom("CREATEUSER", "user"), true},
      {Command::custom("login", "user"), false},
      {Command::custom("updateComandaStatus", "comanda"), false},
      {Command::custom("updateComandaPriority", "comanda"), true},
      {Command::custom("UPDATECOMANDAPRIORITY", "comanda"), true},
      {Command::custom("markAsCancelled", "preSale"), true},
      {Command::custom("markAsPaid", "preSale"), false},
      {Command::custom("updatePurchase", "purchase"), true},
      {Command::custom("updateItemQuantity", "cart"), false},  // carts are not protected
      {Command::custom("updateActive", "fixedExpense"), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isProtectedMutation(c.command), c.isProtected)
        << nameOf(c.command.type) << " " << c.command.entityType << " " << c.command.customAction.value_or("");
  }
  // The factory takes an action name, so a custom command without one has to be made by clearing
  // the field afterwards.
  Command withoutAction = Command::custom("x", "sale");
  withoutAction.customAction.reset();
  EXPECT_TRUE(isProtectedMutation(withoutAction));  // runs as an update
}

}  // namespace
}  // namespace tarvex
