// SPDX-License-Identifier: MIT
#include "ui/support/x_display.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string_view>
#include <stdexcept>
#include <thread>

#include "ui/support/wait.h"

extern char** environ;

namespace tarvex::uitest {

XDisplay::XDisplay() : display_(XOpenDisplay(nullptr)) {
  if (display_ == nullptr) throw std::runtime_error("no X display (is DISPLAY set?)");
}

XDisplay::~XDisplay() { XCloseDisplay(display_); }

XWindow XDisplay::root() const { return DefaultRootWindow(display_); }

XAtom XDisplay::atom(const char* name) const { return XInternAtom(display_, name, False); }

namespace {

// Reads the first item of a 32-bit property. Xlib returns such items as an array of unsigned long,
// even where a long has 64 bits, hence the cast below. A property of another type comes back with
// count 0 and so gives none, just as a missing one does.
std::optional<unsigned long> cardinal(Display* display, Window window, Atom property, Atom type) {
  Atom actualType;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, 1, False, type, &actualType, &format, &count,
                         &after, &data) != Success ||
      data == nullptr)
    return std::nullopt;
  std::optional<unsigned long> value;
  if (count == 1 && format == 32) value = reinterpret_cast<unsigned long*>(data)[0];
  XFree(data);
  return value;
}

// Walks the tree depth first, adding a window before its children. It descends even below windows
// that are hidden or carry another pid, because a window manager's frame does not have the
// program's pid while the window inside it does.
void collect(Display* display, Window window, Atom pidAtom, pid_t pid, std::vector<Window>& out) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable) {
    auto owner = cardinal(display, window, pidAtom, XA_CARDINAL);
    if (owner && static_cast<pid_t>(*owner) == pid) out.push_back(window);
  }
  Window root, parent, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return;
  for (unsigned int i = 0; i < count; ++i) collect(display, children[i], pidAtom, pid, out);
  if (children != nullptr) XFree(children);
}

// True while a thread of the process is running or waiting for the disk: a
// program starved of the processor can show one look for a long while in the
// middle of changing screens.
bool processIsBusy(pid_t pid) {
  // With the error code, a process that has already gone gives an empty iteration instead of an
  // exception, and so counts as not busy.
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream stat(task.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // The line reads "pid (name) state ...", and the name may itself hold spaces and brackets, so
    // the last ") " marks its end. In "12 (a) b) S 1" the state found is S.
    const auto nameEnd = line.rfind(") ");
    if (nameEnd == std::string::npos || nameEnd + 2 >= line.size()) continue;
    const char state = line[nameEnd + 2];
    if (state == 'R' || state == 'D') return true;
  }
  return false;
}

}  // namespace

std::vector<Window> XDisplay::viewableWindowsOf(pid_t pid) {
  std::vector<Window> windows;
  // The grab holds back other clients, so no window can vanish between being listed and being
  // read; a request on a vanished window raises an X error, which ends the program under Xlib's
  // default handler. XUngrabServer is only queued, and the XSync after it makes sure the others
  // are let go at once.
  XGrabServer(display_);
  collect(display_, root(), atom("_NET_WM_PID"), pid, windows);
  XUngrabServer(display_);
  XSync(display_, False);
  return windows;
}

std::optional<std::string> XDisplay::textProperty(Window window, const char* name) {
  Atom actualType;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  // The length is counted in 32-bit units, so at most 4096 bytes of the text are read.
  if (XGetWindowProperty(display_, window, atom(name), 0, 1024, False, AnyPropertyType, &actualType,
                         &format, &count, &after, &data) != Success ||
      data == nullptr)
    return std::nullopt;
  std::string text(reinterpret_cast<char*>(data), count);
  XFree(data);
  // Type None means that the window has no such property. A property that exists but is empty
  // gives an empty string instead.
  if (actualType == None) return std::nullopt;
  return text;
}

XDisplay::Size XDisplay::size(Window window) {
  XWindowAttributes attributes;
  XGetWindowAttributes(display_, window, &attributes);
  return {attributes.width, attributes.height};
}

void XDisplay::resize(Window window, int width, int height) {
  XResizeWindow(display_, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(display_, False);
}

std::optional<XDisplay::Size> XDisplay::minimumSize(Window window) {
  XSizeHints hints{};
  long supplied = 0;
  if (XGetWMNormalHints(display_, window, &hints, &supplied) == 0 || (hints.flags & PMinSize) == 0) return std::nullopt;
  return Size{hints.min_width, hints.min_height};
}

std::optional<std::size_t> XDisplay::lookDigest(Window window) {
  const Size extent = size(window);
  if (extent.width <= 0 || extent.height <= 0) return std::nullopt;
  XSync(display_, False);
  XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(extent.width),
                            static_cast<unsigned>(extent.height), AllPlanes, ZPixmap);
  if (image == nullptr) return std::nullopt;
  // The size comes from bytes_per_line, which includes the padding at the end of a row. The digest
  // is a std::hash value, so it is good for comparing looks within one run and not for storing.
  const std::string_view bytes(image->data, static_cast<std::size_t>(image->bytes_per_line) * image->height);
  const std::size_t digest = std::hash<std::string_view>{}(bytes);
  XDestroyImage(image);
  return digest;
}

// Each change of look, and each check that finds the program busy, starts the 300 ms of quiet
// again. If the look turns to B at 120 ms and the program is last seen busy at 200 ms, B is given
// at about 500 ms. A look equal to previous is never given, so a window that does not change uses
// up the limit and gives none. Without a previous look, the first settled one will do.
std::optional<std::size_t> XDisplay::waitForNewLook(Window window, std::optional<std::size_t> previous,
                                                    std::chrono::milliseconds limit) {
  std::optional<std::size_t> settled;
  std::optional<std::size_t> last;
  auto lastChange = std::chrono::steady_clock::now();
  // Read once, as the window keeps its owner. For a window without a pid only the pixels decide
  // whether it has settled.
  const auto owner = cardinal(display_, window, atom("_NET_WM_PID"), XA_CARDINAL);
  pollUntil(
      [&] {
        const auto now = lookDigest(window);
        const auto at = std::chrono::steady_clock::now();
        if (now != last || (owner && processIsBusy(static_cast<pid_t>(*owner)))) {
          last = now;
          lastChange = at;
          return false;
        }
        if (!now || now == previous || at - lastChange < 300ms) return false;
        settled = now;
        return true;
      },
      limit);
  return settled;
}

void XDisplay::focus(Window window) {
  XRaiseWindow(display_, window);
  XSetInputFocus(display_, window, RevertToParent, CurrentTime);
  XSync(display_, False);
}

std::pair<int, int> XDisplay::rootPosition(Window window, int x, int y) {
  int rootX = 0, rootY = 0;
  Window child;
  XTranslateCoordinates(display_, window, root(), x, y, &rootX, &rootY, &child);
  return {rootX, rootY};
}

namespace {

// XNextEvent would block without a limit, so XPending is asked first; it also flushes requests
// still queued. The time is looked at only when the queue is empty, so an event that has already
// arrived is handed over even after the end.
bool nextEvent(Display* display, XEvent& event, std::chrono::steady_clock::time_point end) {
  while (!XPending(display)) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(5ms);
  }
  XNextEvent(display, &event);
  return true;
}

}  // namespace

// The target drives the exchange after the first two messages: its status allows the drop, its
// selection request fetches the data and its finished message ends the loop. One loop handles them
// all, because the target may ask for the data before or after the drop is sent.
bool XDisplay::dropUris(Window target, int x, int y, const std::string& uriList,
                        std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  // Never mapped: the window owns the selection and its id goes out in each message, so the target
  // knows where to answer. Events sent with an empty mask reach the client that created the
  // window, so no event selection is needed.
  Window source = XCreateSimpleWindow(display_, root(), 0, 0, 1, 1, 0, 0, 0);
  Atom selection = atom("XdndSelection");
  Atom uriType = atom("text/uri-list");
  XSetSelectionOwner(display_, selection, source, CurrentTime);

  auto send = [&](const char* type, long l1, long l2, long l3, long l4) {
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.display = display_;
    message.xclient.window = target;
    message.xclient.message_type = atom(type);
    message.xclient.format = 32;
    message.xclient.data.l[0] = static_cast<long>(source);
    message.xclient.data.l[1] = l1;
    message.xclient.data.l[2] = l2;
    message.xclient.data.l[3] = l3;
    message.xclient.data.l[4] = l4;
    XSendEvent(display_, target, False, NoEventMask, &message);
    XFlush(display_);
  };

  auto [rootX, rootY] = rootPosition(target, x, y);
  // The top byte is the protocol version, 5. The lowest bit is clear, which says that the types
  // offered all fit in the three slots that follow; one is used.
  send("XdndEnter", 5L << 24, static_cast<long>(uriType), 0, 0);
  // Both root coordinates share one value, x in the upper 16 bits: (100, 50) becomes 100 * 65536 +
  // 50 = 6553650.
  send("XdndPosition", 0, (static_cast<long>(rootX) << 16) | rootY, CurrentTime,
       static_cast<long>(atom("XdndActionCopy")));

  bool accepted = false, dropped = false, finished = false;
  XEvent event;
  while (!finished && nextEvent(display_, event, end)) {
    if (event.type == ClientMessage && event.xclient.message_type == atom("XdndStatus")) {
      accepted = (event.xclient.data.l[1] & 1) != 0;
      // A target may send its status more than once, and dropped keeps the drop to a single
      // message. After a refusal the loop goes on listening until the limit.
      if (accepted && !dropped) {
        send("XdndDrop", 0, CurrentTime, 0, 0);
        dropped = true;
      }
    } else if (event.type == SelectionRequest) {
      XSelectionRequestEvent& request = event.xselectionrequest;
      XEvent reply{};
      reply.xselection.type = SelectionNotify;
      reply.xselection.display = display_;
      reply.xselection.requestor = request.requestor;
      reply.xselection.selection = request.selection;
      reply.xselection.target = request.target;
      reply.xselection.time = request.time;
      // A reply with property None is a refusal, which is what a request for any other type gets.
      // For the URI list the data is stored on the requestor's window before the reply goes out,
      // since the reply tells it to read the property.
      reply.xselection.property = None;
      if (request.target == uriType) {
        XChangeProperty(display_, request.requestor, request.property, uriType, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(uriList.data()),
                        static_cast<int>(uriList.size()));
        reply.xselection.property = request.property;
      }
      XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
      XFlush(display_);
    } else if (event.type == ClientMessage && event.xclient.message_type == atom("XdndFinished")) {
      finished = true;
    }
  }
  XDestroyWindow(display_, source);
  XSync(display_, False);
  return accepted && finished;
}

// The check window gets its name and a property pointing to itself before the root window points
// to it, so whoever follows the root property finds it complete. windowManagerName needs both
// pointers to agree. The name is stored without its closing zero, as 11 bytes.
FakeGnomeShell::FakeGnomeShell(XDisplay& display) : display_(display) {
  Display* d = display.get();
  check_ = XCreateSimpleWindow(d, display.root(), -10, -10, 1, 1, 0, 0, 0);
  Atom checkAtom = display.atom("_NET_SUPPORTING_WM_CHECK");
  const char name[] = "GNOME Shell";
  XChangeProperty(d, check_, display.atom("_NET_WM_NAME"), display.atom("UTF8_STRING"), 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(name), sizeof name - 1);
  XChangeProperty(d, check_, checkAtom, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&check_), 1);
  XChangeProperty(d, display.root(), checkAtom, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&check_), 1);
  XSync(d, False);
}

FakeGnomeShell::~FakeGnomeShell() {
  // The root property goes first, so that it does not name a window already destroyed.
  XDeleteProperty(display_.get(), display_.root(), display_.atom("_NET_SUPPORTING_WM_CHECK"));
  XDestroyWindow(display_.get(), check_);
  XSync(display_.get(), False);
}

std::optional<std::string> windowManagerName(XDisplay& display) {
  Atom checkAtom = display.atom("_NET_SUPPORTING_WM_CHECK");
  auto check = cardinal(display.get(), display.root(), checkAtom, XA_WINDOW);
  if (!check) return std::nullopt;
  // A stale property names a window that is gone, or one that does not
  // point back at itself.
  auto self = cardinal(display.get(), static_cast<Window>(*check), checkAtom, XA_WINDOW);
  if (!self || *self != *check) return std::nullopt;
  return display.textProperty(static_cast<Window>(*check), "_NET_WM_NAME");
}

Openbox::Openbox() {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  char program[] = "openbox";
  char* argv[] = {program, nullptr};
  int rc = posix_spawnp(&pid_, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    // Tells the destructor that there is no process to end. When a later step of the start fails,
    // pid_ stays set and the process is still ended, while running() gives false.
    pid_ = -1;
    return;
  }
  XDisplay display;
  if (!pollUntil([&] { return windowManagerName(display) == std::optional<std::string>("Openbox"); }))
    return;
  // Openbox names itself on the display before it has finished starting: a
  // window mapped in that time stays unmapped and unmanaged for good. It is
  // ready once it has put a window of ours on the screen; the request is
  // made again until then.
  Window probe = XCreateSimpleWindow(display.get(), display.root(), 0, 0, 16, 16, 0, 0, 0);
  ready_ = pollUntil([&] {
    XMapWindow(display.get(), probe);
    XWindowAttributes attributes;
    return XGetWindowAttributes(display.get(), probe, &attributes) != 0 &&
           attributes.map_state == IsViewable;
  });
  XDestroyWindow(display.get(), probe);
  XSync(display.get(), False);
}

Openbox::~Openbox() {
  if (pid_ <= 0) return;
  // The wait after the signal blocks until openbox has ended and collects its status, so no zombie
  // is left and the display is free for another window manager.
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
}

}  // namespace tarvex::uitest

namespace tarvex::uitest {

bool XDisplay::saveScreenshot(XWindow window, const std::string& name) {
  const Size extent = size(window);
  if (extent.width <= 0 || extent.height <= 0) return false;
  // The first frames may still be on their way to the X server: wait until
  // the window shows more than one colour.
  XImage* image = nullptr;
  // Each try frees the image of the one before, and the last image is kept for the saving below.
  // Only every fourth pixel of every fourth row is compared with the corner pixel.
  auto painted = [&] {
    if (image != nullptr) XDestroyImage(image);
    XSync(display_, False);
    image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(extent.width),
                      static_cast<unsigned>(extent.height), AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    const unsigned long first = XGetPixel(image, 0, 0);
    for (int y = 0; y < extent.height; y += 4) {
      for (int x = 0; x < extent.width; x += 4) {
        if (XGetPixel(image, x, y) != first) return true;
      }
    }
    return false;
  };
  // The result is not needed: a window that still shows a single colour at the limit is saved as
  // it is, and only an unreadable one gives false.
  pollUntil(painted);
  if (image == nullptr) return false;
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, extent.width, extent.height);
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  for (int y = 0; y < extent.height; ++y) {
    for (int x = 0; x < extent.width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      // Rows are found by the stride, which may be larger than three bytes per pixel times the
      // width.
      guchar* out = pixels + y * stride + x * 3;
      // The shifts fit masks of eight bits each with red on top: pixel 0x336699 gives 0x33, 0x66
      // and 0x99.
      out[0] = static_cast<guchar>((pixel & image->red_mask) >> 16);
      out[1] = static_cast<guchar>((pixel & image->green_mask) >> 8);
      out[2] = static_cast<guchar>(pixel & image->blue_mask);
    }
  }
  XDestroyImage(image);
  const std::string folder = TARVEX_SCREENSHOT_DIR;
  g_mkdir_with_parents(folder.c_str(), 0755);
  const std::string path = folder + "/" + name + ".png";
  const gboolean saved = gdk_pixbuf_save(pixbuf, path.c_str(), "png", nullptr, nullptr);
  g_object_unref(pixbuf);
  return saved;
}

}  // namespace tarvex::uitest
