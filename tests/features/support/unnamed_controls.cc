// SPDX-License-Identifier: MIT
#include "features/support/unnamed_controls.h"

#include <gtkmm/button.h>
#include <gtkmm/combobox.h>
#include <gtkmm/container.h>
#include <gtkmm/switch.h>

#include "features/common/kit/accessible_name.h"
#include "features/common/kit/takes_text.h"

namespace tarvex::widgettest {
namespace {

// One private-use character anywhere is enough, so a caption that mixes an icon with words counts
// too.
bool holdsGlyph(const std::string& name) {
  for (const gchar* at = name.c_str(); *at != '\0'; at = g_utf8_next_char(at)) {
    const gunichar c = g_utf8_get_char(at);
    // Unicode's private-use ranges: U+E000 to U+F8FF, then planes 15 and 16 from U+F0000 up;
    // U+E001 gives true, a plain "A" (U+0041) false.
    if ((c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000) return true;
  }
  return false;
}

void collect(Gtk::Widget& widget, std::vector<std::string>& unnamed) {
  // Returning here drops the whole subtree, so controls on a stack's page that is not showing are
  // not reported.
  if (!widget.get_visible() || !widget.get_child_visible()) return;
  // Check boxes and toggle buttons derive from Gtk::Button, so the first cast covers them.
  const bool control = dynamic_cast<Gtk::Button*>(&widget) != nullptr || takesText(widget) ||
                       dynamic_cast<Gtk::ComboBox*>(&widget) != nullptr ||
                       dynamic_cast<Gtk::Switch*>(&widget) != nullptr;
  if (control && widget.get_can_focus() && widget.is_sensitive()) {
    const std::string name = accessibleNameOf(widget);
    if (name.empty() || holdsGlyph(name)) unnamed.push_back(std::string(widget.get_name()) + " '" + name + "'");
  }
  // Descends even from a control; get_children() leaves out a container's internal children,
  // unlike childrenOf() in the harness.
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget))
    for (Gtk::Widget* child : container->get_children()) collect(*child, unnamed);
}

}  // namespace

std::vector<std::string> unnamedControls(Gtk::Widget& widget) {
  std::vector<std::string> unnamed;
  collect(widget, unnamed);
  return unnamed;
}

}  // namespace tarvex::widgettest
