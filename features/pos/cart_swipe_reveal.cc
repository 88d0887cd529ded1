// SPDX-License-Identifier: MIT
#include "features/pos/cart_swipe_reveal.h"

#include <gtkmm/container.h>

#include <cmath>
#include <vector>

#include "features/common/errors/widget_liveness.h"
#include "features/common/layout/clock_tween.h"
#include "features/pos/cart_entry_animations.h"

namespace tarvex {

/// The tiles at the full size, the card above them shifted by the offset;
/// the frame is as tall as the card.
class CartSwipeFrame : public Gtk::Container {
 public:
  // Having no window of its own, the frame places its children in the parent window's coordinates,
  // which is why on_size_allocate adds the allocation's x and y.
  CartSwipeFrame() : Glib::ObjectBase("TarvexCartSwipeFrame") { set_has_window(false); }
  // remove() leads to on_remove, which erases the child from children_, so front() is a new child
  // each time round and the loop ends. It has to happen here, because the base destructor can no
  // longer reach this class's on_remove.
  ~CartSwipeFrame() override {
    while (!children_.empty()) remove(*children_.front());
  }

  // Either tile may be null. Call this before setCard: children_ keeps the order of adding, so
  // forall_vfunc then visits the tiles before the card.
  void setTiles(Gtk::Widget* left, Gtk::Widget* right) {
    left_ = left;
    right_ = right;
    if (left_) add(*left_);
    if (right_) add(*right_);
  }
  void setCard(Gtk::Widget& card) {
    card_ = &card;
    add(card);
  }
  // The offset moves the card but changes no size, so a new allocation is enough and nothing has
  // to be measured again.
  void setOffset(double offset) {
    offset_ = offset;
    queue_allocate();
  }

 protected:
  void on_add(Gtk::Widget* child) override {
    children_.push_back(child);
    child->set_parent(*this);
  }
  void on_remove(Gtk::Widget* child) override {
    std::erase(children_, child);
    child->unparent();
  }
  // Walks a copy, because the callback may remove the child it is given (destroying the container
  // does so), and that changes children_.
  void forall_vfunc(gboolean, GtkCallback callback, gpointer data) override {
    const std::vector<Gtk::Widget*> children = children_;
    for (Gtk::Widget* child : children) callback(child->gobj(), data);
  }
  GType child_type_vfunc() const override { return Gtk::Widget::get_type(); }
  Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }
  // This and the other size requests ask the card alone, so a wide or tall tile can't stretch the
  // row. Without a card they give 0.
  void get_preferred_width_vfunc(int& minimum, int& natural) const override {
    minimum = natural = 0;
    if (card_) card_->get_preferred_width(minimum, natural);
  }
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override {
    minimum = natural = 0;
    if (card_) card_->get_preferred_height_for_width(width, minimum, natural);
  }
  void get_preferred_height_vfunc(int& minimum, int& natural) const override {
    minimum = natural = 0;
    if (card_) card_->get_preferred_height(minimum, natural);
  }
  void get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const override {
    get_preferred_width_vfunc(minimum, natural);
  }
  // The tiles stay at the edges and only the card follows offset_. With x = 0 and w = 360 the left
  // tile covers 0 to 112 and the right one starts at 248; with w = 80 both start at 0 and are 80
  // wide.
  void on_size_allocate(Gtk::Allocation& allocation) override {
    set_allocation(allocation);
    const int x = allocation.get_x();
    const int y = allocation.get_y();
    const int w = allocation.get_width();
    const int h = allocation.get_height();
    constexpr int kTileWidth = 112;
    int ignored = 0;
    if (left_) {
      // The result is thrown away, but GTK warns when a widget is allocated without having been
      // measured, and the frame's own size requests skip the tiles.
      left_->get_preferred_width(ignored, ignored);
      Gtk::Allocation tile(x, y, std::min(kTileWidth, w), h);
      left_->size_allocate(tile);
    }
    if (right_) {
      right_->get_preferred_width(ignored, ignored);
      Gtk::Allocation tile(x + std::max(0, w - kTileWidth), y, std::min(kTileWidth, w), h);
      right_->size_allocate(tile);
    }
    if (card_) {
      // lround rounds halves away from zero, so both directions behave alike: 12.5 gives 13 and
      // -12.5 gives -13. The card keeps its full width and runs past the frame's edge.
      Gtk::Allocation shifted(x + static_cast<int>(std::lround(offset_)), y, w, h);
      card_->size_allocate(shifted);
    }
  }

 private:
  std::vector<Gtk::Widget*> children_;
  Gtk::Widget* left_ = nullptr;
  Gtk::Widget* right_ = nullptr;
  Gtk::Widget* card_ = nullptr;
  double offset_ = 0;
};

namespace {

// A tile takes its own presses (a tap runs its action) on an input window of
// its own; it is drawn with the frame, below the card.
Gtk::EventBox* cartSwipeTile(Gtk::Widget* content, const std::string& name) {
  auto* box = Gtk::make_managed<Gtk::EventBox>();
  box->set_visible_window(false);
  box->set_name(name);
  box->add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
  if (content) box->add(*content);
  // Claiming the left press keeps it from reaching the swipe, where it would set pressX_ and count
  // as a tap or drag of the card.
  box->signal_button_press_event().connect([](GdkEventButton* event) { return event->button == 1; });
  return box;
}

}  // namespace

// model_ reads options_, not the moved-from parameter, so options_ must stay declared before
// model_.
CartSwipeReveal::CartSwipeReveal(Options options, Gtk::Widget& card)
    : options_(std::move(options)), model_(static_cast<bool>(options_.leftAction)) {
  set_name(options_.name);
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK);
  frame_ = Gtk::make_managed<CartSwipeFrame>();
  Gtk::EventBox* left = nullptr;
  if (options_.leftAction) {
    left = cartSwipeTile(options_.leftBackground, options_.name + "-left");
    left->signal_button_release_event().connect([this](GdkEventButton* e) { return onBackgroundReleased(e, true); });
  }
  Gtk::EventBox* right = cartSwipeTile(options_.rightBackground, options_.name + "-right");
  right->signal_button_release_event().connect([this](GdkEventButton* e) { return onBackgroundReleased(e, false); });
  frame_->setTiles(left, right);
  // The card on a window of its own, above the tiles' input windows: only the
  // uncovered part of a tile takes presses.
  auto* cardWindow = Gtk::make_managed<Gtk::EventBox>();
  cardWindow->set_name(options_.name + "-card");
  cardWindow->add(card);
  // Runs after the default handler, since the window exists only once realize is done. Showing a
  // GDK window also raises it, so mapping a tile may cover the card again; hence the second raise
  // on map.
  cardWindow->signal_realize().connect([cardWindow] {
    if (auto window = cardWindow->get_window()) window->raise();
  }, true);
  cardWindow->signal_map().connect([cardWindow] {
    if (auto window = cardWindow->get_window()) window->raise();
  }, true);
  frame_->setCard(*cardWindow);
  add(*frame_);
  // Each step scales resetFrom_ by what is left of the eased value: at 0.75 a start of -40 gives
  // -10, and at 1 the card is closed.
  resetRun_ = std::make_unique<CartAnimationRun>(options_.clock, kCartSwipeResetDuration, [this](double v) {
    setOffset(resetFrom_ * (1 - easeOutCubic(v)));
  });
}

CartSwipeReveal::~CartSwipeReveal() { WidgetLiveness(*this).end(); }

bool CartSwipeReveal::resetting() const { return resetRun_->isRunning(); }

// Model and frame are changed together here, so that the next drag starts from what is on screen,
// even in the middle of a spring back.
void CartSwipeReveal::setOffset(double offset) {
  model_.setOffset(offset);
  frame_->setOffset(offset);
}

// The type test drops the extra double and triple click events GTK sends. Root coordinates are
// used because the card's window moves under the pointer during a drag.
bool CartSwipeReveal::on_button_press_event(GdkEventButton* event) {
  if (event->button != 1 || event->type != GDK_BUTTON_PRESS) return false;
  pressX_ = event->x_root;
  lastX_ = event->x_root;
  dragging_ = false;
  return true;
}

bool CartSwipeReveal::on_motion_notify_event(GdkEventMotion* event) {
  if (!pressX_) return false;
  const double dx = event->x_root - lastX_;
  lastX_ = event->x_root;
  // lastX_ has already moved on, so travel inside the threshold is dropped: pressed at 100, a move
  // to 103 does nothing and a move to 106 drags by 3, not 6.
  if (!dragging_ && std::abs(event->x_root - *pressX_) < 4) return true;
  dragging_ = true;
  // Tested after dragging_ and lastX_ are updated: a drag made while busy doesn't end as a tap,
  // and the card doesn't jump if the action ends halfway through it.
  if (model_.busy()) return true;
  // A running spring back would keep writing the offset against the drag.
  resetRun_->stop();
  model_.drag(dx);
  setOffset(model_.offset());
  return true;
}

bool CartSwipeReveal::on_button_release_event(GdkEventButton* event) {
  if (event->button != 1 || !pressX_) return false;
  pressX_.reset();
  if (!dragging_) {
    if (!model_.busy() && options_.onTap) options_.onTap();
    return true;
  }
  dragging_ = false;
  if (model_.busy()) return true;
  switch (model_.release()) {
    case CartSwipeModel::Release::left:
      setOffset(model_.offset());
      runAfterFrame(options_.leftAction);
      break;
    case CartSwipeModel::Release::right:
      setOffset(model_.offset());
      runAfterFrame(options_.rightAction);
      break;
    case CartSwipeModel::Release::reset:
      reset();
      break;
  }
  return true;
}

bool CartSwipeReveal::onBackgroundReleased(GdkEventButton* event, bool left) {
  if (event->button != 1) return false;
  if (model_.busy()) return true;
  // Set before the spawn, so a second tap finds the swipe busy and can't start the action twice.
  // runAction clears it.
  model_.setBusy(true);
  spawn(runAction(WidgetLiveness(*this), this, left ? options_.leftAction : options_.rightAction));
  return true;
}

void CartSwipeReveal::runAfterFrame(std::function<Task<void>()> action) {
  // Waiting one kAnimationFrame lets the card be drawn at its committed place before the action
  // starts.
  afterFrame_ = options_.clock->schedule(kAnimationFrame, [this, action = std::move(action)] {
    spawn(runAction(WidgetLiveness(*this), this, action));
  }, /*repeat=*/false);
}

// Not in a scope of the swipe: the cart's operation must not be cancelled
// when the line's row goes away before it ends.
Task<void> CartSwipeReveal::runAction(WidgetLiveness alive, CartSwipeReveal* self,
                                      std::function<Task<void>()> action) {
  // action is a parameter held by value, so the callable and its captures live in the coroutine's
  // frame until the await is over.
  if (action) {
    auto running = action();
    co_await std::move(running);
  }
  // The row may have gone during the await; self must not be touched before this test.
  if (!alive.alive()) co_return;
  // Must come before reset(), which does nothing while the model is busy.
  self->model_.setBusy(false);
  self->reset();
}

void CartSwipeReveal::reset() {
  if (model_.busy()) return;
  // The start is stored because the model's offset changes with every step of the run.
  resetFrom_ = model_.offset();
  if (resetFrom_ == 0) return;
  resetRun_->forward();
}

}  // namespace tarvex
