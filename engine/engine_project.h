// SPDX-License-Identifier: MIT
#pragma once
// Where the application image and its assets are, and the entry-point
// arguments it is started with.
#include <glib-object.h>

G_BEGIN_DECLS

G_DECLARE_FINAL_TYPE(EngineProject, engine_project, ENGINE, PROJECT, GObject)

// The default layout: <program folder>/lib/libapp.so and <program folder>/data.
EngineProject* engine_project_new(void);
EngineProject* engine_project_new_for_paths(const gchar* image_path, const gchar* assets_dir);

const gchar* engine_project_get_image_path(EngineProject* self);
const gchar* engine_project_get_assets_dir(EngineProject* self);

// Copies argv (NULL-terminated; NULL means none).
void engine_project_set_entry_point_arguments(EngineProject* self, char** argv);
// Never NULL; owned by the project.
gchar** engine_project_get_entry_point_arguments(EngineProject* self);

G_END_DECLS
