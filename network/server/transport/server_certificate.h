// SPDX-License-Identifier: MIT
#pragma once
// The sync server's TLS identity: a self-signed certificate and its private
// key, made once in the application's data folder and reused on every later
// start, so that clients can pin its fingerprint.
#include <filesystem>
#include <string>

typedef struct _GTlsCertificate GTlsCertificate;

namespace tarvex {

class ServerCertificate {
 public:
  static constexpr const char* kCertificateFile = "server_certificate.pem";
  static constexpr const char* kKeyFile = "server_key.pem";

  /// The pair in `folder` when both files are there and load; otherwise a new
  /// EC P-256 key and a certificate for `commonName`, valid ten years. The key
  /// file is created with mode 0600 (never readable by others, not even while
  /// it is written). @throw std::runtime_error when neither works.
  static ServerCertificate loadOrCreate(const std::filesystem::path& folder, const std::string& commonName);

  ServerCertificate(const ServerCertificate& other);
  ServerCertificate& operator=(const ServerCertificate& other);
  ~ServerCertificate();

  /// The certificate with its key, for the TLS listener (owned by this object).
  GTlsCertificate* tlsCertificate() const noexcept { return certificate_; }
  /// The SHA-256 digest of the certificate's DER form as users compare it on
  /// screens: 32 upper-case hexadecimal pairs joined by ":" ("3F:A0:…").
  const std::string& fingerprint() const noexcept { return fingerprint_; }
  const std::filesystem::path& certificatePath() const noexcept { return certificatePath_; }
  const std::filesystem::path& keyPath() const noexcept { return keyPath_; }

 private:
  ServerCertificate(GTlsCertificate* certificate, std::filesystem::path certificatePath, std::filesystem::path keyPath);

  GTlsCertificate* certificate_ = nullptr;
  std::string fingerprint_;
  std::filesystem::path certificatePath_;
  std::filesystem::path keyPath_;
};

}  // namespace tarvex
