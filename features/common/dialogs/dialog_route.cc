// SPDX-License-Identifier: MIT
#include "features/common/dialogs/dialog_route.h"

#include <gdk/gdkkeysyms.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/overlay.h>
#include <gtkmm/window.h>

#include <algorithm>

#include "core/utils/app_logger.h"
#include "features/common/dialogs/dialog_focus.h"
#include "features/common/dialogs/dialog_footer.h"
#include "features/common/dialogs/responsive_dialog.h"
#include "features/common/kit/clear_children.h"
#include "features/common/kit/focus_keeper.h"
#include "features/common/overlay/root_overlay.h"
#include "features/common/theme/component_css.h"

namespace tarvex {
namespace {

const ComponentCss dialogLayerCss("dialog-layer", R"(
.tarvex-dialog-barrier { background-color: @dialog_barrier; }
.tarvex-dialog-barrier.tarvex-dialog-barrier-light { background-color: alpha(black, 0.26); }
)");

// The window-wide layer: the barrier below, the content placed over it.
class DialogLayer : public Gtk::Overlay {
 public:
  DialogLayer(std::shared_ptr<DialogRoute> route, Gtk::Widget& content, DialogLayerLook look)
      : route_(std::move(route)), content_(&content), place_(std::move(look.place)) {
    set_name("dialog-layer");
    barrier_.set_name("dialog-barrier");
    barrier_.get_style_context()->add_class("tarvex-dialog-barrier");
    if (look.lightBarrier)
      barrier_.get_style_context()->add_class("tarvex-dialog-barrier-light");
    barrier_.set_hexpand(true);
    barrier_.set_vexpand(true);
    // A tap closes on its release; the press is taken so nothing below sees it.
    barrier_.signal_button_press_event().connect([](GdkEventButton*) { return true; });
    barrier_.signal_button_release_event().connect([this](GdkEventButton*) {
      if (route_)
        route_->barrierTapped();
      return true;
    });
    add(barrier_);
    add_overlay(content);
    signal_get_child_position().connect(sigc::mem_fun(*this, &DialogLayer::placeContent), false);
    show_all();
  }

  ~DialogLayer() override {
    if (route_)
      route_->layerDestroyed();
  }

 private:
  bool placeContent(Gtk::Widget* widget, Gdk::Rectangle& rect) {
    if (widget != content_)
      return false;
    const int width = get_allocated_width();
    const int height = get_allocated_height();
    if (place_) {
      rect = place_(*content_, width, height);
      return true;
    }
    if (auto* frame = dynamic_cast<ResponsiveDialog*>(content_)) {
      rect = frame->placeIn(width, height);
      return true;
    }
    int minimum = 0;
    int natural = 0;
    content_->get_preferred_width(minimum, natural);
    const int contentWidth = std::min(natural, width);
    content_->get_preferred_height_for_width(contentWidth, minimum, natural);
    const int contentHeight = std::min(natural, height);
    rect = Gdk::Rectangle((width - contentWidth) / 2, (height - contentHeight) / 2, contentWidth, contentHeight);
    return true;
  }

  std::shared_ptr<DialogRoute> route_;
  Gtk::Widget* content_;
  std::function<Gdk::Rectangle(Gtk::Widget&, int, int)> place_;
  Gtk::EventBox barrier_;
};

// The topmost dialog of a window answers Escape.
bool isTopDialog(RootOverlay& overlay, Gtk::Widget* layer) {
  const auto& layers = overlay.layers();
  for (auto at = layers.rbegin(); at != layers.rend(); ++at) {
    if (dynamic_cast<DialogLayer*>(*at) != nullptr)
      return *at == layer;
  }
  return false;
}

}  // namespace

bool hasOpenDialog(RootOverlay& overlay) {
  const auto& layers = overlay.layers();
  return std::any_of(layers.begin(), layers.end(),
                     [](Gtk::Widget* layer) { return dynamic_cast<DialogLayer*>(layer) != nullptr; });
}

struct DialogRoute::KeyHandler {
  sigc::connection connection;
  ~KeyHandler() { connection.disconnect(); }
};

std::shared_ptr<DialogRoute> DialogRoute::create(Gtk::Widget& context) {
  RootOverlay* overlay = RootOverlay::of(context);
  if (overlay == nullptr) {
    AppLogger::debug("Dialog not shown: no RootOverlay above its context");
    return nullptr;
  }
  return std::make_shared<DialogRoute>(*overlay);
}

DialogRoute::DialogRoute(RootOverlay& overlay) : overlay_(&overlay) {}

DialogRoute::~DialogRoute() { finish(); }

void DialogRoute::present(Gtk::Widget& content, bool barrierDismissible, DialogLayerLook look) {
  barrierDismissible_ = barrierDismissible;
  auto* layer = Gtk::make_managed<DialogLayer>(shared_from_this(), content, std::move(look));
  layer_ = layer;
  ClosableRoute::attach(*layer, shared_from_this());
  // The control the dialog came from gets the focus back when it closes
  // (a field of the dialog may take the focus as soon as it shows).
  auto* window = dynamic_cast<Gtk::Window*>(overlay_->get_toplevel());
  if (Gtk::Widget* from = window != nullptr ? window->get_focus() : nullptr) {
    opener_.emplace(*from);
    openerName_ = from->get_name();
  }
  overlay_->pushLayer(*layer, /*holdsKeyboard=*/true);

  if (window == nullptr) return;
  // What had the focus on the page below must not take the dialog's keys.
  Gtk::Widget* focused = window->get_focus();
  if (focused != nullptr && !focused->is_ancestor(*layer))
    window->unset_focus();
  std::weak_ptr<DialogRoute> weak = shared_from_this();
  // Laid out with the focus nowhere (at first, after content that was
  // loading, a footer rebuilt under the focus), the dialog on top gives the
  // keyboard its first field. A pop-over of the dialog's keeps it.
  // The focus moves once the allocation is over: a focus change inside it
  // queues a resize that GTK drops, and the dialog would keep the sizes of a
  // layout it never finishes.
  layer->signal_size_allocate().connect(
      [weak, window](Gtk::Allocation&) {
        auto self = weak.lock();
        if (!self || self->focusQueued_ || window->get_focus() != nullptr) return;
        self->focusQueued_ = true;
        Glib::signal_idle().connect_once([weak, window] {
          auto self = weak.lock();
          if (!self) return;
          self->focusQueued_ = false;
          if (self->closed_ || self->layer_ == nullptr || self->overlay_->keyboardLayer() != self->layer_) return;
          if (window->get_focus() == nullptr) focusDialogStart(*self->layer_);
        });
      },
      true);
  keyHandler_ = std::make_unique<KeyHandler>();
  keyHandler_->connection = window->signal_key_press_event().connect(
      [weak, window](GdkEventKey* event) {
        auto self = weak.lock();
        if (!self || self->closed_ || !isTopDialog(*self->overlay_, self->layer_))
          return false;
        if (event->keyval == GDK_KEY_Escape) {
          self->requestClose();
          return true;
        }
        // Enter with the focus on no control confirms the dialog; a focused
        // field, button or pop-over answers its own Enter.
        const bool enter = event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter;
        if (!enter || window->get_focus() != nullptr)
          return false;
        Gtk::Widget* confirm = dialogDefaultButton(*self->layer_);
        return confirm != nullptr && confirm->activate();
      },
      false);
}

ClosableRoute::InterceptorId DialogRoute::addCloseInterceptor(std::function<void()> onCloseRequested) {
  return interceptors_.add(std::move(onCloseRequested));
}

void DialogRoute::removeCloseInterceptor(InterceptorId id) { interceptors_.remove(id); }

void DialogRoute::requestClose() {
  if (closed_)
    return;
  if (!interceptors_.intercept())
    closeNow();
}

void DialogRoute::barrierTapped() {
  if (barrierDismissible_)
    requestClose();
}

void DialogRoute::closeNow() {
  if (closed_)
    return;
  auto keepAlive = shared_from_this();
  if (layer_ != nullptr) {
    // The layer leaves the window now; it is freed after the current event,
    // whose handler (a button of the dialog) may still be running.
    Gtk::Widget* layer = layer_;
    layer_ = nullptr;
    overlay_->removeLayer(*layer);
    freeAfterCurrentEvent(*layer);
    refocusOpener();
  }
  finish();
}

void DialogRoute::refocusOpener() {
  auto* window = dynamic_cast<Gtk::Window*>(overlay_->get_toplevel());
  if (window == nullptr || window->get_focus() != nullptr || !opener_) return;
  // A dialog still open below keeps the keyboard: its own control, if the
  // opener was one, gets it back.
  Gtk::Widget* below = overlay_->keyboardLayer();
  Gtk::Widget& within = below != nullptr ? *below : static_cast<Gtk::Widget&>(*overlay_);
  Gtk::Widget* opener = opener_->alive() ? opener_->mounted() : nullptr;
  if (opener != nullptr && opener->get_is_drawable() && opener->get_toplevel() == window &&
      (opener == &within || opener->is_ancestor(within))) {
    opener->grab_focus();
    return;
  }
  if (Gtk::Widget* same = focusableNamedUnder(within, openerName_)) same->grab_focus();
}

void DialogRoute::layerDestroyed() {
  layer_ = nullptr;
  finish();
}

void DialogRoute::finish() {
  if (closed_)
    return;
  closed_ = true;
  keyHandler_.reset();
  if (auto onClosed = std::move(onClosed_))
    onClosed();
}

}  // namespace tarvex
