// SPDX-License-Identifier: MIT
#pragma once
// Where another process's controls are on the screen, asked as a screen
// reader asks, over the accessibility bus: the benchmarks that drive the
// bundle from outside find a control by its spoken name there and send the
// pointer to it (x_input.h).
#include <atspi/atspi.h>
#include <sys/types.h>

#include <optional>
#include <string>

#include "features/support/x_input.h"

namespace tarvex::bench {

class AccessiblePlaces {
 public:
  /// Connects to the accessibility bus; throws without one.
  AccessiblePlaces() {
    if (atspi_init() < 0) throw std::runtime_error("no accessibility bus");
  }

  /// The centre of the showing control of `pid` whose spoken name is `name`,
  /// when the process shows one now.
  std::optional<widgettest::ScreenPoint> centreOf(pid_t pid, const std::string& name) {
    AtspiAccessible* application = applicationOf(pid);
    if (application == nullptr) return std::nullopt;
    atspi_accessible_clear_cache(application);
    std::optional<widgettest::ScreenPoint> found = find(application, name, 0);
    g_object_unref(application);
    return found;
  }

 private:
  static AtspiAccessible* applicationOf(pid_t pid) {
    AtspiAccessible* desktop = atspi_get_desktop(0);
    AtspiAccessible* match = nullptr;
    const int count = atspi_accessible_get_child_count(desktop, nullptr);
    for (int index = 0; index < count && match == nullptr; ++index) {
      AtspiAccessible* application = atspi_accessible_get_child_at_index(desktop, index, nullptr);
      if (application == nullptr) continue;
      if (static_cast<pid_t>(atspi_accessible_get_process_id(application, nullptr)) == pid)
        match = application;
      else
        g_object_unref(application);
    }
    g_object_unref(desktop);
    return match;
  }

  static bool showing(AtspiAccessible* accessible) {
    AtspiStateSet* states = atspi_accessible_get_state_set(accessible);
    if (states == nullptr) return false;
    const bool shown = atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
    g_object_unref(states);
    return shown;
  }

  static std::optional<widgettest::ScreenPoint> centre(AtspiAccessible* accessible) {
    AtspiComponent* component = atspi_accessible_get_component_iface(accessible);
    if (component == nullptr) return std::nullopt;
    AtspiRect* extents = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr);
    g_object_unref(component);
    if (extents == nullptr) return std::nullopt;
    const widgettest::ScreenPoint point{extents->x + extents->width / 2, extents->y + extents->height / 2};
    const bool sized = extents->width > 0 && extents->height > 0;
    g_free(extents);
    if (!sized) return std::nullopt;
    return point;
  }

  static std::optional<widgettest::ScreenPoint> find(AtspiAccessible* accessible, const std::string& name,
                                                     int depth) {
    if (depth > 0 && !showing(accessible)) return std::nullopt;
    gchar* own = atspi_accessible_get_name(accessible, nullptr);
    const bool named = own != nullptr && name == own;
    g_free(own);
    if (named) return centre(accessible);
    if (depth > 40) return std::nullopt;
    const int count = atspi_accessible_get_child_count(accessible, nullptr);
    for (int index = 0; index < count; ++index) {
      AtspiAccessible* child = atspi_accessible_get_child_at_index(accessible, index, nullptr);
      if (child == nullptr) continue;
      std::optional<widgettest::ScreenPoint> found = find(child, name, depth + 1);
      g_object_unref(child);
      if (found) return found;
    }
    return std::nullopt;
  }
};

}  // namespace tarvex::bench
