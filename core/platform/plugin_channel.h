// SPDX-License-Identifier: MIT
#pragma once
// The application image's way to the native plug-ins of the launcher
// (printing, file drop, link opening), over the engine's host interface.
//
// Calls are answered on the GLib main loop, never from inside call(); each
// answer comes exactly once (code "cancelled" when the window went away
// first). Events (e.g. files dropped) reach a handler while its Subscription
// lives. Main thread only. The channel does not own the host: the engine
// keeps it for the life of the process.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

struct TarvexAppHost;

namespace tarvex {

struct PluginError {
  std::string code;  // "no_plugin", "no_method", "bad_args", "unavailable", "failed", "cancelled"
  std::string message;
  bool operator==(const PluginError&) const = default;
};

struct PluginAnswer {
  nlohmann::ordered_json result;  // null when there is an error
  std::optional<PluginError> error;
  bool ok() const { return !error; }
};

class PluginChannel {
 public:
  using Json = nlohmann::ordered_json;
  using EventHandler = std::function<void(const std::string& event, const Json& payload)>;

  // Unsubscribes when destroyed; move-only.
  class Subscription {
   public:
    Subscription() = default;
    Subscription(Subscription&& other) noexcept;
    Subscription& operator=(Subscription&& other) noexcept;
    ~Subscription();
    void reset();

   private:
    friend class PluginChannel;
    TarvexAppHost* host_ = nullptr;
    unsigned id_ = 0;
    std::unique_ptr<EventHandler> handler_;
  };

  explicit PluginChannel(TarvexAppHost* host);

  // The command-line arguments after the program name.
  std::vector<std::string> entryPointArguments() const;

  // Without `done`, an error answer goes to reportPlatformError
  // (core/platform/platform_errors.h).
  void call(std::string_view plugin, std::string_view method, const Json& args,
            std::function<void(PluginAnswer)> done) const;

  [[nodiscard]] Subscription subscribe(std::string_view plugin, EventHandler handler) const;

 private:
  TarvexAppHost* host_;
};

}  // namespace tarvex
