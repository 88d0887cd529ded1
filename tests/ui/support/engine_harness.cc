// SPDX-License-Identifier: MIT
#include "ui/support/engine_harness.h"

#include <dlfcn.h>

#include "launcher/generated_plugin_registrant.h"
#include "ui/support/wait.h"

namespace tarvex::uitest {

namespace {

// Runs the test image inside the test's own process. The EngineHarness constructor builds the
// window and view, registers the plug-ins and turns the main loop until the image is ready. The
// image's state is then read through functions looked up in the loaded library. Answers to
// callPlugin arrive in onReply, which writes into the caller's PluginReply, so that object must
// live until the answer has come.
void onReply(const char* result, const char* code, const char* message, void* data) {
  auto* reply = static_cast<PluginReply*>(data);
  ++reply->count;
  if (result != nullptr) reply->result = result;
  if (code != nullptr) reply->code = code;
  if (message != nullptr) reply->message = message;
}

template <typename T>
T testImageSymbol(const char* name) {
  // RTLD_NOLOAD finds the image only if it is loaded already, so asking never loads it. The
  // dlclose below gives back just the reference taken here; the symbol stays valid as long as the
  // engine keeps the image.
  void* image = dlopen(TARVEX_TEST_IMAGE, RTLD_NOW | RTLD_NOLOAD);
  if (image == nullptr) return nullptr;
  void* symbol = dlsym(image, name);
  dlclose(image);
  return reinterpret_cast<T>(symbol);
}

}  // namespace

void callPlugin(TarvexAppHost* host, const char* plugin, const char* method, const char* args,
                PluginReply* reply) {
  host->call_plugin(host, plugin, method, args, onReply, reply);
}

TarvexAppHost* testImageHost() {
  auto get = testImageSymbol<TarvexAppHost* (*)()>("test_image_host");
  return get != nullptr ? get() : nullptr;
}

bool testImageDrawn() {
  auto get = testImageSymbol<gboolean (*)()>("test_image_drawn");
  return get != nullptr && get();
}

EngineHarness::EngineHarness() {
  gtk_init(nullptr, nullptr);
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window_), 640, 480);
  EngineProject* project = engine_project_new_for_paths(TARVEX_TEST_IMAGE, "");
  view_ = engine_view_new(project);
  g_object_unref(project);
  // Swapped, so the handler gets the counter's address as its first argument. The harness must
  // therefore stay where it is, which the deleted copy operations ensure.
  g_signal_connect_swapped(view_, "image-ready", G_CALLBACK(+[](int* count) { ++*count; }), &imageReadies_);
  gtk_widget_show(GTK_WIDGET(view_));
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  // Realizing creates the view's GDK window without showing the toplevel, which stays hidden.
  gtk_widget_realize(GTK_WIDGET(view_));
  fl_register_plugins(ENGINE_PLUGIN_REGISTRY(view_));
  runMainLoopUntil([this] { return ready(); });
}

EngineHarness::~EngineHarness() { destroy(); }

void EngineHarness::destroy() {
  // Makes a second call harmless, as when a test calls destroy() and the destructor follows.
  if (window_ == nullptr) return;
  gtk_widget_destroy(window_);
  window_ = nullptr;
  view_ = nullptr;
}

}  // namespace tarvex::uitest
