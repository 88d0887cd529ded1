// SPDX-License-Identifier: MIT
#include "network/server/transport/server_certificate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <gio/gio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "network/sync/certificate_fingerprint.h"

namespace tarvex {
namespace {

// Supplies the server's certificate and key from disk, generating them when the stored pair is
// missing or does not load. A new pair is built in memory, encoded as PEM, written to two files
// and then loaded back through the same path a later start takes. The resulting object holds one
// counted reference to the GLib certificate, and its copies share that certificate. Failures while
// generating or storing end in an exception.
constexpr long kValidityDays = 3650;

// These deleters let unique_ptr release OpenSSL objects when fail throws halfway through
// generation.
struct BioFree {
  void operator()(BIO* b) const { BIO_free(b); }
};
struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct X509Free {
  void operator()(X509* x) const { X509_free(x); }
};
struct ExtensionFree {
  void operator()(X509_EXTENSION* e) const { X509_EXTENSION_free(e); }
};

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error("Server certificate: " + what); }

// The callback must return 1 for success, as the PEM writers do.
std::string pemOf(const std::function<int(BIO*)>& write) {
  std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
  if (!bio || write(bio.get()) != 1) fail("could not encode PEM");
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  // The data belongs to the memory BIO, so it is copied out before the BIO is freed on return.
  return std::string(data, static_cast<std::size_t>(size));
}

void addExtension(X509* certificate, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  // Issuer and subject are the same certificate because it signs itself.
  X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
  std::unique_ptr<X509_EXTENSION, ExtensionFree> extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
  // X509_add_ext stores a copy, so the local extension is still freed here; -1 appends it after
  // the earlier ones.
  if (!extension || X509_add_ext(certificate, extension.get(), -1) != 1) fail("could not add an extension");
}

struct GeneratedPair {
  std::string keyPem;
  std::string certificatePem;
};

// Fills in every field before signing, since the signature covers them all; a field changed
// afterwards would invalidate it.
GeneratedPair generate(const std::string& commonName) {
  std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_EC_gen("P-256"));
  if (!key) fail("could not generate a key");

  std::unique_ptr<X509, X509Free> certificate(X509_new());
  if (!certificate) fail("out of memory");
  X509_set_version(certificate.get(), 2);  // v3
  unsigned char serial[16];
  if (RAND_bytes(serial, sizeof serial) != 1) fail("no random source");
  serial[0] &= 0x7F;  // a positive serial number
  BIGNUM* serialNumber = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(serialNumber, X509_get_serialNumber(certificate.get()));
  BN_free(serialNumber);
  X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -24 * 60 * 60);  // tolerates clocks a day behind
  // Counted from now rather than from notBefore, so the whole window is 3651 days: one back and
  // 3650 ahead.
  X509_time_adj_ex(X509_getm_notAfter(certificate.get()), kValidityDays, 0, nullptr);
  X509_set_pubkey(certificate.get(), key.get());

  // This pointer belongs to the certificate and is not freed here; adding the entry changes the
  // subject in place.
  X509_NAME* name = X509_get_subject_name(certificate.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(commonName.c_str()),
                             -1, -1, 0);
  // Copies the name, so it has to follow the CN entry; an equal issuer and subject mark the
  // certificate as self-issued.
  X509_set_issuer_name(certificate.get(), name);
  addExtension(certificate.get(), NID_basic_constraints, "critical,CA:FALSE");
  addExtension(certificate.get(), NID_key_usage, "critical,digitalSignature");
  addExtension(certificate.get(), NID_ext_key_usage, "serverAuth");
  // Returns the signature's size on success, so only 0 means failure.
  if (X509_sign(certificate.get(), key.get(), EVP_sha256()) == 0) fail("could not sign");

  GeneratedPair pair;
  pair.keyPem = pemOf([&](BIO* bio) {
    // Without a cipher the key is written unencrypted, which lets loadPair read it with no
    // passphrase; its protection is the file mode.
    return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
  });
  pair.certificatePem = pemOf([&](BIO* bio) { return PEM_write_bio_X509(bio, certificate.get()); });
  return pair;
}

// Writes through a new file of the given mode next to `path`, then renames it
// over `path`: the file exists either whole or not at all, and its mode is
// set from its creation on.
void writeFile(const std::filesystem::path& path, const std::string& content, mode_t mode) {
  // Being in the same folder keeps both names on one file system, which rename needs to replace
  // the target in one step.
  const std::filesystem::path temporary = path.string() + ".new";
  ::unlink(temporary.c_str());
  // O_EXCL insists on a newly created file, so the mode applies from the start; a leftover from an
  // interrupted run was unlinked just before.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) fail("cannot create " + temporary.string() + ": " + std::strerror(errno));
  std::size_t written = 0;
  // A write may take only part of the data, so the loop continues from the offset reached and
  // retries when a signal interrupts it.
  while (written < content.size()) {
    const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Saved first because close and unlink may overwrite errno.
      const int error = errno;
      ::close(fd);
      ::unlink(temporary.c_str());
      fail("cannot write " + temporary.string() + ": " + std::strerror(error));
    }
    written += static_cast<std::size_t>(n);
  }
  ::fchmod(fd, mode);  // the umask may have narrowed it; never widens beyond `mode`
  ::fsync(fd);
  ::close(fd);
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    fail("cannot store " + path.string() + ": " + std::strerror(error));
  }
}

// Returns a reference the caller owns, or null with the reason in error when that is given.
GTlsCertificate* loadPair(const std::filesystem::path& certificatePath, const std::filesystem::path& keyPath,
                          std::string* error) {
  GError* gerror = nullptr;
  GTlsCertificate* certificate =
      g_tls_certificate_new_from_files(certificatePath.c_str(), keyPath.c_str(), &gerror);
  if (!certificate) {
    if (error) *error = gerror ? gerror->message : "unknown error";
    g_clear_error(&gerror);
  }
  return certificate;
}

}  // namespace

ServerCertificate ServerCertificate::loadOrCreate(const std::filesystem::path& folder, const std::string& commonName) {
  // A folder that could not be created shows up later, when writeFile fails to create its file
  // there.
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  const std::filesystem::path certificatePath = folder / kCertificateFile;
  const std::filesystem::path keyPath = folder / kKeyFile;

  if (std::filesystem::exists(certificatePath) && std::filesystem::exists(keyPath)) {
    std::string error;
    // A pair that does not load falls through and is replaced, which changes the fingerprint
    // clients have pinned.
    if (GTlsCertificate* existing = loadPair(certificatePath, keyPath, &error)) {
      // A key left readable by others (an older copy, a restore) is narrowed again.
      ::chmod(keyPath.c_str(), 0600);
      return ServerCertificate(existing, certificatePath, keyPath);
    }
  }

  const GeneratedPair pair = generate(commonName);
  // If neither file existed and the run stops between these writes, only the key is left, and the
  // next start generates a new pair.
  writeFile(keyPath, pair.keyPem, 0600);
  writeFile(certificatePath, pair.certificatePem, 0644);
  std::string error;
  GTlsCertificate* created = loadPair(certificatePath, keyPath, &error);
  if (!created) fail("cannot load the new certificate: " + error);
  return ServerCertificate(created, certificatePath, keyPath);
}

// Takes over the caller's reference without adding one; the destructor releases it.
ServerCertificate::ServerCertificate(GTlsCertificate* certificate, std::filesystem::path certificatePath,
                                     std::filesystem::path keyPath)
    : certificate_(certificate),
      fingerprint_(certificateFingerprint(certificate)),
      certificatePath_(std::move(certificatePath)),
      keyPath_(std::move(keyPath)) {}

ServerCertificate::ServerCertificate(const ServerCertificate& other)
    : certificate_(other.certificate_ ? G_TLS_CERTIFICATE(g_object_ref(other.certificate_)) : nullptr),
      fingerprint_(other.fingerprint_),
      certificatePath_(other.certificatePath_),
      keyPath_(other.keyPath_) {}

ServerCertificate& ServerCertificate::operator=(const ServerCertificate& other) {
  if (this == &other) return *this;
  // The new reference is taken and the old one dropped, so each object keeps exactly one for its
  // destructor to release.
  if (other.certificate_) g_object_ref(other.certificate_);
  if (certificate_) g_object_unref(certificate_);
  certificate_ = other.certificate_;
  fingerprint_ = other.fingerprint_;
  certificatePath_ = other.certificatePath_;
  keyPath_ = other.keyPath_;
  return *this;
}

ServerCertificate::~ServerCertificate() {
  if (certificate_) g_object_unref(certificate_);
}

}  // namespace tarvex
