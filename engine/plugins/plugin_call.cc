// SPDX-License-Identifier: MIT
#include "engine/plugins/plugin_call.h"

#include <exception>

namespace engine_plugins {

namespace {

// Keeps C++ exceptions inside the plug-ins and gives them common ways to read arguments and answer
// calls. setMethodHandler wraps a handler in a GuardedHandler, which runGuarded calls through
// answerFailures, so a throw becomes a "failed" answer; logFailure serves callbacks that have no
// call to answer. Both get their text from messageOf, which throws the stored exception again to
// learn its type. The argument readers answer "bad_args" themselves, so a caller that gets nothing
// only has to return.
std::string messageOf(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an unknown error";
  }
}

struct GuardedHandler {
  MethodHandler handler;
  gpointer data;
  GDestroyNotify destroy;
};

void runGuarded(EngineMethodCall* call, gpointer data) {
  auto* guarded = static_cast<GuardedHandler*>(data);
  answerFailures(call, [&] { guarded->handler(call, guarded->data); });
}

// Releases the handler's own data first, while the wrapper that points to it still exists.
void destroyGuarded(gpointer data) {
  auto* guarded = static_cast<GuardedHandler*>(data);
  if (guarded->destroy != nullptr) guarded->destroy(guarded->data);
  delete guarded;
}

}  // namespace

std::optional<nlohmann::ordered_json> objectArgs(EngineMethodCall* call) {
  // The last argument turns parse exceptions off: malformed text gives a discarded value, which is
  // tested below.
  auto args = nlohmann::ordered_json::parse(engine_method_call_get_args(call), nullptr, false);
  // A JSON null counts as no arguments and becomes an empty object.
  if (args.is_null()) args = nlohmann::ordered_json::object();
  if (args.is_discarded() || !args.is_object()) {
    engine_method_call_respond_error(call, "bad_args", "the arguments must be a JSON object");
    return std::nullopt;
  }
  return args;
}

std::optional<std::string> textArg(EngineMethodCall* call, const nlohmann::ordered_json& args,
                                   const char* key, bool allowEmpty) {
  auto it = args.find(key);
  // The type is tested before get_ref, which requires a string.
  if (it == args.end() || !it->is_string() || (!allowEmpty && it->get_ref<const std::string&>().empty())) {
    std::string message = std::string("the argument \"") + key + "\" must be a non-empty text";
    engine_method_call_respond_error(call, "bad_args", message.c_str());
    return std::nullopt;
  }
  return it->get<std::string>();
}

std::string jsonText(const nlohmann::ordered_json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void respondJson(EngineMethodCall* call, const nlohmann::ordered_json& result) {
  engine_method_call_respond(call, jsonText(result).c_str());
}

void respondNoMethod(EngineMethodCall* call, const char* plugin) {
  std::string message = std::string("the plug-in \"") + plugin + "\" has no method \"" +
                        engine_method_call_get_method(call) + "\"";
  engine_method_call_respond_error(call, "no_method", message.c_str());
}

void respondFailure(EngineMethodCall* call, std::exception_ptr error) noexcept {
  try {
    std::string message = messageOf(error);
    engine_method_call_respond_error(call, "failed", message.c_str());
  } catch (...) {
    // Building the message can itself throw, for instance when memory runs out. A fixed text
    // avoids that, and an exception leaving this noexcept function would end the process.
    engine_method_call_respond_error(call, "failed", "the plug-in failed");
  }
}

void logFailure(const char* where, std::exception_ptr error) noexcept {
  try {
    g_critical("%s failed: %s", where, messageOf(error).c_str());
  } catch (...) {
    g_critical("%s failed", where);
  }
}

void setMethodHandler(EnginePluginRegistrar* registrar, MethodHandler handler, gpointer data,
                      GDestroyNotify destroy) {
  engine_plugin_registrar_set_method_handler(registrar, runGuarded, new GuardedHandler{handler, data, destroy},
                                             destroyGuarded);
}

}  // namespace engine_plugins
