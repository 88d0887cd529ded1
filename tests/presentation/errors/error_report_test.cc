// SPDX-License-Identifier: MIT
#include "presentation/errors/error_report.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/l10n/app_exception.h"
#include "core/utils/utf16_length.h"
#include "presentation/errors/secret_masking.h"
#include "presentation/support/support_contact.h"
#include "support/local_time.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using std::chrono::system_clock;

// 2026-03-05 14:07:09 UTC.
const system_clock::time_point kAt = system_clock::time_point(std::chrono::seconds(1772719629));

// Fixes the two things that vary between machines, the app version and the local time zone, so
// that the tests can compare whole reports character by character. The zone is a member and so
// holds for the whole test.
class ErrorReportTest : public ::testing::Test {
 protected:
  void SetUp() override { setAppVersionSource([] { return std::string("1.4.0+12"); }); }
  void TearDown() override { setAppVersionSource(nullptr); }
  testing::ScopedTimeZone utc{"UTC0"};
};

TEST_F(ErrorReportTest, TheReportListsAppVersionPlatformTimeErrorAndTheTraceWhenKnown) {
  const auto error = std::make_exception_ptr(std::runtime_error("Bad state: no printer"));
  EXPECT_EQ(buildErrorReportAt(error, "#0 main\n#1 start", kAt + 120ms),
            "App: Tarvex POS\nVersion: 1.4.0+12\nPlatform: linux\nTime: 2026-03-05T14:07:09.120\n\n"
            "Error: Bad state: no printer\n\nStack trace:\n#0 main\n#1 start");
  // With no trace the heading "Stack trace:" goes as well, and the report ends with the newline
  // after the error. Whole seconds still print three decimals.
  EXPECT_EQ(buildErrorReportAt(error, std::nullopt, kAt),
            "App: Tarvex POS\nVersion: 1.4.0+12\nPlatform: linux\nTime: 2026-03-05T14:07:09.000\n\n"
            "Error: Bad state: no printer\n");
}

TEST_F(ErrorReportTest, MicrosecondsAppearOnlyWhenNotZero) {
  // 120,345 microseconds need six decimals; 5 ms has no microsecond part and is padded to three.
  EXPECT_EQ(formatReportTime(kAt + 120345us), "2026-03-05T14:07:09.120345");
  EXPECT_EQ(formatReportTime(kAt + 5ms), "2026-03-05T14:07:09.005");
  // In a POSIX zone string the sign is reversed: CET-1 lies one hour ahead of UTC, so 14:07 reads
  // as 15:07. The report's time is local and carries no offset.
  testing::ScopedTimeZone madrid("CET-1");
  EXPECT_EQ(formatReportTime(kAt), "2026-03-05T15:07:09.000");
}

TEST_F(ErrorReportTest, AVersionThatCannotBeReadIsUnknown) {
  // A source that throws must not cost the user the report, so the version line falls back to
  // "unknown". The call below also passes a null error, which still yields a report.
  setAppVersionSource([]() -> std::string { throw std::runtime_error("no package information"); });
  EXPECT_NE(buildErrorReportAt(nullptr, std::nullopt, kAt).find("\nVersion: unknown\n"), std::string::npos);
  // A null source selects the built-in version, which has the form version+number.
  setAppVersionSource(nullptr);
  EXPECT_NE(appVersion().find('+'), std::string::npos);  // the build's version and number
}

TEST_F(ErrorReportTest, TheReportMasksSecretsInTheErrorAndTheTrace) {
  const std::string hash = "pbkdf2:100000:" + std::string(64, 'c') + ":" + std::string(64, 'd');
  // The secrets sit in an error wrapped inside an AppException, so the report has to unwrap it and
  // mask the inner text. Finding "pbkdf2:***" below proves that this text really got into the
  // report and was not merely left out.
  const auto error = std::make_exception_ptr(AppException::unknown(std::make_exception_ptr(std::runtime_error(
      R"(createUser {"password": "s3cret-pw"} -> )" + hash + " ; nmcli passwd-file 802-11-wireless-security.psk:wlan-pass-77"))));
  const std::string report = buildErrorReportAt(error, "#3 save(password=s3cret-pw)\n#4 WIFI:S:Caja;T:WPA;P:wlan-pass-77;;", kAt);
  for (const char* secret : {"s3cret-pw", "wlan-pass-77", "cccccccc", "dddddddd"})
    EXPECT_EQ(report.find(secret), std::string::npos) << secret << " in:\n" << report;
  EXPECT_NE(report.find("pbkdf2:***"), std::string::npos);
  EXPECT_NE(report.find("WIFI:S:Caja;T:WPA;P:***;;"), std::string::npos);
}

TEST(SecretMasking, MasksTheValuesOfSecretKeysAndStoredHashesAndNothingElse) {
  struct Case {
    std::string text;
    std::string masked;
  };
  // The rows vary where a value ends. An escaped quote or an escaped semicolon belongs to the
  // value, a query parameter stops at the ampersand, and a password in JSON nested in a string
  // ends at the backslash before its quote. Keys match in any of these spellings, such as
  // newPassword or Password. A hash keeps its algorithm's name but loses both parts after it. P:
  // is masked only within a WIFI: code, wherever it stands there, which is why the last row is
  // untouched.
  const std::vector<Case> cases = {
      {R"({"password": "a b\"c", "name": "x"})", R"({"password": "***", "name": "x"})"},
      {R"({"newPassword":"p1","currentPassword":"p2"})", R"({"newPassword":"***","currentPassword":"***"})"},
      {R"(data: "{\"password\":\"inner\"}")", R"(data: "{\"password\":\"***\"}")"},
      {"login?user=ana&password=abc123&x=1", "login?user=ana&password=***&x=1"},
      {"{name: ana, Password: abc123}", "{name: ana, Password: ***}"},
      {"stored sha256:0a1b2c:ffee and more", "stored sha256:*** and more"},
      {"802-11-wireless-security.psk:clave\n", "802-11-wireless-security.psk:***\n"},
      {R"(WIFI:S:My\;Shop;T:WPA;P:pa\;ss;;)", R"(WIFI:S:My\;Shop;T:WPA;P:***;;)"},
      {"WIFI:P:first;S:x;;", "WIFI:P:***;S:x;;"},
      // Texts about a secret, without one, stay as they are.
      {"Invalid argument (password): debe tener entre 8 y 63 caracteres",
       "Invalid argument (password): debe tener entre 8 y 63 caracteres"},
      {"HotspotConfig(ssid: Tienda, password: ***)", "HotspotConfig(ssid: Tienda, password: ***)"},
      {"key-mgmt wpa-psk; SHA-256 fingerprint 3F:A0", "key-mgmt wpa-psk; SHA-256 fingerprint 3F:A0"},
      {"P:not a join code;", "P:not a join code;"},
  };
  for (const Case& c : cases) EXPECT_EQ(maskSecrets(c.text), c.masked) << c.text;
}

TEST(ErrorReportMailto, AReportUpTo1800UnitsGoesWholeALongerOneKeepsItsEnds) {
  const std::string exact(1800, 'x');
  EXPECT_EQ(truncateReportForMailto(exact), exact);

  // One unit over the limit: 900 + 1 + 900. The cut keeps the first 900 and the last 897, joined
  // by a newline, an ellipsis and a newline, so 900 + 3 + 897 = 1800. The M in the middle is
  // dropped.
  const std::string longer = std::string(900, 'h') + "M" + std::string(900, 't');  // 1,801
  const std::string cut = truncateReportForMailto(longer);
  EXPECT_EQ(utf16Length(cut), 1800u);
  EXPECT_EQ(cut, std::string(900, 'h') + "\n\u2026\n" + std::string(897, 't'));

  // Counted in UTF-16 units, not bytes: 1,800 "é" (3,600 bytes) stay whole,
  // and a cut never splits a character.
  std::string accents;
  for (int i = 0; i < 1800; ++i) accents += "\u00e9";
  EXPECT_EQ(truncateReportForMailto(accents), accents);
  const std::string cutAccents = truncateReportForMailto(accents + "\u00e9");
  EXPECT_EQ(utf16Length(cutAccents), 1800u);
  // Each é takes two bytes in UTF-8, so the first four bytes must be two whole characters.
  EXPECT_EQ(cutAccents.substr(0, 4), "\u00e9\u00e9");
}

TEST(ErrorReportMailto, TheLinkGoesToTheSupportAddressWithSubjectAndBodyEncoded) {
  // The contact settings outlast the test, so they are reset to empty at its end.
  SupportContact::useSettings({.email = "soporte@tarvex.test", .telegram = "", .whatsapp = ""});
  // Spaces become %20 rather than a plus sign, and characters outside ASCII are encoded byte by
  // byte from UTF-8: ñ gives %C3%B1 and the long dash three groups. The address itself goes in
  // unencoded.
  EXPECT_EQ(buildErrorReportMailto("Error: a b&c=d\n100%ñ", "Tarvex POS — reporte"),
            "mailto:soporte@tarvex.test?subject=Tarvex%20POS%20%E2%80%94%20reporte"
            "&body=Error%3A%20a%20b%26c%3Dd%0A100%25%C3%B1");
  // Letters, digits and the marks up to the closing parenthesis pass through; the four after it
  // would alter the link's structure or meaning and are escaped.
  EXPECT_EQ(encodeUriComponent("AZaz09-_.!~*'()?/#+"), "AZaz09-_.!~*'()%3F%2F%23%2B");
  SupportContact::useSettings({});
}

}  // namespace
}  // namespace tarvex
