// SPDX-License-Identifier: MIT
#include "core/platform/plugin_channel.h"

#include <stdexcept>
#include <utility>

#include "core/async/spawn.h"
#include "core/platform/platform_errors.h"
#include "engine/app_host.h"

namespace tarvex {

namespace {

// Both run inside the engine's C frames: nothing may unwind through them, so
// what the image's callback throws goes to the uncaught-error handler.
void onReply(const char* resultJson, const char* code, const char* message, void* data) noexcept try {
  // Takes back the callback that call() released to the engine, so it is freed on every path out
  // of here, a throw included. This relies on a single reply for each call.
  std::unique_ptr<std::function<void(PluginAnswer)>> done(
      static_cast<std::function<void(PluginAnswer)>*>(data));
  PluginAnswer answer;
  if (resultJson == nullptr) {
    // A null result marks a failure, while the text "null" is a success whose value is JSON null.
    // A missing code becomes "failed".
    answer.error = PluginError{code != nullptr ? code : "failed", message != nullptr ? message : ""};
  } else {
    // With exceptions turned off, malformed text comes back as a discarded value, which is
    // replaced by null and an error.
    answer.result = nlohmann::ordered_json::parse(resultJson, nullptr, false);
    if (answer.result.is_discarded()) {
      answer.result = nullptr;
      answer.error = PluginError{"failed", "the plug-in answered with text that is not JSON"};
    }
  }
  if (*done) {
    (*done)(std::move(answer));
  } else if (answer.error) {
    // Nobody waits for this answer: its failure is the platform's to report.
    reportPlatformError(std::make_exception_ptr(PlatformError("plug-in", answer.error->code, answer.error->message)));
  }
} catch (...) {
  reportUncaughtError(std::current_exception());
}

void onEvent(const char* event, const char* payloadJson, void* data) noexcept try {
  auto* handler = static_cast<PluginChannel::EventHandler*>(data);
  // No payload text becomes an empty object, while text that is not JSON becomes null, so a
  // handler must expect both.
  auto payload = nlohmann::ordered_json::parse(payloadJson != nullptr ? payloadJson : "{}", nullptr, false);
  if (payload.is_discarded()) payload = nullptr;
  (*handler)(event != nullptr ? event : "", payload);
} catch (...) {
  reportUncaughtError(std::current_exception());
}

}  // namespace

PluginChannel::PluginChannel(TarvexAppHost* host) : host_(host) {
  if (host_ == nullptr || host_->version != TARVEX_APP_HOST_VERSION)
    throw std::invalid_argument("the engine's host interface is missing or of another version");
}

std::vector<std::string> PluginChannel::entryPointArguments() const {
  std::vector<std::string> arguments;
  for (int i = 0; i < host_->argc && host_->argv[i] != nullptr; ++i) arguments.emplace_back(host_->argv[i]);
  return arguments;
}

void PluginChannel::call(std::string_view plugin, std::string_view method, const Json& args,
                         std::function<void(PluginAnswer)> done) const {
  // The engine carries only a plain pointer, so the function moves to the heap and onReply deletes
  // it. An empty function is passed on too, and onReply tests for it.
  auto* owned = new std::function<void(PluginAnswer)>(std::move(done));
  host_->call_plugin(host_, std::string(plugin).c_str(), std::string(method).c_str(), args.dump().c_str(),
                     onReply, owned);
}

PluginChannel::Subscription PluginChannel::subscribe(std::string_view plugin, EventHandler handler) const {
  Subscription subscription;
  // The engine is given this raw pointer as the event data. Holding the handler on the heap keeps
  // its address the same when the Subscription is moved.
  subscription.handler_ = std::make_unique<EventHandler>(std::move(handler));
  subscription.id_ = host_->subscribe(host_, std::string(plugin).c_str(), onEvent, subscription.handler_.get());
  // Id 0 counts as no subscription: host_ stays null, so reset() has nothing to unsubscribe.
  if (subscription.id_ != 0) subscription.host_ = host_;
  return subscription;
}

PluginChannel::Subscription::Subscription(Subscription&& other) noexcept
    : host_(std::exchange(other.host_, nullptr)),
      id_(std::exchange(other.id_, 0)),
      handler_(std::move(other.handler_)) {}

PluginChannel::Subscription& PluginChannel::Subscription::operator=(Subscription&& other) noexcept {
  if (this != &other) {
    reset();
    host_ = std::exchange(other.host_, nullptr);
    id_ = std::exchange(other.id_, 0);
    handler_ = std::move(other.handler_);
  }
  return *this;
}

PluginChannel::Subscription::~Subscription() { reset(); }

void PluginChannel::Subscription::reset() {
  // Unsubscribing comes before the handler is freed, since the engine holds a pointer to it.
  // Clearing host_ makes a second reset() do nothing.
  if (host_ != nullptr) host_->unsubscribe(host_, id_);
  host_ = nullptr;
  id_ = 0;
  handler_.reset();
}

}  // namespace tarvex
