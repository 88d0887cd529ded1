// SPDX-License-Identifier: MIT
#include "network/client/demo_photo_http.h"

#include <libsoup/soup.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "core/async/completion.h"

namespace tarvex {
namespace {

constexpr gsize kMaxPictureBytes = 8 * 1024 * 1024;

struct PictureSoupUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

struct PictureRead {
  Completer<void> done;
  GBytes* bytes = nullptr;
  GError* error = nullptr;
  ~PictureRead() {
    if (bytes) g_bytes_unref(bytes);
    g_clear_error(&error);
  }
};

void onPictureRead(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::shared_ptr<PictureRead>> holder(static_cast<std::shared_ptr<PictureRead>*>(data));
  PictureRead& read = **holder;
  read.bytes = soup_session_send_and_read_finish(SOUP_SESSION(source), result, &read.error);
  read.done.complete();
}

Task<demo::DemoHttpAnswer> getPicture(std::shared_ptr<SoupSession> session, std::string url) {
  SoupMessage* raw = soup_message_new("GET", url.c_str());
  if (raw == nullptr) throw std::invalid_argument("Invalid HTTP address: " + url);
  std::unique_ptr<SoupMessage, PictureSoupUnref> message(raw);
  auto read = std::make_shared<PictureRead>();
  soup_session_send_and_read_async(session.get(), message.get(), G_PRIORITY_DEFAULT, nullptr, &onPictureRead,
                                   new std::shared_ptr<PictureRead>(read));
  co_await read->done.task();
  if (read->bytes == nullptr) throw std::runtime_error(read->error ? read->error->message : "HTTP request failed");
  demo::DemoHttpAnswer answer;
  answer.status = static_cast<int>(soup_message_get_status(message.get()));
  gsize size = 0;
  const auto* data = static_cast<const std::uint8_t*>(g_bytes_get_data(read->bytes, &size));
  if (size > kMaxPictureBytes) throw std::runtime_error("Picture too large: " + url);
  answer.body.assign(data, data + size);
  co_return answer;
}

}  // namespace

demo::DemoHttpGet demoPhotoHttpGet() {
  std::shared_ptr<SoupSession> session(
      soup_session_new_with_options("user-agent", demo::kDemoPhotoUserAgent, "timeout",
                                    static_cast<guint>(demo::kDemoPhotoRequestLimit.count()), nullptr),
      PictureSoupUnref{});
  return [session](std::string url) { return getPicture(session, std::move(url)); };
}

}  // namespace tarvex
