// SPDX-License-Identifier: MIT
#include "features/common/kit/accessible_name.h"

#include <atkmm/object.h>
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

void putRuleOn(GtkWidget* sample) {
  g_object_ref_sink(sample);
  AtkObject* accessible = gtk_widget_get_accessible(sample);
  auto* klass = ATK_OBJECT_GET_CLASS(accessible);
  if (!toolkitNames().contains(klass) && klass->get_name != nameWithRule) {
    toolkitNames()[klass] = klass->get_name;
    g_type_class_ref(G_OBJECT_CLASS_TYPE(klass));  // kept for the process, as the rule is
    klass->get_name = nameWithRule;
  }
  gtk_widget_destroy(sample);
  g_object_unref(sample);
}

}  // namespace

std::string shownTextOf(Gtk::Widget& widget) {
  std::string texts;
  shownTexts(widget.gobj(), texts);
  return texts;
}

void installAccessibleNameRule() {
  static const bool installed = [] {
    for (GtkWidget* sample : {gtk_button_new(), gtk_toggle_button_new(), gtk_check_button_new(), gtk_radio_button_new(nullptr),
                              gtk_menu_button_new(), gtk_link_button_new("about:blank"), gtk_switch_new(), gtk_entry_new(),
                              gtk_spin_button_new_with_range(0, 1, 1), gtk_combo_box_new(), gtk_combo_box_text_new(),
                              gtk_search_entry_new(), gtk_scale_button_new(GTK_ICON_SIZE_BUTTON, 0, 1, 1, nullptr),
                              gtk_menu_item_new(), gtk_check_menu_item_new()})
      putRuleOn(sample);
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
