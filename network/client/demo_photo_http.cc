// SPDX-License-Identifier: MIT
#include "network/client/demo_photo_http.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "network/client/http_client.h"

namespace tarvex {
namespace {

// Downloads one picture per call into memory, at most 8388608 bytes, and reports size and
// transport failures as plain std::runtime_error.
constexpr std::size_t kMaxPictureBytes = 8 * 1024 * 1024;

Task<demo::DemoHttpAnswer> getPicture(std::shared_ptr<HttpClient> http, std::string url) {
  demo::DemoHttpAnswer answer;
  try {
    auto sending = http->get({.url = url}, nullptr);
    HttpAnswer sent = co_await std::move(sending);
    // The body is read whatever the status is; the caller gets both to judge.
    answer.status = sent.status();
    auto reading = sent.readAll(kMaxPictureBytes, nullptr, "Picture " + url);
    answer.body = co_await std::move(reading);
  } catch (const ResponseTooLarge&) {
    throw std::runtime_error("Picture too large: " + url);
  } catch (const HttpTransportError& failure) {
    throw std::runtime_error(failure.what());
  }
  co_return answer;
}

}  // namespace

demo::DemoHttpGet demoPhotoHttpGet() {
  auto http = std::make_shared<HttpClient>(
      HttpClientOptions{.userAgent = demo::kDemoPhotoUserAgent,
                        .ioTimeoutSeconds = static_cast<unsigned>(demo::kDemoPhotoRequestLimit.count())});
  // The function and each download under way share the client, so it lives until the last of them
  // is gone.
  return [http](std::string url) { return getPicture(http, std::move(url)); };
}

}  // namespace tarvex
