// SPDX-License-Identifier: MIT
#pragma once
// Helpers the native plug-ins share for reading a call and answering it.
//
// The plug-ins are C++ called from C (the engine, GTK signals, GLib's thread
// pool): no exception may unwind through those frames. Every entry point of a
// plug-in runs its body through answerFailures (a method call: the call is
// answered "failed" with the exception's message) or logFailures (a signal or
// other callback: the error is logged).
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

#include "engine/engine_plugin_registrar.h"

namespace engine_plugins {

// The call's arguments as a JSON object; answers "bad_args" and gives nothing
// when they are not one.
std::optional<nlohmann::ordered_json> objectArgs(EngineMethodCall* call);

// A text field of args; answers "bad_args" and gives nothing when it is
// missing, not a text or (unless allowEmpty) empty.
std::optional<std::string> textArg(EngineMethodCall* call, const nlohmann::ordered_json& args,
                                   const char* key, bool allowEmpty = false);

// The JSON text of `value`; text that is not UTF-8 (a printer's name, a
// system message) has its bad bytes replaced instead of failing.
std::string jsonText(const nlohmann::ordered_json& value);

void respondJson(EngineMethodCall* call, const nlohmann::ordered_json& result);
void respondNoMethod(EngineMethodCall* call, const char* plugin);

// Answers `call` with "failed" and the exception's message (unless it was
// answered already).
void respondFailure(EngineMethodCall* call, std::exception_ptr error) noexcept;
// Logs the exception as an error of `where`.
void logFailure(const char* where, std::exception_ptr error) noexcept;

template <class F>
void answerFailures(EngineMethodCall* call, F&& body) noexcept {
  try {
    std::forward<F>(body)();
  } catch (...) {
    respondFailure(call, std::current_exception());
  }
}

template <class F>
void logFailures(const char* where, F&& body) noexcept {
  try {
    std::forward<F>(body)();
  } catch (...) {
    logFailure(where, std::current_exception());
  }
}

using MethodHandler = void (*)(EngineMethodCall* call, gpointer data);

// engine_plugin_registrar_set_method_handler with `handler` run through
// answerFailures.
void setMethodHandler(EnginePluginRegistrar* registrar, MethodHandler handler, gpointer data,
                      GDestroyNotify destroy);

}  // namespace engine_plugins
