// SPDX-License-Identifier: MIT
#include "features/sync/connection_gate_overlay.h"

#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>

#include "core/l10n/app_localizations.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/layout/buttons.h"
#include "features/common/theme/component_css.h"
#include "features/sync/sync_card_parts.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {
namespace {

// Builds a blocking layer with a message card and a retry button, and ties its visibility to one
// boolean stream. The constructor puts the wrapped child in first, stacks the layer over it and
// subscribes last, once there is a layer for render to show or hide. Retry runs as a task in the
// overlay's scope and leaves the layer alone, so the gate falls only when the stream says so. The
// child keeps its place and state whether the gate is up or down.
const ComponentCss connectionGateCss("connection-gate", R"(
.connection-gate-layer { background-color: alpha(@scrim, 0.54); }
.connection-gate-card { background-color: @card_surface; border-radius: 16px; padding: 24px; }
.connection-gate-icon { color: @error; }
.connection-gate-title { color: @text_primary; }
.connection-gate-text { color: @text_secondary; }
)");

}  // namespace

ConnectionGateOverlay::ConnectionGateOverlay(ProviderContainer& container, Gtk::Widget& child)
    : notifier_(std::make_unique<ConnectionGateNotifier>(container)) {
  const auto l10n = currentL10n();
  set_name("connection-gate");
  add(child);

  // The layer's event box takes the pointer events meant for the shell below.
  layer_ = Gtk::make_managed<Gtk::EventBox>();
  layer_->set_name("connection-gate-layer");
  // Keeps the layer's event window below its child's, so the retry button still gets its clicks;
  // above it, the layer would take those too.
  layer_->set_above_child(false);
  layer_->set_visible_window(true);
  layer_->get_style_context()->add_class("connection-gate-layer");
  layer_->add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::SCROLL_MASK | Gdk::POINTER_MOTION_MASK);
  // Returning true ends the event here, so a press that misses the button does not travel on to
  // the widgets around the layer.
  layer_->signal_button_press_event().connect([](GdkEventButton*) { return true; });
  layer_->signal_button_release_event().connect([](GdkEventButton*) { return true; });
  layer_->signal_scroll_event().connect([](GdkEventScroll*) { return true; });

  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  card->set_name("connection-gate-card");
  card->get_style_context()->add_class("connection-gate-card");
  // Without centring, the event box would stretch the card over the whole layer.
  card->set_halign(Gtk::ALIGN_CENTER);
  card->set_valign(Gtk::ALIGN_CENTER);
  card->set_size_request(360, -1);
  auto* icon = Gtk::make_managed<IconGlyph>(IconCodes::cloudOff, 48);
  icon->get_style_context()->add_class("connection-gate-icon");
  auto* title = newSyncLabel("connection-gate-title", "connection-gate-title");
  title->get_style_context()->add_class("title-large");
  title->set_xalign(0.5);
  title->set_text(l10n->sSinConexionAlServidor().data());
  auto* text = newSyncLabel("connection-gate-text", "connection-gate-text");
  text->get_style_context()->add_class("body-medium");
  text->set_xalign(0.5);
  text->set_justify(Gtk::JUSTIFY_CENTER);
  text->set_text(l10n->sNoSePuedenRealizarOperacionesNreconectandoAutomaticamente().data());
  auto* retry = Gtk::make_managed<TarvexPrimaryButton>(
      TarvexButtonOptions{.size = KitButtonSize::medium,
                          .width = KitButtonWidth::expand,
                          .icon = IconCodes::refresh,
                          .label = std::string(l10n->commonRetry())},
      [this] { scope_.spawn(notifier_->retry()); });
  retry->set_name("connection-gate-retry");
  card->pack_start(*icon, Gtk::PACK_SHRINK);
  card->pack_start(*title, Gtk::PACK_SHRINK);
  card->pack_start(*text, Gtk::PACK_SHRINK);
  card->pack_start(*retry, Gtk::PACK_SHRINK);
  layer_->add(*card);
  add_overlay(*layer_);
  layer_->show_all();
  // The contents are now marked visible, so render need only switch the layer itself. From here a
  // show_all() on an ancestor skips the layer and cannot raise a lowered gate.
  layer_->set_no_show_all(true);

  states_ = notifier_->stream().listen([this](const bool& raised) { render(raised); });
}

ConnectionGateOverlay::~ConnectionGateOverlay() {
  // The listener and the retry task both use this object, so both are told to stop before the
  // members go.
  states_.cancel();
  scope_.requestStop();
}

// Reads the layer's own flag, which can be true while the window is not on screen.
bool ConnectionGateOverlay::isRaised() const { return layer_->get_visible(); }

void ConnectionGateOverlay::render(bool raised) { layer_->set_visible(raised); }

}  // namespace tarvex
