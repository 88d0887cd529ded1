// SPDX-License-Identifier: MIT
#include "engine/plugins/plugin_call.h"

namespace engine_plugins {

std::optional<nlohmann::ordered_json> objectArgs(EngineMethodCall* call) {
  auto args = nlohmann::ordered_json::parse(engine_method_call_get_args(call), nullptr, false);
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
  if (it == args.end() || !it->is_string() || (!allowEmpty && it->get_ref<const std::string&>().empty())) {
    std::string message = std::string("the argument \"") + key + "\" must be a non-empty text";
    engine_method_call_respond_error(call, "bad_args", message.c_str());
    return std::nullopt;
  }
  return it->get<std::string>();
}

void respondJson(EngineMethodCall* call, const nlohmann::ordered_json& result) {
  engine_method_call_respond(call, result.dump().c_str());
}

void respondNoMethod(EngineMethodCall* call, const char* plugin) {
  std::string message = std::string("the plug-in \"") + plugin + "\" has no method \"" +
                        engine_method_call_get_method(call) + "\"";
  engine_method_call_respond_error(call, "no_method", message.c_str());
}

}  // namespace engine_plugins
