// SPDX-License-Identifier: MIT
#include "features/common/theme/component_css.h"

#include <gtkmm/cssprovider.h>
#include <gtkmm/csssection.h>
#include <gtkmm/stylecontext.h>

#include "core/utils/app_logger.h"
#include "presentation/theme/theme_css.h"

namespace tarvex {
namespace {

// Joins the CSS fragments of the components to the theme's own CSS and puts the result on the
// default screen as one provider. ComponentCss constructors append to a shared list, which
// installAppTheme() walks anew on each call. The brightness and sheet last installed are kept
// beside that list and change only once a new sheet has loaded.
struct Fragment {
  std::string name;
  std::string css;
  ThemeSheet sheet;
};

// A function-local static, so the list exists whenever a namespace-scope ComponentCss registers
// itself: the order of static initialisation across source files is not fixed.
std::vector<Fragment>& fragments() {
  static std::vector<Fragment> all;
  return all;
}

ThemeBrightness& brightness() {
  static ThemeBrightness current = ThemeBrightness::light;
  return current;
}

std::optional<ThemeSheet>& installedSheet() {
  static std::optional<ThemeSheet> current;
  return current;
}

}  // namespace

ComponentCss::ComponentCss(const char* name, const char* css, ThemeSheet sheet) {
  fragments().push_back({name, css, sheet});
}

std::vector<std::string> registeredComponentCss() {
  std::vector<std::string> css;
  for (const Fragment& fragment : fragments())
    css.push_back(fragment.css);
  return css;
}

void installAppTheme(ThemeBrightness wanted, ThemeSheet sheet) {
  // Outlives the call, so that the next install can take this provider off the screen.
  static Glib::RefPtr<Gtk::CssProvider> installed;
  std::string css = themeCss(wanted);
  for (const Fragment& fragment : fragments())
    if (sheet == ThemeSheet::whole || fragment.sheet == ThemeSheet::firstScreen)
      css += "\n/* " + fragment.name + " */\n" + fragment.css;
  auto provider = Gtk::CssProvider::create();
  // GTK 3 reports most faults of a sheet through this signal and loads the rest.
  provider->signal_parsing_error().connect(
      [](const Glib::RefPtr<const Gtk::CssSection>& section, const Glib::Error& error) {
        AppLogger::error("Theme CSS rejected at line " + std::to_string(section->get_start_line() + 1) + ": " +
                         std::string(error.what()));
      });
  try {
    provider->load_from_data(css);
  } catch (const Glib::Error& error) {
    AppLogger::error("Theme CSS rejected: " + std::string(error.what()));
    // Leaves the previous provider, brightness and sheet in force.
    return;
  }
  auto screen = Gdk::Screen::get_default();
  if (installed)
    Gtk::StyleContext::remove_provider_for_screen(screen, installed);
  Gtk::StyleContext::add_provider_for_screen(screen, provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  installed = provider;
  brightness() = wanted;
  installedSheet() = sheet;
}

ThemeBrightness installedBrightness() { return brightness(); }

std::optional<ThemeSheet> installedThemeSheet() { return installedSheet(); }

}  // namespace tarvex
