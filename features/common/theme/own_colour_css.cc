// SPDX-License-Identifier: MIT
#include "features/common/theme/own_colour_css.h"

#include <gtkmm/cssprovider.h>
#include <gtkmm/widget.h>

namespace tarvex {
namespace {

// Gives one widget a CSS provider of its own and remembers it as object data under a quark, so
// that a later call can find it and take it away before adding another.
const Glib::Quark& ownColourCssKey() {
  static const Glib::Quark key("tarvex-own-colour-css");
  return key;
}

}  // namespace

void setOwnColourCss(Gtk::Widget& widget, const std::string& css) {
  auto context = widget.get_style_context();
  auto* previous = static_cast<GtkCssProvider*>(g_object_get_qdata(G_OBJECT(widget.gobj()), ownColourCssKey()));
  if (previous) {
    // Removed from the context first, while the object data still holds its reference; clearing
    // that data drops it.
    gtk_style_context_remove_provider(context->gobj(), GTK_STYLE_PROVIDER(previous));
    g_object_set_qdata(G_OBJECT(widget.gobj()), ownColourCssKey(), nullptr);
  }
  if (css.empty()) return;
  auto provider = Gtk::CssProvider::create();
  provider->load_from_data(css);
  // One step above the priority at which installAppTheme() adds the theme.
  context->add_provider(provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
  // The widget keeps a reference, dropped with it or at the next call.
  g_object_set_qdata_full(G_OBJECT(widget.gobj()), ownColourCssKey(), g_object_ref(provider->gobj()), g_object_unref);
}

}  // namespace tarvex
