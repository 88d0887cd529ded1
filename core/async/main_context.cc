// SPDX-License-Identifier: MIT
#include "core/async/main_context.h"

#include <glib.h>

#include <exception>

#include "core/async/spawn.h"

namespace tarvex {

// Queues functions on a GLib context as one-shot idle sources, each owning a heap copy of its
// function that GLib deletes along with the source.
GMainContext* mainContext() noexcept { return g_main_context_default(); }

namespace {
gboolean runPosted(gpointer data) {
  auto* function = static_cast<std::function<void()>*>(data);
  try {
    (*function)();
  } catch (...) {
    // Exceptions must not unwind through GLib's C frames, so they end here as a report.
    reportUncaughtError(std::current_exception());
  }
  return G_SOURCE_REMOVE;
}

void deletePosted(gpointer data) { delete static_cast<std::function<void()>*>(data); }
}  // namespace

void postToMain(std::function<void()> function, GMainContext* context) {
  GSource* source = g_idle_source_new();
  // Results of background work go ahead of idle work such as redraws.
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, runPosted, new std::function<void()>(std::move(function)), deletePosted);
  g_source_attach(source, context ? context : mainContext());
  // The context took its own reference on attach; this gives up the creator's.
  g_source_unref(source);
}

}  // namespace tarvex
