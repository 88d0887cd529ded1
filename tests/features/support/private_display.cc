// SPDX-License-Identifier: MIT
#include "features/support/private_display.h"

#include <glib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace tarvex::widgettest {
namespace {

// The server ends when this process does, however it ends: stopping it
// earlier would take the session bus that GLib starts on it without one, and
// GLib ends the process when its session bus goes.
void endWithParent(gpointer) { prctl(PR_SET_PDEATHSIG, SIGTERM); }

}  // namespace

bool startPrivateDisplay() {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0)
    return false;
  // Xvfb writes the number of the display it took to the given descriptor.
  const std::string fd = std::to_string(pipeEnds[1]);
  gchar* argv[] = {const_cast<gchar*>("Xvfb"), const_cast<gchar*>("-displayfd"), const_cast<gchar*>(fd.c_str()),
                   const_cast<gchar*>("-screen"), const_cast<gchar*>("0"), const_cast<gchar*>("1920x1080x24"),
                   const_cast<gchar*>("-nolisten"), const_cast<gchar*>("tcp"), nullptr};
  GError* error = nullptr;
  // Not reaped by a second fork: the death signal is tied to this process.
  GPid server = 0;
  const gboolean started = g_spawn_async(
      nullptr, argv, nullptr,
      static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_LEAVE_DESCRIPTORS_OPEN | G_SPAWN_STDOUT_TO_DEV_NULL |
                               G_SPAWN_STDERR_TO_DEV_NULL | G_SPAWN_DO_NOT_REAP_CHILD),
      endWithParent, nullptr, &server, &error);
  close(pipeEnds[1]);
  if (!started) {
    g_clear_error(&error);
    close(pipeEnds[0]);
    return false;
  }
  std::string number;
  char c = 0;
  while (read(pipeEnds[0], &c, 1) == 1 && c != '\n')
    number += c;
  close(pipeEnds[0]);
  if (number.empty())
    return false;
  setenv("DISPLAY", (":" + number).c_str(), 1);
  return true;
}

}  // namespace tarvex::widgettest
