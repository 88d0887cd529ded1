// SPDX-License-Identifier: MIT
#pragma once
// The fingerprint by which both ends of the sync wire name the server's TLS
// certificate: the server shows it, clients pin it.
#include <cstddef>
#include <string>

typedef struct _GTlsCertificate GTlsCertificate;

namespace tarvex {

/// The SHA-256 digest of a DER certificate as users compare it on screens:
/// 32 upper-case hexadecimal pairs joined by ":" ("3F:A0:…").
std::string certificateFingerprint(const unsigned char* der, std::size_t size);
/// The fingerprint of any GTlsCertificate (the server's own, or a peer's);
/// empty when it has no DER form.
std::string certificateFingerprint(GTlsCertificate* certificate);

}  // namespace tarvex
