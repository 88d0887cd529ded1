// SPDX-License-Identifier: MIT
#include "launcher/my_application.h"

#include <malloc.h>

#include "engine/engine_view.h"
#include "launcher/generated_plugin_registrant.h"
#include "launcher/main_window.h"

struct _MyApplication {
  GtkApplication parent_instance;
  gchar** entry_point_arguments;
};

G_DEFINE_TYPE(MyApplication, my_application, GTK_TYPE_APPLICATION)

// Building the first screen frees most of what it allocated (the style
// sheets' selector trees are built in large temporary lists), but the heap
// keeps those pages. Once the start-up's own idle work has run, they go back.
static gboolean return_start_up_memory(gpointer data) {
  (void)data;
  malloc_trim(0);
  return G_SOURCE_REMOVE;
}

// The window stays hidden until the engine has something to show in it.
static void image_ready_cb(MyApplication* self, EngineView* view) {
  (void)self;
  gtk_widget_show(gtk_widget_get_toplevel(GTK_WIDGET(view)));
}

// The image may leave work for the window's first paint on screen (the rest
// of its style sheet): the memory goes back after that.
static void first_frame_cb(MyApplication* self, EngineView* view) {
  (void)self;
  (void)view;
  g_idle_add_full(G_PRIORITY_LOW, return_start_up_memory, NULL, NULL);
}

static void my_application_activate(GApplication* application) {
  MyApplication* self = MY_APPLICATION(application);
  GtkWindow* window = GTK_WINDOW(gtk_application_window_new(GTK_APPLICATION(application)));

  EngineProject* project = engine_project_new();
  engine_project_set_entry_point_arguments(project, self->entry_point_arguments);
  EngineView* view = main_window_fill(window, project, MY_APPLICATION_TITLE);

  g_signal_connect_swapped(view, "image-ready", G_CALLBACK(image_ready_cb), self);
  g_signal_connect_swapped(view, "first-frame", G_CALLBACK(first_frame_cb), self);
  gtk_widget_realize(GTK_WIDGET(view));

  fl_register_plugins(ENGINE_PLUGIN_REGISTRY(view));

  gtk_widget_grab_focus(GTK_WIDGET(view));
  g_object_unref(project);
}

static gboolean my_application_local_command_line(GApplication* application, gchar*** arguments,
                                                  int* exit_status) {
  MyApplication* self = MY_APPLICATION(application);
  // The program name is not an entry-point argument.
  g_strfreev(self->entry_point_arguments);
  self->entry_point_arguments = g_strdupv(*arguments + 1);

  g_autoptr(GError) error = NULL;
  if (!g_application_register(application, NULL, &error)) {
    g_warning("Failed to register: %s", error->message);
    *exit_status = 1;
    return TRUE;
  }

  g_application_activate(application);
  *exit_status = 0;
  return TRUE;
}

static void my_application_startup(GApplication* application) {
  G_APPLICATION_CLASS(my_application_parent_class)->startup(application);
}

static void my_application_shutdown(GApplication* application) {
  G_APPLICATION_CLASS(my_application_parent_class)->shutdown(application);
}

static void my_application_dispose(GObject* object) {
  MyApplication* self = MY_APPLICATION(object);
  g_clear_pointer(&self->entry_point_arguments, g_strfreev);
  G_OBJECT_CLASS(my_application_parent_class)->dispose(object);
}

static void my_application_class_init(MyApplicationClass* klass) {
  G_OBJECT_CLASS(klass)->dispose = my_application_dispose;
  G_APPLICATION_CLASS(klass)->startup = my_application_startup;
  G_APPLICATION_CLASS(klass)->activate = my_application_activate;
  G_APPLICATION_CLASS(klass)->local_command_line = my_application_local_command_line;
  G_APPLICATION_CLASS(klass)->shutdown = my_application_shutdown;
}

static void my_application_init(MyApplication* self) { (void)self; }

MyApplication* my_application_new(void) {
  g_set_prgname(MY_APPLICATION_ID);
  return MY_APPLICATION(g_object_new(my_application_get_type(), "application-id", MY_APPLICATION_ID,
                                     "flags", G_APPLICATION_NON_UNIQUE, NULL));
}
