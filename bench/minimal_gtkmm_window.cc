// SPDX-License-Identifier: MIT
// The start-up benchmark's anchor: the least a gtkmm program does to show a
// window, an application with one titled window of the launcher's size and a
// line of text in it. It runs until it is ended.
#include <gtkmm/application.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

int main(int argc, char** argv) {
  auto application = Gtk::Application::create("com.tarvexpos.minimal-window", Gio::APPLICATION_NON_UNIQUE);
  Gtk::Window window;
  window.set_title("Minimal window");
  window.set_default_size(1280, 720);
  Gtk::Label label("A minimal gtkmm window");
  window.add(label);
  label.show();
  return application->run(window, argc, argv);
}
