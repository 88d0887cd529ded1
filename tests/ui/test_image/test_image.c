// SPDX-License-Identifier: MIT
// An application image for tests. It draws one area and reports, one line
// each, to the file named by TARVEX_TEST_REPORT (when set):
//   "pid <pid>", "arg <argument>" for each entry-point argument, "args-end",
//   "slices malloc" or "slices magazines" (where GLib's slices come from),
//   "drawn" (first draw), "mapped" (its window appeared),
//   "event <plugin> <event> <payload>" for every plug-in event,
//   "reply <n> ok <json>" / "reply <n> error <code> <message>" for the n-th
//   call of TARVEX_TEST_CALLS (lines of "<plugin> <method> <json args>").
// TARVEX_TEST_IMAGE_FAIL makes the entry point fail. In-process tests reach
// its state through test_image_host() and test_image_drawn().
#include <gtk/gtk.h>
#include <unistd.h>

#include "engine/app_host.h"

static TarvexAppHost* image_host;
static gboolean image_drawn;

TARVEX_APP_EXPORT TarvexAppHost* test_image_host(void) { return image_host; }
TARVEX_APP_EXPORT gboolean test_image_drawn(void) { return image_drawn; }

static void report(const char* format, ...) G_GNUC_PRINTF(1, 2);

static void report(const char* format, ...) {
  const char* path = g_getenv("TARVEX_TEST_REPORT");
  if (path == NULL) return;
  va_list args;
  va_start(args, format);
  g_autofree gchar* line = g_strdup_vprintf(format, args);
  va_end(args);
  FILE* file = fopen(path, "a");
  if (file == NULL) return;
  fprintf(file, "%s\n", line);
  fclose(file);
}

static gboolean on_draw(GtkWidget* widget, cairo_t* cr, gpointer data) {
  (void)widget;
  (void)data;
  if (!image_drawn) report("drawn");
  image_drawn = TRUE;
  cairo_set_source_rgb(cr, 0.2, 0.4, 0.6);
  cairo_paint(cr);
  return FALSE;
}

static gboolean on_map_event(GtkWidget* widget, GdkEvent* event, gpointer data) {
  (void)widget;
  (void)event;
  (void)data;
  report("mapped");
  return FALSE;
}

static void on_event(const char* event, const char* payload, void* data) {
  report("event %s %s %s", (const char*)data, event, payload);
}

static void on_reply(const char* result, const char* code, const char* message, void* data) {
  guint n = GPOINTER_TO_UINT(data);
  if (result != NULL)
    report("reply %u ok %s", n, result);
  else
    report("reply %u error %s %s", n, code, message);
}

static void make_calls(TarvexAppHost* host, const char* calls) {
  g_auto(GStrv) lines = g_strsplit(calls, "\n", -1);
  guint n = 0;
  for (gchar** line = lines; *line != NULL; line++) {
    if (**line == '\0') continue;
    g_auto(GStrv) parts = g_strsplit(*line, " ", 3);
    if (g_strv_length(parts) < 2) continue;
    host->call_plugin(host, parts[0], parts[1], parts[2] != NULL ? parts[2] : "{}", on_reply,
                      GUINT_TO_POINTER(++n));
  }
}

TARVEX_APP_EXPORT int tarvex_app_main(TarvexAppHost* host) {
  if (g_getenv("TARVEX_TEST_IMAGE_FAIL") != NULL) return 3;
  image_host = host;
  report("pid %d", (int)getpid());
  for (int i = 0; i < host->argc; i++) report("arg %s", host->argv[i]);
  report("args-end");
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  report("slices %s", g_slice_get_config(G_SLICE_CONFIG_ALWAYS_MALLOC) ? "malloc" : "magazines");
  G_GNUC_END_IGNORE_DEPRECATIONS
  static const char* plugins[] = {"file_drop", "printing", "url_launcher"};
  for (guint i = 0; i < G_N_ELEMENTS(plugins); i++)
    host->subscribe(host, plugins[i], on_event, (void*)plugins[i]);

  GtkWidget* area = gtk_drawing_area_new();
  g_signal_connect(area, "draw", G_CALLBACK(on_draw), NULL);
  gtk_container_add(GTK_CONTAINER(host->view), area);
  gtk_widget_show(area);
  g_signal_connect(gtk_widget_get_toplevel(host->view), "map-event", G_CALLBACK(on_map_event), NULL);

  const char* calls = g_getenv("TARVEX_TEST_CALLS");
  if (calls != NULL) make_calls(host, calls);
  return 0;
}
