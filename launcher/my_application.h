// SPDX-License-Identifier: MIT
#pragma once
// The launcher's application type: one window hosting the engine view.
#include <gtk/gtk.h>

G_BEGIN_DECLS

G_DECLARE_FINAL_TYPE(MyApplication, my_application, MY, APPLICATION, GtkApplication)

#define MY_APPLICATION_ID "com.tarvexpos.app"
#define MY_APPLICATION_TITLE "Tarvex POS"

MyApplication* my_application_new(void);

G_END_DECLS
