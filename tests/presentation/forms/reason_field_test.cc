// SPDX-License-Identifier: MIT
// The one rule of a protected change's reason, as every reason field, the
// repositories and the server judge it: trimmed, not blank, at most 500
// UTF-16 code units, so 500 accented letters pass and 251 emoji do not.
#include "presentation/forms/reason_field.h"

#include <gtest/gtest.h>

#include "core/l10n/app_localizations.h"
#include "core/l10n/refusal.h"
#include "network/server/commands/mutation_policy.h"
#include "repositories/frame/required_reason.h"

namespace tarvex {
namespace {

std::string reasonRepeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(ReasonFieldTest, OneRuleForEveryReasonFieldTheRepositoriesAndTheServer) {
  struct Case {
    const char* what;
    std::string reason;
    std::optional<std::string> fault;  // the text a field shows; none: accepted
    std::string stored;                // what is sent and stored when accepted
  };
  const std::string accented500 = reasonRepeated("é", 500);  // 1000 bytes, 500 units
  const std::string emoji250 = reasonRepeated("😀", 250);    // 500 units
  const std::vector<Case> cases = {
      {"empty", "", "Motivo obligatorio", ""},
      {"ASCII blanks", " \t\n ", "Motivo obligatorio", ""},
      {"Unicode spaces only", "\u00a0\u3000\u2009", "Motivo obligatorio", ""},
      {"a reason", "  Cobro duplicado\u00a0", std::nullopt, "Cobro duplicado"},
      {"500 ASCII letters", reasonRepeated("a", 500), std::nullopt, reasonRepeated("a", 500)},
      {"501 ASCII letters", reasonRepeated("a", 501), "Motivo demasiado largo", ""},
      {"300 accented letters", reasonRepeated("ñ", 300), std::nullopt, reasonRepeated("ñ", 300)},
      {"500 accented letters", accented500, std::nullopt, accented500},
      {"500 accented letters between blanks", "   " + accented500 + "\u00a0 ", std::nullopt, accented500},
      {"501 accented letters", accented500 + "é", "Motivo demasiado largo", ""},
      {"250 emoji", emoji250, std::nullopt, emoji250},
      {"251 emoji", emoji250 + "😀", "Motivo demasiado largo", ""},
  };
  const ActorPrincipal administrator{.userId = "u-ana", .userName = "Ana", .role = UserRole::admin};
  const FormValidator<std::string> validator = reasonFieldValidator();
  const ValidationMessages messages = reasonFieldMessages();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(reasonFaultText(c.reason), c.fault);
    EXPECT_EQ(isAcceptableReason(c.reason), !c.fault.has_value());
    const std::optional<std::string> key = validator(c.reason);
    EXPECT_EQ(key ? std::optional(messages.at(*key)()) : std::nullopt, c.fault);

    const AuthorizationDecision server = MutationPolicy::authorize(&administrator, c.reason, true);
    EXPECT_EQ(server.granted, !c.fault.has_value());
    if (c.fault) {
      EXPECT_EQ(server.message, *c.fault);
      try {
        requiredReason(c.reason);
        ADD_FAILURE() << "accepted by the repositories";
      } catch (const Refusal& refusal) {
        EXPECT_EQ(refusal.message(*currentL10n()), *c.fault);
      }
    } else {
      EXPECT_EQ(requiredReason(c.reason), c.stored);
    }
  }
}

}  // namespace
}  // namespace tarvex
