// SPDX-License-Identifier: MIT
#include <fontconfig/fontconfig.h>
#include <string.h>

#include "launcher/my_application.h"

// GLib 2.74's slice allocator keeps every block it hands out in magazines of
// its own, so the megabytes of style-sheet selector lists that GTK builds and
// frees for the first screen never go back to the system. With plain malloc
// (what GLib always uses from 2.76 on, where this setting does nothing) the
// launcher's trim after the first frame returns them. The allocator is first
// used by GLib's own constructor, before main and before the environment can
// be changed: the program's pre-initialisers run before any library's, and
// the setting is made there. A G_SLICE the user set is left to GLib.
static void use_malloc_for_glib_slices(int argc, char** argv, char** envp) {
  (void)argc;
  (void)argv;
  for (char** entry = envp; entry != NULL && *entry != NULL; ++entry)
    if (strncmp(*entry, "G_SLICE=", 8) == 0) return;
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  g_slice_set_config(G_SLICE_CONFIG_ALWAYS_MALLOC, TRUE);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

__attribute__((section(".preinit_array"), used)) static void (*const preinit_slices)(int, char**, char**) =
    use_malloc_for_glib_slices;

// Fontconfig reads its configuration and the system's font caches when the
// first text is measured, some 5 ms of the first screen. Nothing of GTK's
// start needs fonts, so a thread reads them meanwhile; fontconfig is safe
// from any thread, and a use that comes first only does the reading itself.
static gpointer load_font_configuration(gpointer data) {
  (void)data;
  FcInit();
  return NULL;
}

int main(int argc, char** argv) {
  GThread* fonts = g_thread_new("fonts", load_font_configuration, NULL);
  // Everything is drawn with cairo: without this GDK opens OpenGL to pick a
  // visual, and on a machine without a GPU driver that maps Mesa's software
  // renderer (some 45 MB) into the process for nothing. A value the user
  // set is kept.
  g_setenv("GDK_GL", "disable", FALSE);
  g_autoptr(MyApplication) app = my_application_new();
  const int status = g_application_run(G_APPLICATION(app), argc, argv);
  g_thread_join(fonts);
  return status;
}
