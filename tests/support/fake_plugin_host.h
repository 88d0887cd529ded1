// SPDX-License-Identifier: MIT
#pragma once
// An engine host whose plug-ins are the test's: each call is recorded and
// answered by the test's handler on the main loop, as the engine answers
// (never from inside the call); the event listeners the image registers are
// kept, and the test sends events to them as a plug-in would.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/async/main_context.h"
#include "engine/app_host.h"

namespace tarvex::testing {

class FakePluginHost {
 public:
  using Json = nlohmann::ordered_json;
  struct Reply {
    std::optional<Json> result;  // none for an error
    std::string errorCode;
    std::string errorMessage;
    static Reply value(Json result) { return Reply{std::move(result), {}, {}}; }
    static Reply error(std::string code, std::string message = "refused") {
      return Reply{std::nullopt, std::move(code), std::move(message)};
    }
  };
  struct Call {
    std::string plugin, method;
    Json args;
  };
  using Handler = std::function<Reply(const Call&)>;

  /// Without a handler every call is answered "no_method".
  FakePluginHost() : FakePluginHost([](const Call&) { return Reply::error("no_method", "the test host has none"); }) {}
  explicit FakePluginHost(Handler handler) : handler_(std::move(handler)) {
    host_.version = TARVEX_APP_HOST_VERSION;
    host_.size = sizeof host_;
    host_.argv = noArguments_;
    host_.engine = this;
    host_.call_plugin = [](TarvexAppHost* h, const char* plugin, const char* method, const char* args,
                           TarvexPluginReply reply, void* data) {
      auto* self = of(h);
      self->calls_.push_back(Call{plugin, method, Json::parse(args)});
      Reply answer = self->handler_(self->calls_.back());
      postToMain([answer = std::move(answer), reply, data] {
        if (answer.result) {
          reply(answer.result->dump().c_str(), nullptr, nullptr, data);
        } else {
          reply(nullptr, answer.errorCode.c_str(), answer.errorMessage.c_str(), data);
        }
      });
    };
    host_.subscribe = [](TarvexAppHost* h, const char* plugin, TarvexPluginEventHandler handler, void* data) {
      FakePluginHost* self = of(h);
      const unsigned id = ++self->nextListenerId_;
      self->listeners_[id] = Listener{plugin, handler, data};
      return id;
    };
    host_.unsubscribe = [](TarvexAppHost* h, unsigned id) { of(h)->listeners_.erase(id); };
  }
  FakePluginHost(const FakePluginHost&) = delete;
  FakePluginHost& operator=(const FakePluginHost&) = delete;

  TarvexAppHost* host() { return &host_; }
  const std::vector<Call>& calls() const { return calls_; }
  std::size_t listenerCount() const { return listeners_.size(); }

  /// Delivers the event to every listener of the plug-in, as the engine does.
  void send(const std::string& plugin, const std::string& event, const std::string& payloadJson) {
    for (auto& [id, listener] : std::map(listeners_))
      if (listener.plugin == plugin) listener.handler(event.c_str(), payloadJson.c_str(), listener.data);
  }

 private:
  struct Listener {
    std::string plugin;
    TarvexPluginEventHandler handler;
    void* data;
  };
  static FakePluginHost* of(TarvexAppHost* h) { return static_cast<FakePluginHost*>(h->engine); }

  TarvexAppHost host_{};
  Handler handler_;
  std::vector<Call> calls_;
  std::map<unsigned, Listener> listeners_;
  unsigned nextListenerId_ = 0;
  const char* noArguments_[1] = {nullptr};
};

}  // namespace tarvex::testing
