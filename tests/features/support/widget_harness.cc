// SPDX-License-Identifier: MIT
#include "features/support/widget_harness.h"

#include <cairo.h>
#include <gdk/gdkkeysyms.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/container.h>
#include <gtkmm/label.h>
#include <gtkmm/scrollbar.h>
#include <gtkmm/scrolledwindow.h>

#include <filesystem>
#include <stdexcept>

#include "features/common/layout/clock_tween.h"
#include "features/support/display_pointer.h"
#include "features/support/frame_wait.h"
#include "features/support/text_contrast.h"
#include "launcher/main_window.h"
#include "launcher/my_application.h"

namespace tarvex::widgettest {

TestWindow::TestWindow(int width, int height, Frame frame) : window_(std::make_unique<Gtk::Window>()) {
  overlay_ = Gtk::make_managed<RootOverlay>();
  if (frame == Frame::launcher) {
    // The view runs no image here: the test's widgets take its place.
    EngineProject* project = engine_project_new_for_paths("", "");
    EngineView* view = main_window_fill(window_->gobj(), project, MY_APPLICATION_TITLE);
    g_object_unref(project);
    g_signal_connect(view, "start-failed", G_CALLBACK(+[](EngineView*, GError*, gpointer) -> gboolean { return TRUE; }),
                     nullptr);
    gtk_container_add(GTK_CONTAINER(view), GTK_WIDGET(overlay_->gobj()));
  } else {
    window_->add(*overlay_);
  }
  window_->set_default_size(width, height);
  window_->resize(width, height);
}

TestWindow::~TestWindow() {
  window_->hide();
  window_.reset();
  pump();
}

void TestWindow::show(Gtk::Widget& content) {
  overlay_->setContent(content);
  window_->show_all();
  if (!runUntil([this] { return window_->get_mapped() && overlay_->get_allocated_width() > 1; }))
    ADD_FAILURE() << "the test window was never mapped and laid out";
  // The keyboard's window, whichever window the display's pointer is over.
  focusWindowOf(*window_);
  pump();
}

void TestWindow::resize(int width, int height) {
  window_->resize(width, height);
  // The window takes the size within a few frames, or keeps the larger one its
  // content asks for: counted in frames drawn, not in time.
  const auto sized = [&] { return overlay_->get_allocated_width() == width && overlay_->get_allocated_height() == height; };
  for (int frame = 0; frame < 4 && !sized(); ++frame) waitForLayout(*window_, 1);
  pump();
}

void pump() {
  // A relayout can queue more work: a few rounds until the context is quiet.
  for (int round = 0; round < 50; ++round) {
    bool any = false;
    while (g_main_context_iteration(nullptr, FALSE))
      any = true;
    if (!any)
      return;
  }
}

bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const gint64 deadline = g_get_monotonic_time() + limit.count() * 1000;
  while (!done()) {
    if (g_get_monotonic_time() > deadline)
      return done();
    if (!g_main_context_iteration(nullptr, FALSE))
      g_usleep(1000);
  }
  return true;
}

std::vector<Gtk::Widget*> childrenOf(Gtk::Widget& widget) {
  std::vector<Gtk::Widget*> children;
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    gtk_container_forall(
        container->gobj(),
        [](GtkWidget* child, gpointer data) {
          static_cast<std::vector<Gtk::Widget*>*>(data)->push_back(Glib::wrap(child));
        },
        &children);
  }
  return children;
}

Gtk::Widget* findByName(Gtk::Widget& root, const std::string& name) {
  if (root.get_name() == name)
    return &root;
  for (Gtk::Widget* child : childrenOf(root)) {
    if (Gtk::Widget* found = findByName(*child, name))
      return found;
  }
  return nullptr;
}

namespace {

void countNamed(Gtk::Widget& root, const std::string& name, int& count) {
  if (!root.get_visible())
    return;
  if (root.get_name() == name)
    ++count;
  for (Gtk::Widget* child : childrenOf(root))
    countNamed(*child, name, count);
}

void sendKey(GtkWidget* window, GdkEventType type, unsigned keyval, GdkModifierType modifiers) {
  GdkEvent* event = gdk_event_new(type);
  event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
  event->key.send_event = TRUE;
  event->key.time = GDK_CURRENT_TIME;
  event->key.keyval = keyval;
  event->key.state = modifiers;
  GdkKeymap* keymap = gdk_keymap_get_for_display(gtk_widget_get_display(window));
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  if (gdk_keymap_get_entries_for_keyval(keymap, keyval, &keys, &count) && count > 0) {
    event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
    event->key.group = static_cast<guint8>(keys[0].group);
  }
  g_free(keys);
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(window));
  gdk_event_set_device(event, gdk_seat_get_keyboard(seat));
  gtk_main_do_event(event);
  gdk_event_free(event);
}

}  // namespace

int countVisibleByName(Gtk::Widget& root, const std::string& name) {
  int count = 0;
  countNamed(root, name, count);
  return count;
}

int countVisibleLabels(Gtk::Widget& root, const std::string& text) {
  if (!root.get_visible()) return 0;
  int count = 0;
  if (auto* label = dynamic_cast<Gtk::Label*>(&root); label != nullptr && label->get_text() == text) ++count;
  for (Gtk::Widget* child : childrenOf(root)) count += countVisibleLabels(*child, text);
  return count;
}

std::string labelTextOf(Gtk::Widget& root, const std::string& name) {
  auto* label = findAs<Gtk::Label>(root, name);
  return label != nullptr ? std::string(label->get_text()) : "<no " + name + ">";
}

Gdk::Rectangle allocationInWindow(Gtk::Widget& widget) {
  Gtk::Widget* top = widget.get_toplevel();
  int x = 0;
  int y = 0;
  widget.translate_coordinates(*top, 0, 0, x, y);
  return Gdk::Rectangle(x, y, widget.get_allocated_width(), widget.get_allocated_height());
}

Gdk::Rectangle visibleInWindow(Gtk::Widget& widget) {
  Gdk::Rectangle part = allocationInWindow(widget);
  for (Gtk::Widget* at = widget.get_parent(); at != nullptr && part.get_width() > 0; at = at->get_parent()) {
    const Gdk::Rectangle box = allocationInWindow(*at);
    const int left = std::max(part.get_x(), box.get_x());
    const int top = std::max(part.get_y(), box.get_y());
    const int right = std::min(part.get_x() + part.get_width(), box.get_x() + box.get_width());
    const int bottom = std::min(part.get_y() + part.get_height(), box.get_y() + box.get_height());
    part = Gdk::Rectangle(left, top, std::max(0, right - left), std::max(0, bottom - top));
  }
  return part;
}

bool isShown(Gtk::Widget& widget) { return widget.get_mapped() && widget.get_is_drawable(); }

void pressKey(Gtk::Window& window, unsigned keyval, Gdk::ModifierType modifiers) {
  sendKey(GTK_WIDGET(window.gobj()), GDK_KEY_PRESS, keyval, static_cast<GdkModifierType>(modifiers));
  sendKey(GTK_WIDGET(window.gobj()), GDK_KEY_RELEASE, keyval, static_cast<GdkModifierType>(modifiers));
  pump();
}

void scanCode(Gtk::Window& window, const std::string& code) {
  GtkWidget* own = GTK_WIDGET(window.gobj());
  for (const char* at = code.c_str(); *at != '\0'; at = g_utf8_next_char(at)) {
    const unsigned keyval = gdk_unicode_to_keyval(g_utf8_get_char(at));
    sendKey(own, GDK_KEY_PRESS, keyval, GdkModifierType(0));
    sendKey(own, GDK_KEY_RELEASE, keyval, GdkModifierType(0));
  }
  sendKey(own, GDK_KEY_PRESS, GDK_KEY_Return, GdkModifierType(0));
  sendKey(own, GDK_KEY_RELEASE, GDK_KEY_Return, GdkModifierType(0));
  pump();
}

void typeText(Gtk::Window& window, const std::string& text) {
  for (const char* at = text.c_str(); *at != '\0'; at = g_utf8_next_char(at))
    pressKey(window, gdk_unicode_to_keyval(g_utf8_get_char(at)));
}

Gtk::Widget& waitUntilShown(Gtk::Widget& root, const std::string& name) {
  Gtk::Widget* widget = nullptr;
  runUntil([&] {
    widget = findByName(root, name);
    return widget != nullptr && isShown(*widget);
  });
  if (widget == nullptr || !isShown(*widget)) throw std::runtime_error(name + " never showed");
  return *widget;
}

void typeInto(Gtk::Window& window, const std::string& name, const std::string& text) {
  // A field mapped in this frame may not be laid out yet: a click at the
  // centre of its 1x1 placeholder lands nowhere and the typing is lost. A
  // user also waits for a greyed field to come alive.
  Gtk::Widget& field = waitUntilShown(window, name);
  runUntil([&] {
    return field.is_sensitive() && field.get_allocated_width() > 1 && field.get_allocated_height() > 1;
  });
  clickCentre(field);
  pump();
  pressKey(window, GDK_KEY_a, Gdk::CONTROL_MASK);
  typeText(window, text);
  pump();
}

void clickCentre(Gtk::Widget& widget) {
  clickWithDisplayPointer(widget);
  pump();
}

bool longPressCentre(Gtk::Widget& widget, const std::function<bool()>& held) {
  // A person keeps the button down until the press-and-hold answers.
  return pressAndHoldWithDisplayPointer(widget, held);
}

void secondaryClickCentre(Gtk::Widget& widget) {
  clickWithDisplayPointer(widget, 3);
  pump();
}

WindowPicture::WindowPicture(Gtk::Window& window) {
  pump();
  // A resize queued since the last layout (rows arriving from a live query, a
  // snackbar sliding in) leaves an allocation pending, and gtk_widget_draw
  // then refuses to draw: the picture came out empty. Lay the window out first.
  gtk_container_check_resize(GTK_CONTAINER(window.gobj()));
  surface_.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, window.get_allocated_width(),
                                            window.get_allocated_height()),
                 cairo_surface_destroy);
  cairo_t* cr = cairo_create(surface_.get());
  gtk_widget_draw(GTK_WIDGET(window.gobj()), cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface_.get());
}

int WindowPicture::width() const { return cairo_image_surface_get_width(surface_.get()); }
int WindowPicture::height() const { return cairo_image_surface_get_height(surface_.get()); }

Argb WindowPicture::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width() || y >= height())
    throw std::out_of_range("(" + std::to_string(x) + ", " + std::to_string(y) + ") lies outside the picture");
  const unsigned char* row = cairo_image_surface_get_data(surface_.get()) +
                             static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(surface_.get());
  return reinterpret_cast<const std::uint32_t*>(row)[x];  // ARGB32 in native order, as Argb
}

Argb WindowPicture::inside(Gtk::Widget& widget, int dx, int dy) const {
  const Gdk::Rectangle box = allocationInWindow(widget);
  return at(box.get_x() + dx, box.get_y() + dy);
}

void WindowPicture::writePng(const std::string& path) const {
  if (cairo_surface_write_to_png(surface_.get(), path.c_str()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cannot write " + path);
}

namespace {

// Whether an overlay scrollbar under `root` shows its indicator: it does for
// a while after its list scrolled or the pointer moved over it.
bool showsScrollIndicator(Gtk::Widget& root) {
  if (!root.get_mapped()) return false;
  if (auto* scrolled = dynamic_cast<Gtk::ScrolledWindow*>(&root); scrolled != nullptr && scrolled->get_overlay_scrolling()) {
    for (Gtk::Widget* bar : {static_cast<Gtk::Widget*>(scrolled->get_vscrollbar()), static_cast<Gtk::Widget*>(scrolled->get_hscrollbar())}) {
      if (bar == nullptr || !bar->get_mapped()) continue;
      GdkWindow* own = gtk_widget_get_window(GTK_WIDGET(bar->gobj()));
      if (own != nullptr && gdk_window_is_visible(own) && bar->get_opacity() > 0) return true;
    }
  }
  for (Gtk::Widget* child : childrenOf(root))
    if (showsScrollIndicator(*child)) return true;
  return false;
}

}  // namespace

WindowPicture saveScreenshot(Gtk::Window& window, const std::string& fileName) {
  // A screenshot shows the window at rest, not wherever the machine's speed
  // left it: what moves by the system clock (a notice sliding in, a counter's
  // pulse, a list scrolling to its new line) in its end place, and the
  // scrollbars' indicators gone again, as they go once the pointer has left.
  if (!runUntil([] { return animationsInFlight() == 0; }))
    ADD_FAILURE() << fileName << ": an animation on the system clock never came to rest";
  if (!runUntil([&] { return !showsScrollIndicator(window); }))
    ADD_FAILURE() << fileName << ": a scrollbar's indicator stayed shown";
  // A style changed since the last frame (a selected caption's weight) is
  // applied in the next frame's layout, not by a plain pump: draw after one.
  waitForLayout(window, 1);
  WindowPicture picture(window);
  std::filesystem::create_directories(TARVEX_SCREENSHOT_DIR);
  picture.writePng(std::string(TARVEX_SCREENSHOT_DIR) + "/" + fileName);
  // A page in the window the launcher makes must be readable: no text
  // fainter than the theme's own faintest.
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(window.gobj()));
  if (child == nullptr || !ENGINE_IS_VIEW(child)) return picture;
  const double least = themeTextContrast();
  for (const UnreadableText& text : textsBelowContrast(window, picture, least))
    ADD_FAILURE() << fileName << ": \"" << text.text << "\" (" << text.name << ") has a contrast of " << text.contrast
                  << " with what it is drawn on, below the theme's own " << least;
  return picture;
}

}  // namespace tarvex::widgettest
