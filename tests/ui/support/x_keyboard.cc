// SPDX-License-Identifier: MIT
#include "ui/support/x_keyboard.h"

#include <glib.h>

namespace tarvex::uitest {
namespace {

// Each call runs one xdotool to its end and succeeds only if it started and exited with status 0.
// The argument pointers are taken after the insert, which may move the strings.
bool runXdotool(std::vector<std::string> args) {
  args.insert(args.begin(), "xdotool");
  std::vector<gchar*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  gint status = 0;
  GError* error = nullptr;
  const gboolean ran = g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                                    nullptr, &status, &error);
  if (error != nullptr) g_error_free(error);
  return ran && g_spawn_check_wait_status(status, nullptr);
}

}  // namespace

bool pressKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> args{"key", "--delay", "40"};
  args.insert(args.end(), keys.begin(), keys.end());
  return runXdotool(args);
}

// The "--" ends the options, so a text such as "-5" is typed and not read as one.
bool typeText(const std::string& text) { return runXdotool({"type", "--delay", "30", "--", text}); }

}  // namespace tarvex::uitest
