// SPDX-License-Identifier: MIT
#pragma once
// Helpers the native plug-ins share for reading a call and answering it.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/engine_method_call.h"

namespace engine_plugins {

// The call's arguments as a JSON object; answers "bad_args" and gives nothing
// when they are not one.
std::optional<nlohmann::ordered_json> objectArgs(EngineMethodCall* call);

// A text field of args; answers "bad_args" and gives nothing when it is
// missing, not a text or (unless allowEmpty) empty.
std::optional<std::string> textArg(EngineMethodCall* call, const nlohmann::ordered_json& args,
                                   const char* key, bool allowEmpty = false);

void respondJson(EngineMethodCall* call, const nlohmann::ordered_json& result);
void respondNoMethod(EngineMethodCall* call, const char* plugin);

}  // namespace engine_plugins
