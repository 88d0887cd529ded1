// SPDX-License-Identifier: MIT
// What a screen reader does on the accessibility bus, in a process of its
// own: it listens to the focus, the names and the children of every window on
// the bus and, for each event, reads back what a reader says (the source's
// name, role, states, place among its parent's children and its text), so the
// program under test answers for every accessible it announced. "READY" once
// it listens, then one "EVENT <type> <role> '<name>'" line per event; it ends
// when its standard input closes.
//
//   screen_reader_process
#include <atspi/atspi.h>
#include <glib-unix.h>

#include <cstdio>
#include <string>

namespace {

std::string owned(gchar* text) {
  std::string held = text != nullptr ? text : "";
  g_free(text);
  return held;
}

// Everything a reader asks of an accessible when it lands on it.
void readAloud(AtspiAccessible* accessible) {
  if (accessible == nullptr) return;
  GError* error = nullptr;
  g_free(atspi_accessible_get_name(accessible, &error));
  g_clear_error(&error);
  g_free(atspi_accessible_get_role_name(accessible, &error));
  g_clear_error(&error);
  if (AtspiStateSet* states = atspi_accessible_get_state_set(accessible)) g_object_unref(states);
  atspi_accessible_get_index_in_parent(accessible, &error);
  g_clear_error(&error);
  if (AtspiAccessible* parent = atspi_accessible_get_parent(accessible, &error)) {
    g_free(atspi_accessible_get_name(parent, nullptr));
    g_object_unref(parent);
  }
  g_clear_error(&error);
  const int children = atspi_accessible_get_child_count(accessible, &error);
  g_clear_error(&error);
  for (int index = 0; index < children && index < 64; ++index) {
    if (AtspiAccessible* child = atspi_accessible_get_child_at_index(accessible, index, &error)) {
      g_free(atspi_accessible_get_name(child, nullptr));
      g_object_unref(child);
    }
    g_clear_error(&error);
  }
  if (AtspiText* text = atspi_accessible_get_text_iface(accessible)) {
    const int length = atspi_text_get_character_count(text, &error);
    g_clear_error(&error);
    g_free(atspi_text_get_text(text, 0, length, &error));
    g_clear_error(&error);
    g_object_unref(text);
  }
}

void onEvent(AtspiEvent* event, void*) {
  readAloud(event->source);
  GError* error = nullptr;
  const std::string role = event->source != nullptr ? owned(atspi_accessible_get_role_name(event->source, &error)) : "";
  g_clear_error(&error);
  const std::string name = event->source != nullptr ? owned(atspi_accessible_get_name(event->source, &error)) : "";
  g_clear_error(&error);
  std::printf("EVENT %s %s '%s'\n", event->type, role.c_str(), name.c_str());
  std::fflush(stdout);
  g_boxed_free(ATSPI_TYPE_EVENT, event);
}

gboolean onInputClosed(gint, GIOCondition, gpointer) {
  atspi_event_quit();
  return G_SOURCE_REMOVE;
}

}  // namespace

int main() {
  if (atspi_init() < 0) {
    std::fprintf(stderr, "no accessibility bus\n");
    return 1;
  }
  AtspiEventListener* listener =
      atspi_event_listener_new(onEvent, nullptr, nullptr);
  for (const char* type : {"object:state-changed:focused", "object:children-changed", "object:property-change",
                           "object:text-changed", "object:active-descendant-changed", "window:activate"}) {
    GError* error = nullptr;
    if (!atspi_event_listener_register(listener, type, &error)) {
      std::fprintf(stderr, "cannot listen to %s: %s\n", type, error != nullptr ? error->message : "");
      g_clear_error(&error);
      return 1;
    }
  }
  g_unix_fd_add(0, static_cast<GIOCondition>(G_IO_HUP | G_IO_ERR | G_IO_IN), onInputClosed, nullptr);
  std::printf("READY\n");
  std::fflush(stdout);
  atspi_event_main();
  g_object_unref(listener);
  return atspi_exit();
}
