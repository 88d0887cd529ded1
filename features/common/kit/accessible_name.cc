// SPDX-License-Identifier: MIT
#include "features/common/kit/accessible_name.h"

#include <atkmm/object.h>
#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>
#include <gtkmm/widget.h>

#include <map>

namespace tarvex {
namespace {

// A character of the icon fonts' private-use areas.
bool holdsGlyph(const char* text) {
  for (const gchar* at = text; *at != '\0'; at = g_utf8_next_char(at)) {
    const gunichar c = g_utf8_get_char(at);
    if ((c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000) return true;
  }
  return false;
}

bool sayable(const char* text) { return text != nullptr && *text != '\0' && !holdsGlyph(text); }

// The texts of the visible labels under `widget`, glyphs left out.
void shownTexts(GtkWidget* widget, std::string& texts) {
  if (!gtk_widget_get_visible(widget)) return;
  if (GTK_IS_LABEL(widget)) {
    const char* text = gtk_label_get_text(GTK_LABEL(widget));
    if (sayable(text)) texts += (texts.empty() ? "" : " ") + std::string(text);
    return;
  }
  if (!GTK_IS_CONTAINER(widget)) return;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* at = children; at != nullptr; at = at->next) shownTexts(GTK_WIDGET(at->data), texts);
  g_list_free(children);
}

// The name the toolkit gives, or when that is nothing a reader can say, the
// control's tooltip, texts or placeholder.
std::string derivedName(GtkWidget* widget) {
  std::string name;
  if (gchar* tooltip = gtk_widget_get_tooltip_text(widget)) {
    if (sayable(tooltip)) name = tooltip;
    g_free(tooltip);
  }
  if (!name.empty()) return name;
  if (GTK_IS_ENTRY(widget)) {
    const char* placeholder = gtk_entry_get_placeholder_text(GTK_ENTRY(widget));
    return sayable(placeholder) ? placeholder : "";
  }
  shownTexts(widget, name);
  return name;
}

std::map<AtkObjectClass*, const gchar* (*)(AtkObject*)>& toolkitNames() {
  static std::map<AtkObjectClass*, const gchar* (*)(AtkObject*)> names;
  return names;
}

// The class whose toolkit name is being asked, while it is: a class of the
// toolkit asks its parent class's name, which is this rule again, and the
// rule then gives that parent's own.
thread_local GType askedAt = 0;

const gchar* nameWithRule(AtkObject* accessible) {
  const gchar* (*toolkit)(AtkObject*) = nullptr;
  GType from = askedAt != 0 ? g_type_parent(askedAt) : G_OBJECT_TYPE(accessible);
  GType found = 0;
  for (GType type = from; type != 0 && toolkit == nullptr; type = g_type_parent(type)) {
    auto* klass = static_cast<AtkObjectClass*>(g_type_class_peek(type));
    const auto known = klass != nullptr ? toolkitNames().find(klass) : toolkitNames().end();
    if (known != toolkitNames().end()) toolkit = known->second, found = type;
  }
  const bool outermost = askedAt == 0;
  const GType outer = askedAt;
  askedAt = found;
  const gchar* given = toolkit != nullptr ? toolkit(accessible) : nullptr;
  askedAt = outer;
  if (!outermost || sayable(given)) return given;
  // Words beside a glyph (a list item drawn with its icon): the words.
  if (given != nullptr) {
    std::string words;
    for (const gchar* at = given; *at != '\0'; at = g_utf8_next_char(at)) {
      const gunichar c = g_utf8_get_char(at);
      if ((c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000) continue;
      words.append(at, g_utf8_next_char(at) - at);
    }
    const std::size_t first = words.find_first_not_of(' ');
    if (first != std::string::npos)
      return g_intern_string(words.substr(first, words.find_last_not_of(' ') - first + 1).c_str());
  }
  GtkWidget* widget = GTK_IS_ACCESSIBLE(accessible) ? gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible)) : nullptr;
  if (widget == nullptr) return given;
  const std::string derived = derivedName(widget);
  if (derived.empty()) return given;
  // Interned: the caller neither owns nor frees it, and may still hold the
  // last one it was given.
  return g_intern_string(derived.c_str());
}

// On the accessible class itself: making a control of each kind only to
// reach its accessible class cost some 5 ms of the first window.
void putRuleOn(GType accessibleType) {
  auto* klass = static_cast<AtkObjectClass*>(g_type_class_ref(accessibleType));  // kept for the process, as the rule is
  if (!toolkitNames().contains(klass) && klass->get_name != nameWithRule) {
    toolkitNames()[klass] = klass->get_name;
    klass->get_name = nameWithRule;
  }
}

}  // namespace

std::string shownTextOf(Gtk::Widget& widget) {
  std::string texts;
  shownTexts(widget.gobj(), texts);
  return texts;
}

void installAccessibleNameRule() {
  static const bool installed = [] {
    // The accessibles of buttons, toggles, check and radio buttons, menu and
    // link buttons, switches, text and search fields, spin buttons,
    // drop-downs, scale buttons and menu items.
    for (GType type : {GTK_TYPE_BUTTON_ACCESSIBLE, GTK_TYPE_TOGGLE_BUTTON_ACCESSIBLE, GTK_TYPE_RADIO_BUTTON_ACCESSIBLE,
                       GTK_TYPE_MENU_BUTTON_ACCESSIBLE, GTK_TYPE_LINK_BUTTON_ACCESSIBLE, GTK_TYPE_SWITCH_ACCESSIBLE,
                       GTK_TYPE_ENTRY_ACCESSIBLE, GTK_TYPE_SPIN_BUTTON_ACCESSIBLE, GTK_TYPE_COMBO_BOX_ACCESSIBLE,
                       GTK_TYPE_SCALE_BUTTON_ACCESSIBLE, GTK_TYPE_MENU_ITEM_ACCESSIBLE,
                       GTK_TYPE_CHECK_MENU_ITEM_ACCESSIBLE})
      putRuleOn(type);
    return true;
  }();
  (void)installed;
}

void setAccessibleName(Gtk::Widget& widget, const std::string& name) {
  if (name.empty()) return;
  if (Glib::RefPtr<Atk::Object> accessible = widget.get_accessible()) accessible->set_name(name);
}

std::string accessibleNameOf(Gtk::Widget& widget) {
  Glib::RefPtr<Atk::Object> accessible = widget.get_accessible();
  return accessible ? std::string(accessible->get_name()) : std::string();
}

}  // namespace tarvex
