// SPDX-License-Identifier: MIT
#include "presentation/sync/server_address_rules.h"

#include <gtest/gtest.h>

#include "core/l10n/app_localizations.h"

namespace tarvex {
namespace {

// Checks the rules for a server address typed by hand. serverAddressError returns the message of
// the first rule that fails, or nothing for a valid address; parseTypedServerAddress splits a
// valid one into host and port; filterServerAddressInput drops characters that do not belong in
// one. The expected texts come mostly from the same localizations that the rules receive.
TEST(ServerAddressRulesTest, TheFirstFailingRuleGivesItsMessage) {
  const auto l10n = currentL10n();
  const std::string host(l10n->validationHostRequired()), format(l10n->sFormatoInvalidoUsaIpPuerto()),
      missing(l10n->sFaltaLaDireccionIp()), octets(l10n->sLaIpDebeTener4OctetosEj192()),
      port(l10n->sPuertoInvalidoDebeEstarEntre1Y65535());
  const struct {
    const char* text;
    std::optional<std::string> error;
  } cases[] = {
      {"", host},
      {"   ", host},
      {"192.168.1.100", std::nullopt},
      {"  192.168.1.100:8080  ", std::nullopt},
      {"10.0.0.1 : 9000", std::nullopt},
      {"0.0.0.0:1", std::nullopt},
      {"255.255.255.255:65535", std::nullopt},
      {"192.168.1", octets},
      {"192.168.1.1.1", octets},
      {"192.168..1", "Octeto inválido: \"\". Debe estar entre 0 y 255"},
      {"192.168.1.256", "Octeto inválido: \"256\". Debe estar entre 0 y 255"},
      {"300.168.1.999", "Octeto inválido: \"300\". Debe estar entre 0 y 255"},
      {"192.168.1.100:", port},
      {"192.168.1.100:0", port},
      {"192.168.1.100:65536", port},
      {"192.168.1.100:80:80", format},
      {":8080", missing},
      {"192.168.1.256:99999", "Octeto inválido: \"256\". Debe estar entre 0 y 255"},
  };
  for (const auto& c : cases) EXPECT_EQ(serverAddressError(*l10n, c.text), c.error) << '"' << c.text << '"';
}

TEST(ServerAddressRulesTest, AnAddressWithoutAPortTakes8080AndSpacesAreTrimmed) {
  const auto plain = parseTypedServerAddress(" 192.168.1.100 ");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->host, "192.168.1.100");
  EXPECT_EQ(plain->port, 8080);
  const auto withPort = parseTypedServerAddress("10.0.0.2 : 9001");
  ASSERT_TRUE(withPort);
  EXPECT_EQ(withPort->host, "10.0.0.2");
  EXPECT_EQ(withPort->port, 9001);
  // Three octets: an invalid address gives no result instead of a partial one.
  EXPECT_FALSE(parseTypedServerAddress("10.0.0"));
}

TEST(ServerAddressRulesTest, OnlyDigitsPointsAndColonsCanBeTyped) {
  // Letters, the blank and the line break are dropped, which joins "80 80" into 8080.
  EXPECT_EQ(filterServerAddressInput("abc192.168.x1.1:80 80\n"), "192.168.1.1:8080");
}

}  // namespace
}  // namespace tarvex
