// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "data/utils/base64.h"
#include "presentation/images/avatar_rules.h"
#include "presentation/images/business_logo.h"

namespace tarvex {
namespace {

// Covers the fallbacks behind a person's avatar and a business's logo. Initials come from the
// first and last word of a name, with a question mark when there is no word at all; the kit size
// comes from the diameter; and a logo comes from base64 text or is absent. Bad input leads to a
// plain result here, not to an exception.
TEST(AvatarRules, InitialsOfTheFirstAndLastPartInUpperCase) {
  struct Case {
    const char* name;
    const char* initials;
  };
  const Case cases[] = {
      {"Ana María Pérez", "AP"}, {"ana", "A"},        {"", "?"},         {"  luis  ", "L"},
      {"élodie durand", "ÉD"},   {"ñandú", "Ñ"},      {"Ana  Pérez", "AP"}, {"   ", "?"},
      {"josé de la cruz", "JC"},
  };
  for (const Case& c : cases) EXPECT_EQ(avatarInitials(c.name), c.initials) << '"' << c.name << '"';
}

// Both limits belong to the smaller size: 32 is still small while 32.5 is medium, and 48 is still
// medium. None of these diameters leads to large, whose look is checked only by naming it.
TEST(AvatarRules, TheDiameterDecidesTheKitSizeWhenNoneIsGiven) {
  struct Case {
    double diameter;
    AvatarKitSize size;
  };
  const Case cases[] = {{24, AvatarKitSize::small},  {32, AvatarKitSize::small},       {32.5, AvatarKitSize::medium},
                        {44, AvatarKitSize::medium}, {48, AvatarKitSize::medium},      {64, AvatarKitSize::extraLarge},
                        {96, AvatarKitSize::extraLarge}};
  for (const Case& c : cases) EXPECT_EQ(avatarKitSizeFor(c.diameter), c.size) << c.diameter;
  EXPECT_EQ(avatarKitLook(AvatarKitSize::small), (AvatarKitLook{32, 12}));
  EXPECT_EQ(avatarKitLook(AvatarKitSize::medium), (AvatarKitLook{40, 16}));
  EXPECT_EQ(avatarKitLook(AvatarKitSize::large), (AvatarKitLook{56, 20}));
  EXPECT_EQ(avatarKitLook(AvatarKitSize::extraLarge), (AvatarKitLook{80, 28}));
}

TEST(BusinessLogo, DecodesStandardBase64AndGivesNoLogoForAnythingElse) {
  // Seven bytes leave one over after two groups of three, so the encoded text needs padding, and
  // the 0 and 255 show that the bytes are not handled as text.
  const Bytes logo{0x89, 'P', 'N', 'G', 0, 255, 17};
  EXPECT_EQ(BusinessLogo::decode(base64Encode(logo)), logo);
  for (const std::optional<std::string>& broken :
       {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("no es base64!"),
        std::optional<std::string>("iVBORw0"), std::optional<std::string>("iVBO*w0K")})
    EXPECT_FALSE(BusinessLogo::decode(broken)) << broken.value_or("(none)");
}

}  // namespace
}  // namespace tarvex
