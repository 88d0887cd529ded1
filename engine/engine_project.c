// SPDX-License-Identifier: MIT
#include "engine/engine_project.h"

// Holds the paths and the entry-point arguments for starting the application image.
// engine_project_new works out the default paths from the program's folder and passes them to
// engine_project_new_for_paths, which makes the object. The project copies the strings it is given
// and frees them in finalize, while the getters lend its own pointers, which callers must not
// free.
struct _EngineProject {
  GObject parent_instance;
  gchar* image_path;
  gchar* assets_dir;
  gchar** entry_point_arguments;
};

G_DEFINE_TYPE(EngineProject, engine_project, G_TYPE_OBJECT)

static void engine_project_finalize(GObject* object) {
  EngineProject* self = ENGINE_PROJECT(object);
  g_free(self->image_path);
  g_free(self->assets_dir);
  g_strfreev(self->entry_point_arguments);
  G_OBJECT_CLASS(engine_project_parent_class)->finalize(object);
}

static void engine_project_class_init(EngineProjectClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = engine_project_finalize;
}

static void engine_project_init(EngineProject* self) {
  // One NULL element is an empty list, so the getter has a valid array to return before any
  // arguments are set.
  self->entry_point_arguments = g_new0(gchar*, 1);
}

// The folder of the running program, or the current folder when the kernel
// does not say (the image is then reported missing with its full path).
static gchar* program_dir(void) {
  // This link names the running executable, so the result does not depend on the current folder:
  // /opt/shop/app gives /opt/shop.
  g_autofree gchar* exe = g_file_read_link("/proc/self/exe", NULL);
  if (exe == NULL) return g_get_current_dir();
  return g_path_get_dirname(exe);
}

EngineProject* engine_project_new(void) {
  g_autofree gchar* dir = program_dir();
  g_autofree gchar* image = g_build_filename(dir, "lib", "libapp.so", NULL);
  g_autofree gchar* assets = g_build_filename(dir, "data", NULL);
  // The three local strings are freed on return, which works because the callee copies both paths.
  return engine_project_new_for_paths(image, assets);
}

EngineProject* engine_project_new_for_paths(const gchar* image_path, const gchar* assets_dir) {
  g_return_val_if_fail(image_path != NULL, NULL);
  EngineProject* self = g_object_new(engine_project_get_type(), NULL);
  self->image_path = g_strdup(image_path);
  // A missing folder is kept as an empty string, so the getter does not return NULL for it.
  self->assets_dir = g_strdup(assets_dir != NULL ? assets_dir : "");
  return self;
}

const gchar* engine_project_get_image_path(EngineProject* self) {
  g_return_val_if_fail(ENGINE_IS_PROJECT(self), NULL);
  return self->image_path;
}

const gchar* engine_project_get_assets_dir(EngineProject* self) {
  g_return_val_if_fail(ENGINE_IS_PROJECT(self), NULL);
  return self->assets_dir;
}

void engine_project_set_entry_point_arguments(EngineProject* self, char** argv) {
  g_return_if_fail(ENGINE_IS_PROJECT(self));
  // The old list goes before argv is copied, so argv must not be the list the getter returned.
  g_strfreev(self->entry_point_arguments);
  self->entry_point_arguments = argv != NULL ? g_strdupv(argv) : g_new0(gchar*, 1);
}

gchar** engine_project_get_entry_point_arguments(EngineProject* self) {
  g_return_val_if_fail(ENGINE_IS_PROJECT(self), NULL);
  // The pointer holds only until the arguments are set again or the project is finalized.
  return self->entry_point_arguments;
}
