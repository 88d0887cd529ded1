// SPDX-License-Identifier: MIT
#include "launcher/my_application.h"

int main(int argc, char** argv) {
  // Everything is drawn with cairo: without this GDK opens OpenGL to pick a
  // visual, and on a machine without a GPU driver that maps Mesa's software
  // renderer (some 45 MB) into the process for nothing. A value the user
  // set is kept.
  g_setenv("GDK_GL", "disable", FALSE);
  g_autoptr(MyApplication) app = my_application_new();
  return g_application_run(G_APPLICATION(app), argc, argv);
}
