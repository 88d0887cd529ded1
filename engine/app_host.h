// SPDX-License-Identifier: MIT
#pragma once
// The whole interface between the engine and the application image
// (lib/libapp.so). Plain C so that both the C engine and the C++ image can
// include it; it includes no GTK header.
//
// The engine loads the image with dlopen and calls its one entry point,
// tarvex_app_main, once, on the GLib main thread, after the plug-ins have been
// registered. The image builds its widgets inside host->view (a GtkContainer
// holding one child) and returns 0; any other value is a failed start and ends
// the process with exit status 1. The host and everything it points to stay
// valid for the life of the view, which is the life of the process.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TARVEX_APP_HOST_VERSION 1u
#define TARVEX_APP_ENTRY_POINT "tarvex_app_main"
#define TARVEX_APP_EXPORT __attribute__((visibility("default")))

struct _GtkWidget;
typedef struct TarvexAppHost TarvexAppHost;

// Answer of a plug-in call, always on the GLib main loop and never from
// inside call_plugin itself. Exactly one of result_json (a JSON text) and
// error_code is non-NULL. Error codes: "no_plugin" (no plug-in of that name),
// "no_method" (the plug-in has no such method), "bad_args" (the arguments are
// not what the method takes), "unavailable" (the system service is missing or
// does not answer), "failed" (the service refused), "cancelled" (the view went
// away first). error_message is a sentence for logs and error reports.
typedef void (*TarvexPluginReply)(const char* result_json, const char* error_code,
                                  const char* error_message, void* user_data);

// An event a plug-in sends on its own (e.g. files dropped on the window).
typedef void (*TarvexPluginEventHandler)(const char* event, const char* payload_json,
                                         void* user_data);

struct TarvexAppHost {
  uint32_t version;  // TARVEX_APP_HOST_VERSION
  uint32_t size;     // sizeof(TarvexAppHost) as the engine was built
  struct _GtkWidget* view;  // the GtkContainer the image builds into
  int argc;                 // entry-point arguments (the program name is not one)
  const char* const* argv;  // argc strings, then NULL
  const char* assets_dir;   // the data folder beside the program

  // Calls a method of a native plug-in. args_json must be a JSON text ("{}"
  // when the method takes nothing). The reply runs exactly once.
  void (*call_plugin)(TarvexAppHost* host, const char* plugin, const char* method,
                      const char* args_json, TarvexPluginReply reply, void* user_data);
  // Receives the events a plug-in sends until unsubscribe; returns the
  // subscription's id (never 0).
  unsigned (*subscribe)(TarvexAppHost* host, const char* plugin,
                        TarvexPluginEventHandler handler, void* user_data);
  void (*unsubscribe)(TarvexAppHost* host, unsigned subscription);

  void* engine;  // private to the engine
};

typedef int (*TarvexAppEntryPoint)(TarvexAppHost* host);

// Defined by the application image.
TARVEX_APP_EXPORT int tarvex_app_main(TarvexAppHost* host);

#ifdef __cplusplus
}
#endif
