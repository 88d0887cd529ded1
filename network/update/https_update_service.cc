// SPDX-License-Identifier: MIT
#include "network/update/https_update_service.h"

#include <fcntl.h>
#include <libsoup/soup.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

#include "core/async/cancellation.h"
#include "core/async/completion.h"
#include "core/l10n/app_localizations.h"
#include "core/utils/app_logger.h"
#include "network/client/call_cancellable.h"
#include "network/client/certificate_pin.h"
#include "network/update/archive_hash.h"
#include "network/update/update_install.h"
#include "network/update/version_order.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;

// Takes an update from the manifest to the restart, as coroutines. fetchManifest and
// downloadInstaller both send their requests through openFollowing; the first verifies the
// manifest's bytes before parsing them, the second yields the archive path that installUpdate
// takes together with a hash. installUpdate stores the new launcher in relaunchPath_, which
// relaunchApp prefers as its target. Hash checks of finished files, installs and rollbacks run on
// the files_ worker. activeDownload_ and cancelledByUser_ link a running download to
// cancelDownload and decide which error its failure becomes.
constexpr int kMaxUpdateRedirects = 5;
constexpr std::size_t kMaxManifestBytes = 1024 * 1024;
// Well above the 64 bytes of a valid signature; a body of another length within this cap is read
// and then refused by the verifier.
constexpr std::size_t kMaxSignatureBytes = 4096;
// At most 256 KiB for each read, which is also the largest step between two progress calls.
constexpr gsize kDownloadChunk = 256 * 1024;

struct UpdateDigestFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// Accepts absolute addresses only, since g_uri_parse fails on relative ones. The scheme is
// compared without regard to case, and an address with no host, such as "https:version.json", is
// refused.
bool isHttps(const std::string& url) {
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (uri == nullptr) return false;
  const bool https = g_ascii_strcasecmp(g_uri_get_scheme(uri), "https") == 0 && g_uri_get_host(uri) != nullptr;
  g_uri_unref(uri);
  return https;
}

/// An answer with its head read, and the address it came from.
struct OpenedAnswer {
  HttpAnswer answer;
  std::string url;
};

/// GET `url`, following at most five redirects by hand, each to HTTPS only.
/// @throw InsecureUpdateAddress, HttpTransportError, std::runtime_error (too many redirects)
Task<OpenedAnswer> openFollowing(HttpClient& http, std::string url, GCancellable* cancellable) {
  // hop counts the redirects followed so far. The HTTPS check stands at the top of the loop, so it
  // covers the first address and each redirect target before a request goes out.
  for (int hop = 0;; ++hop) {
    if (!isHttps(url)) {
      AppLogger::warning("Update address refused, not HTTPS: " + url, "update");
      throw InsecureUpdateAddress(std::string(currentL10n()->updateRedirectNotHttps()));
    }
    // The client must not follow redirects itself, or their targets would skip the check above.
    auto sending = http.get({.url = url, .followRedirects = false}, cancellable, "Invalid update address: " + url);
    HttpAnswer answer = co_await std::move(sending);
    if (!SOUP_STATUS_IS_REDIRECTION(answer.status())) co_return OpenedAnswer{std::move(answer), url};
    const std::optional<std::string> location = answer.header("Location");
    // A 3xx answer without a Location goes back as it is; callers see a status other than 200 and
    // treat it as a failure.
    if (!location) co_return OpenedAnswer{std::move(answer), url};
    // With the limit at 5, hop is 5 on the sixth request; one more redirect makes 6 > 5 and
    // throws.
    if (hop + 1 > kMaxUpdateRedirects) throw std::runtime_error("too many redirects");
    GError* error = nullptr;
    // Location may be relative: "../b.zip" seen from the path /v1/a.zip becomes /b.zip on the same
    // host.
    char* next = g_uri_resolve_relative(url.c_str(), location->c_str(), G_URI_FLAGS_NONE, &error);
    if (next == nullptr) {
      // The message is copied before g_clear_error frees it.
      const std::string text = error ? error->message : "bad redirect";
      g_clear_error(&error);
      throw std::runtime_error(text);
    }
    url = next;
    g_free(next);
  }
}

}  // namespace

// The outcome of getSmall: body stays empty unless status is 200.
struct HttpsUpdateService::Fetched {
  int status = 0;
  std::string body;
};

// The version comes from the manifest and becomes part of a path in the download folder, so it has
// to pass isInstallableVersion before it is joined into the name.
std::string updateArchiveFileName(std::string_view version) {
  if (!isInstallableVersion(version))
    throw ManifestFormatError("Invalid version string from manifest: " + std::string(version));
  return "tarvexpos-linux-" + std::string(version) + ".zip";
}

void relaunchProcess(const fs::path& launcher) {
  AppLogger::info("Reiniciando app: " + launcher.string(), "update");
  // g_spawn_async wants a null-terminated argument list. The null folder and environment below let
  // the child inherit both from this process.
  gchar* argv[] = {const_cast<gchar*>(launcher.c_str()), nullptr};
  GError* error = nullptr;
  if (!g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &error)) {
    const std::string text = error ? error->message : "spawn failed";
    g_clear_error(&error);
    throw std::runtime_error(text);
  }
  // This just schedules the exit: relaunchProcess returns at once, and the process ends when the
  // main loop runs the timer. _exit skips destructors and exit handlers and does not flush stdio,
  // hence the fflush before it.
  g_timeout_add(500, [](gpointer) -> gboolean {
    std::fflush(nullptr);
    ::_exit(0);
  }, nullptr);
}

// options_ is declared first in the class, so it is filled before verifier_ and http_ read from
// it. A malformed key makes the verifier throw, and no service is built.
HttpsUpdateService::HttpsUpdateService(HttpsUpdateOptions options)
    : options_(std::move(options)),
      verifier_(options_.publicKeyHex),
      http_(HttpClientOptions{.trust = HttpTrust::authorities, .pin = options_.trustedPin}),
      files_(std::make_unique<Worker>("update-files")) {
  // fetchManifest and downloadInstaller dereference the clock without a check, so it must be set
  // here.
  if (!options_.clock) options_.clock = systemClock();
}

// Cancels without releasing: the reference belongs to the EndDownload guard in downloadInstaller.
HttpsUpdateService::~HttpsUpdateService() {
  if (activeDownload_) g_cancellable_cancel(activeDownload_);
}

// Reads a whole answer into memory, up to maxBytes. A status other than 200 returns without the
// body being read, and the caller decides what it means: no manifest in one case, no signature in
// the other.
Task<HttpsUpdateService::Fetched> HttpsUpdateService::getSmall(std::string url, std::size_t maxBytes,
                                                              GCancellable* cancellable) {
  auto opening = openFollowing(http_, url, cancellable);
  OpenedAnswer opened = co_await std::move(opening);
  Fetched fetched;
  fetched.status = opened.answer.status();
  if (fetched.status != SOUP_STATUS_OK) co_return fetched;
  auto reading = opened.answer.readAll(maxBytes, cancellable, "The answer of " + opened.url);
  const Bytes body = co_await std::move(reading);
  fetched.body.assign(body.begin(), body.end());
  co_return fetched;
}

Task<std::optional<UpdateManifest>> HttpsUpdateService::fetchManifest() {
  // One call object serves both requests, so manifestLimit bounds their sum and not each of them.
  CallCancellable call(nullptr, *options_.clock, options_.manifestLimit);
  call.cancelOnStop(co_await currentStopToken());
  Fetched manifest;
  Fetched signature;
  try {
    auto gettingManifest = getSmall(options_.manifestUrl, kMaxManifestBytes, call.get());
    manifest = co_await std::move(gettingManifest);
    if (manifest.status != SOUP_STATUS_OK) {
      AppLogger::warning("Manifest fetch failed: HTTP " + std::to_string(manifest.status), "update");
      co_return std::nullopt;
    }
    auto gettingSignature = getSmall(manifestSignatureUrl(options_.manifestUrl), kMaxSignatureBytes, call.get());
    signature = co_await std::move(gettingSignature);
  } catch (const InsecureUpdateAddress&) {
    // Passed on so that the caller can tell a refused address from a manifest that could not be
    // fetched, which gives nullopt.
    throw;
  } catch (const OperationCancelled&) {
    throw;
  } catch (const HttpTransportError& failure) {
    // A cancelled transport has two causes here. When the deadline fired, timedOut() is true and
    // the result is nullopt; otherwise the caller stopped the task, and that must surface as
    // OperationCancelled.
    if (failure.cancelled() && !call.timedOut()) throw OperationCancelled();
    AppLogger::warning(std::string("Manifest fetch error: ") + (call.timedOut() ? "timed out" : failure.what()),
                       "update");
    co_return std::nullopt;
  } catch (const std::exception& failure) {
    AppLogger::warning(std::string("Manifest fetch error: ") + failure.what(), "update");
    co_return std::nullopt;
  }
  // The network part is over. verify below stands outside the try blocks, so its
  // ManifestSignatureError reaches the caller and does not turn into nullopt.
  call.endDeadline();
  // A missing signature (404 and the like) is an unsigned manifest.
  verifier_.verify(manifest.body, signature.status == SOUP_STATUS_OK ? signature.body : std::string());
  // Runs after verify has returned, so unverified bytes do not reach the parser. Just
  // ManifestTypeError becomes nullopt; other exceptions from the parser pass on.
  try {
    co_return UpdateManifest::parse(manifest.body);
  } catch (const ManifestTypeError& failure) {
    AppLogger::warning(std::string("Manifest fetch error: ") + failure.what(), "update");
    co_return std::nullopt;
  }
}

// Creates the folder or takes over an existing one, and throws unless it ends up as a real folder
// of this user with mode 0700.
void HttpsUpdateService::preparePrivateFolder() const {
  std::error_code failed;
  fs::create_directories(options_.downloadFolder, failed);
  if (failed) throw std::runtime_error(options_.downloadFolder.string() + ": " + failed.message());
  struct stat seen {};
  // lstat does not follow links, so a symbolic link in the folder's place fails the S_ISDIR test
  // even when it points to a folder.
  if (::lstat(options_.downloadFolder.c_str(), &seen) != 0 || !S_ISDIR(seen.st_mode) || seen.st_uid != ::getuid())
    throw std::runtime_error(options_.downloadFolder.string() + ": not a folder of this user");
  // Needed for an existing folder too, whose mode may be wider; create_directories leaves that
  // mode alone.
  if (::chmod(options_.downloadFolder.c_str(), 0700) != 0)
    throw std::runtime_error(options_.downloadFolder.string() + ": " + std::strerror(errno));
}

// Checks the manifest's values, streams the archive to disk while hashing it, and returns the path
// once the hash matches. What fails inside the try block deletes the file and leaves through the
// catch below, which picks the error type; what throws before it passes on as it is.
Task<fs::path> HttpsUpdateService::downloadInstaller(const UpdateManifest& manifest,
                                                     std::function<void(double)> onProgress) {
  const std::string url = manifest.downloadUrlForCurrentPlatform();  // its ManifestDownloadMissing passes on
  const fs::path path = options_.downloadFolder / updateArchiveFileName(manifest.latestVersion());
  const std::string expected = cleanedSha256(manifest.sha256ForCurrentPlatform());
  // One download at a time: activeDownload_ can hold a single cancellable, and cancelDownload acts
  // on that one.
  if (activeDownload_) throw UpdateDownloadError(std::string(currentL10n()->updateDownloadFailedReason("busy")));

  GCancellable* userCancel = g_cancellable_new();
  activeDownload_ = userCancel;
  cancelledByUser_ = false;
  // Clears activeDownload_ and drops the reference however the coroutine ends, so the next
  // download is not refused as busy.
  struct EndDownload {
    HttpsUpdateService& self;
    GCancellable* cancellable;
    ~EndDownload() {
      if (self.activeDownload_ == cancellable) self.activeDownload_ = nullptr;
      g_object_unref(cancellable);
    }
  } endDownload{*this, userCancel};

  // -1 means there is nothing to close; the catch block relies on this.
  int fd = -1;
  std::uint64_t received = 0;
  try {
    preparePrivateFolder();
    std::error_code ignored;
    // A leftover archive of the same version would make the O_EXCL open below fail.
    fs::remove(path, ignored);
    // Joins three reasons to stop: the user's cancel, the task's stop token and the limit for the
    // answer's head.
    CallCancellable call(userCancel, *options_.clock, options_.responseLimit);
    call.cancelOnStop(co_await currentStopToken());
    std::optional<OpenedAnswer> answer;
    try {
      auto opening = openFollowing(http_, url, call.get());
      answer = co_await std::move(opening);
    } catch (const HttpTransportError&) {
      // Without this, a timeout would look like a cancelled transport in the outer catch and be
      // reported as OperationCancelled.
      if (call.timedOut()) throw UpdateDownloadError(std::string(currentL10n()->updateDownloadFailedReason("timed out")));
      throw;
    }
    // From here on the deadline no longer applies, while the user's cancel and the stop token
    // still end the body reads.
    call.endDeadline();
    const int status = answer->answer.status();
    if (status != SOUP_STATUS_OK) {
      throw UpdateDownloadError(std::string(currentL10n()->updateDownloadHttpStatus(std::to_string(status))));
    }
    // 0 stands for an unknown length; the loop then reports no progress.
    const std::int64_t declared = answer->answer.declaredLength().value_or(0);
    // O_EXCL together with O_NOFOLLOW makes this fail if anything already has the name, a link
    // included, so the bytes go to a file created here.
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error(path.string() + ": " + std::strerror(errno));
    std::unique_ptr<EVP_MD_CTX, UpdateDigestFree> digest(EVP_MD_CTX_new());
    if (!digest || EVP_DigestInit_ex(digest.get(), EVP_sha256(), nullptr) != 1) throw std::runtime_error("SHA-256");
    for (;;) {
      auto reading = answer->answer.read(kDownloadChunk, call.get());
      const Bytes chunk = co_await std::move(reading);
      const gsize size = chunk.size();
      const auto* data = reinterpret_cast<const char*>(chunk.data());
      if (size == 0) break;
      EVP_DigestUpdate(digest.get(), data, size);
      // write may take fewer bytes than asked, so the rest goes out in further rounds; EINTR
      // repeats the same piece.
      for (gsize done = 0; done < size;) {
        const ssize_t count = ::write(fd, data + done, size - done);
        if (count < 0) {
          if (errno == EINTR) continue;
          throw std::runtime_error(path.string() + ": " + std::strerror(errno));
        }
        done += static_cast<gsize>(count);
      }
      received += size;
      // With 1000000 bytes declared and 262144 received this reports 0.262144. The cap keeps the
      // value at 1.0 if more arrives than was declared.
      if (declared > 0 && onProgress) onProgress(std::min(1.0, static_cast<double>(received) / declared));
    }
    // close can report a delayed write error, so its result counts. fd becomes -1 before the call,
    // which keeps the catch block from closing the same number twice.
    if (::close(std::exchange(fd, -1)) != 0) throw std::runtime_error(path.string() + ": " + std::strerror(errno));
    unsigned char raw[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(digest.get(), raw, &length);
    static constexpr char kHexDigits[] = "0123456789abcdef";
    std::string actual;
    for (unsigned int i = 0; i < length; ++i) {
      actual += kHexDigits[raw[i] >> 4];
      actual += kHexDigits[raw[i] & 0x0F];
    }
    // An empty expected hash fails as well, so a manifest without a usable hash cannot get an
    // archive accepted.
    if (expected.empty() || actual != expected) {
      AppLogger::error("SHA-256 no coincide: esperado=" + expected + " actual=" + actual, "update");
      throw UpdateDownloadError(std::string(currentL10n()->sLaVerificacionDeIntegridadFalloSha256No()));
    }
  } catch (...) {
    // The descriptor is closed and the partial or mismatched file deleted before the error is
    // sorted out.
    if (fd >= 0) ::close(fd);
    std::error_code ignored;
    fs::remove(path, ignored);
    try {
      // Throws the same exception again to sort it by type. The order matters: the std::exception
      // handler comes last, or it would take the more specific errors and wrap their texts a
      // second time.
      throw;
    } catch (const UpdateDownloadError&) {
      throw;
    } catch (const OperationCancelled&) {
      // The flag separates the user's cancel, which has its own error type, from a stop of the
      // whole task.
      if (cancelledByUser_) throw UpdateDownloadCancelled();
      throw;
    } catch (const InsecureUpdateAddress& refused) {
      throw UpdateDownloadError(refused.what());
    } catch (const HttpTransportError& failure) {
      if (failure.cancelled() && cancelledByUser_) throw UpdateDownloadCancelled();
      // Cancelled, but not through cancelDownload: the task itself was stopped.
      if (failure.cancelled()) throw OperationCancelled();
      throw UpdateDownloadError(std::string(currentL10n()->updateDownloadFailedReason(failure.what())));
    } catch (const std::exception& failure) {
      throw UpdateDownloadError(std::string(currentL10n()->updateDownloadFailedReason(failure.what())));
    }
  }
  // Gives callers a final 1.0 even when the length was unknown, after the hash has matched.
  if (onProgress) onProgress(1.0);
  AppLogger::info("Installer descargado: " + path.string() + " (" + std::to_string(received) + " bytes)", "update");
  co_return path;
}

// The lambda holds its own copies because it runs on the worker thread. The tarvex:: prefix
// selects the free function; without it the name would find this member.
Task<bool> HttpsUpdateService::verifySha256(fs::path file, std::string expectedHash) {
  auto hashing = files_->run([file, expectedHash] { return tarvex::verifySha256(file, expectedHash); });
  co_return co_await std::move(hashing);
}

Task<void> HttpsUpdateService::installUpdate(fs::path archive, std::string expectedHash) {
  std::error_code missing;
  if (!fs::exists(archive, missing))
    throw UpdateInstallError(std::string(currentL10n()->updateInstallFailedReason("archive missing: " + archive.string())));
  // g++ 12: a task made inside a co_await expression is destroyed twice, so each is named first.
  const fs::path installFolder = options_.installFolder;
  // Folder and limits are copied, so the worker does not read options_ from its own thread.
  const UpdateArchiveLimits limits = options_.archiveLimits;
  auto installing = files_->run([archive, installFolder, expectedHash, limits] {
    return installUpdateArchive(archive, installFolder, expectedHash, limits);
  });
  const fs::path launcher = co_await std::move(installing);
  // Set after success alone; if the install throws, an earlier value stays.
  relaunchPath_ = launcher;
}

bool HttpsUpdateService::hasPreviousVersion() const {
  std::error_code ignored;
  return !options_.installFolder.empty() && fs::is_directory(previousInstallFolder(options_.installFolder), ignored);
}

Task<void> HttpsUpdateService::rollback() {
  const fs::path installFolder = options_.installFolder;
  auto rolling = files_->run([installFolder] { rollbackInstall(installFolder); });
  co_await std::move(rolling);
}

// Prefers the launcher of an install made by this object while it still exists, and falls back to
// the running executable's own path from /proc/self/exe.
void HttpsUpdateService::relaunchApp() {
  std::error_code missing;
  fs::path target = relaunchPath_ && fs::exists(*relaunchPath_, missing)
                        ? *relaunchPath_
                        : fs::read_symlink("/proc/self/exe", missing);
  if (options_.relaunch) {
    AppLogger::info("Reiniciando app: " + target.string(), "update");
    options_.relaunch(target);
  } else {
    relaunchProcess(target);
  }
}

// Returns whether there was a download to cancel. The flag is set before the cancel because
// g_cancellable_cancel runs its handlers at once, and the download's error handling reads the
// flag.
bool HttpsUpdateService::cancelDownload() {
  if (activeDownload_ == nullptr) return false;
  cancelledByUser_ = true;
  g_cancellable_cancel(activeDownload_);
  AppLogger::info("Descarga cancelada por el usuario", "update");
  return true;
}

}  // namespace tarvex
