// SPDX-License-Identifier: MIT
#pragma once
// The screenshot fixtures' sync server identity: a self-signed certificate and
// its key, made once for the tests and never used anywhere else. Placed in a
// server's data folder before it starts, it is loaded as a stored identity,
// so the screens show the same fingerprint on every run.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string_view>

#include "network/server/transport/server_certificate.h"

namespace tarvex::testing {

inline constexpr std::string_view kTestServerKeyPem = R"(
-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgfprHW3hPRgYJIUda
4ixz3Tfd44BzYZo9Bv0kTY1lgBGhRANCAASreIgE8JKoO6YJh8H+FUnoNVrgQ0BC
Q6nk1/eYHUdWDxHu5hU5H9MdqEYinpHqyLjIEKofyU5LSDxD2423SvOa
-----END PRIVATE KEY-----
)";

inline constexpr std::string_view kTestServerCertificatePem = R"(
-----BEGIN CERTIFICATE-----
MIIBIjCByAIBATAKBggqhkjOPQQDAjAcMRowGAYDVQQDDBFUYXJ2ZXggUE9TIFNl
cnZlcjAgFw0yMDAxMDEwMDAwMDBaGA8yMTIwMDEwMTAwMDAwMFowHDEaMBgGA1UE
AwwRVGFydmV4IFBPUyBTZXJ2ZXIwWTATBgcqhkjOPQIBBggqhkjOPQMBBwNCAASr
eIgE8JKoO6YJh8H+FUnoNVrgQ0BCQ6nk1/eYHUdWDxHu5hU5H9MdqEYinpHqyLjI
EKofyU5LSDxD2423SvOaMAoGCCqGSM49BAMCA0kAMEYCIQC+XfW3CPuJ8hzyWIvU
B9yI1swi0nFpnYMvEfROme9WrQIhANCyGkbL5vQfF1rDbmpsj5jv+bA/BIu9PjqC
WJze6kJe
-----END CERTIFICATE-----
)";

/// Writes the pair where a server on `dataFolder` looks for its stored identity.
inline void placeTestServerCertificate(const std::filesystem::path& dataFolder) {
  std::filesystem::create_directories(dataFolder);
  const auto write = [&](const char* name, std::string_view pem) {
    std::ofstream(dataFolder / name, std::ios::binary | std::ios::trunc) << pem.substr(1);  // without the first newline
  };
  write(ServerCertificate::kKeyFile, kTestServerKeyPem);
  ::chmod((dataFolder / ServerCertificate::kKeyFile).c_str(), 0600);
  write(ServerCertificate::kCertificateFile, kTestServerCertificatePem);
}

}  // namespace tarvex::testing
