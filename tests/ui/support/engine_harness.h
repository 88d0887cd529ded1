// SPDX-License-Identifier: MIT
#pragma once
// An engine view in this process, in a hidden window, running the test image
// with the launcher's plug-ins; and calls through the host as an image makes
// them.
#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "engine/app_host.h"
#include "engine/engine_view.h"

namespace tarvex::uitest {

struct PluginReply {
  int count = 0;
  std::optional<std::string> result;
  std::string code;
  std::string message;
};

void callPlugin(TarvexAppHost* host, const char* plugin, const char* method, const char* args,
                PluginReply* reply);

// The test image's own state, once the engine has loaded it.
TarvexAppHost* testImageHost();
bool testImageDrawn();

class EngineHarness {
 public:
  // Ready once the image has started and its first screen is in place.
  EngineHarness();
  ~EngineHarness();
  EngineHarness(const EngineHarness&) = delete;
  EngineHarness& operator=(const EngineHarness&) = delete;

  bool ready() const { return imageReadies_ == 1 && testImageHost() != nullptr; }
  EngineView* view() const { return view_; }
  TarvexAppHost* host() const { return testImageHost(); }
  void destroy();

 private:
  GtkWidget* window_ = nullptr;
  EngineView* view_ = nullptr;
  int imageReadies_ = 0;
};

}  // namespace tarvex::uitest
