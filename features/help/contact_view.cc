// SPDX-License-Identifier: MIT
#include "features/help/contact_view.h"

#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include "core/l10n/app_localizations.h"
#include "core/platform/package_info.h"
#include "features/common/errors/launch_external_uri.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/icons/brand_picture.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/kit/clear_children.h"
#include "features/common/layout/centred_column.h"
#include "features/common/layout/placeholders.h"
#include "features/common/theme/component_css.h"
#include "features/common/theme/text_style.h"
#include "features/help/help_page_frame.h"
#include "features/help/help_press_card.h"
#include "presentation/icons/app_icons.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/layout/breakpoints.h"
#include "presentation/support/support_contact.h"

namespace tarvex {
namespace {

// Builds the support page as one scrolled column: a header card, a pressable card for each support
// link that is set, and the running version. render() clears the box and builds the whole tree
// again, keeping its widgets in locals only, so no pointer to an old child is left behind. Each
// channel passes through contactCard, which prepares the icon and texts and leaves the chevron and
// the press handling to helpPressCard. A press spawns launchExternalUri in scope_. makeSupportPage
// puts the same view inside a HelpPageFrame.
const ComponentCss contactCss("contact", R"(
box.contact-card { background-color: @card_surface; border: 1px solid @outline_variant; border-radius: 12px; padding: 16px; }
eventbox.contact-press:hover box.contact-card { border-color: @primary; }
.contact-title { font-weight: 600; color: @on_surface; }
.contact-header-title { font-weight: 700; color: @on_surface; }
.contact-muted { color: @on_surface_variant; }
box.contact-icon { background-color: alpha(@primary, 0.12); border-radius: 20px; min-width: 40px; min-height: 40px; }
.contact-accent { color: @primary; }
.contact-version { color: @outline; }
)");

// The colour comes from the "contact-accent" class, while brandIcon tints its picture by colour
// name. Both return a managed widget that contactCard packs into its circle.
Gtk::Widget* glyphIcon(int icon) {
  auto* glyph = Gtk::make_managed<IconGlyph>(icon, 22);
  glyph->get_style_context()->add_class("contact-accent");
  return glyph;
}

// A channel's own mark, in the primary colour.
Gtk::Widget* brandIcon(const char* assetPath, const char* name) {
  auto* picture = Gtk::make_managed<BrandPicture>(assetPath, 22);
  picture->set_name(name);
  picture->setTint("primary");
  return picture;
}

// Uses `name` twice: for the card itself and, with a suffix, for the second line, so
// "contact-email" also gives "contact-email-subtitle". It must not be null, since a std::string is
// made from it.
Gtk::Widget* contactCard(const char* name, Gtk::Widget* glyph, const std::string& title, const std::string& subtitle,
                         std::function<void()> onPress) {
  auto* circle = Gtk::make_managed<Gtk::Box>();
  circle->get_style_context()->add_class("contact-icon");
  // Without this the box would be stretched to the height of the row, and the 40 by 40 px circle
  // (radius 20 px in the CSS) would become a tall pill.
  circle->set_valign(Gtk::ALIGN_CENTER);
  // Centred by its packing: an expanding glyph would make the circle, and so
  // the card's left side, share the card's spare width with the texts.
  glyph->set_halign(Gtk::ALIGN_CENTER);
  circle->pack_start(*glyph, Gtk::PACK_EXPAND_WIDGET);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  texts->set_valign(Gtk::ALIGN_CENTER);
  auto* heading = Gtk::make_managed<Gtk::Label>(title);
  heading->set_xalign(0);
  heading->get_style_context()->add_class("contact-title");
  applyTextStyle(*heading, TextStyle::titleMedium);
  auto* detail = Gtk::make_managed<Gtk::Label>(subtitle);
  detail->set_name(std::string(name) + "-subtitle");
  detail->set_xalign(0);
  // The page does not scroll sideways, so a label that could not shrink would push up the page's
  // minimum width. A long e-mail address is cut with an ellipsis instead.
  detail->set_ellipsize(Pango::ELLIPSIZE_END);
  detail->get_style_context()->add_class("contact-muted");
  applyTextStyle(*detail, TextStyle::bodyMedium);
  texts->pack_start(*heading, Gtk::PACK_SHRINK);
  texts->pack_start(*detail, Gtk::PACK_SHRINK);
  return helpPressCard({.name = name,
                        .title = title,
                        .pressClass = "contact-press",
                        .cardClass = "contact-card",
                        .icon = circle,
                        .texts = texts,
                        .chevronClass = "contact-muted",
                        .onPress = std::move(onPress)});
}

}  // namespace

std::string telegramHandle(const std::string& link) {
  const auto slash = link.find_last_of('/');
  if (link.find("t.me/") == std::string::npos || slash == std::string::npos || slash + 1 >= link.size()) return link;
  return "@" + link.substr(slash + 1);
}

// The first render() has to be called here, because a base constructor cannot reach an override of
// this class. Breakpoints::isWide goes to the base as the test for the wide layout that render()
// asks for through wide().
ContactView::ContactView() : SelfRenderingBox(Gtk::ORIENTATION_VERTICAL, 0, &Breakpoints::isWide) {
  set_name("contact-view");
  render();
}

// The body runs before the members are destroyed, so liveness ends while scope_ still exists.
ContactView::~ContactView() { WidgetLiveness(*this).end(); }

// Texts, channels, version and width are read afresh on each pass, so a change in one of them
// shows only once render() runs again.
void ContactView::render() {
  // Each pass packs a new scroller at its end; without clearing first, a second pass would leave
  // two of them in the box.
  clearChildren(*this);
  const auto l10n = currentL10n();
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  auto* cards = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  cards->set_border_width(16);

  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  header->set_name("contact-header");
  header->get_style_context()->add_class("contact-card");
  auto* headerLine = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  // byName may find no icon, and the glyph needs a code, hence the fallback.
  auto* agent = Gtk::make_managed<IconGlyph>(AppIcons::byName("soporte").value_or(IconCodes::helpOutline), 28);
  agent->get_style_context()->add_class("contact-accent");
  auto* headerTitle = Gtk::make_managed<Gtk::Label>(std::string(l10n->sContactaConSoporte()));
  headerTitle->set_xalign(0);
  headerTitle->get_style_context()->add_class("contact-header-title");
  applyTextStyle(*headerTitle, TextStyle::titleLarge);
  headerLine->pack_start(*agent, Gtk::PACK_SHRINK);
  headerLine->pack_start(*headerTitle, Gtk::PACK_EXPAND_WIDGET);
  auto* headerText = Gtk::make_managed<Gtk::Label>(std::string(l10n->sNecesitasAyudaEscribenosPorCualquieraDeEstosCanales()));
  headerText->set_xalign(0);
  headerText->set_line_wrap(true);
  headerText->get_style_context()->add_class("contact-muted");
  applyTextStyle(*headerText, TextStyle::bodyMedium);
  header->pack_start(*headerLine, Gtk::PACK_SHRINK);
  header->pack_start(*headerText, Gtk::PACK_SHRINK);
  cards->pack_start(*header, Gtk::PACK_SHRINK);

  // Makes the press handler for one link. The inner lambda keeps its own copy of the URI, because
  // the optionals below are gone by the time a card is pressed. It can run many times, and each
  // press spawns a new launch.
  const auto open = [this](std::string uri) {
    return [this, uri] { scope_.spawn(launchExternalUri(*this, uri)); };
  };
  // Set by whichever channel adds a card; if it is still false after the three tests, the "not
  // configured" note takes their place.
  bool any = false;
  if (const auto email = SupportContact::emailUri()) {
    any = true;
    cards->pack_start(*contactCard("contact-email", glyphIcon(IconCodes::mailOutline), std::string(l10n->sEmail()),
                                   SupportContact::emailAddress(), open(*email)),
                      Gtk::PACK_SHRINK);
  }
  if (const auto telegram = SupportContact::telegramUri()) {
    any = true;
    // The subtitle shows the short handle, but the press opens the full link.
    cards->pack_start(*contactCard("contact-telegram", brandIcon("assets/icons/contact/telegram.svg", "contact-telegram-mark"), "Telegram",
                                   telegramHandle(*telegram), open(*telegram)),
                      Gtk::PACK_SHRINK);
  }
  if (const auto whatsapp = SupportContact::whatsappUri()) {
    any = true;
    cards->pack_start(*contactCard("contact-whatsapp", brandIcon("assets/icons/contact/whatsapp.svg", "contact-whatsapp-mark"), "WhatsApp",
                                   std::string(l10n->sChateaConNosotros()), open(*whatsapp)),
                      Gtk::PACK_SHRINK);
  }
  if (!any) {
    auto* none = Gtk::make_managed<EmptyInfo>(EmptyInfo::Options{.icon = IconCodes::info,
                                                                 .text = std::string(l10n->sNoConfigurado())});
    none->set_name("contact-no-channels");
    cards->pack_start(*none, Gtk::PACK_SHRINK);
  }

  const std::string running = packageInfo().version;
  // An empty version string is shown as "..." so that the line does not end in a blank.
  auto* version = Gtk::make_managed<Gtk::Label>(l10n->sTarvexV(running.empty() ? std::string("...") : running));
  version->set_name("contact-version");
  version->set_halign(Gtk::ALIGN_CENTER);
  version->set_margin_top(8);
  version->get_style_context()->add_class("contact-version");
  applyTextStyle(*version, TextStyle::labelMedium);
  cards->pack_start(*version, Gtk::PACK_SHRINK);

  // Wide pages put the cards in a centred column of 500; narrow ones add them to the scroller
  // directly and use the full width.
  if (wide()) {
    auto* column = Gtk::make_managed<CentredColumn>(500);
    column->add(*cards);
    scroller->add(*column);
  } else {
    scroller->add(*cards);
  }
  pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
  // GTK 3 widgets start out hidden, so the children made in this pass need showing even when the
  // view itself is already visible.
  show_all();
}

// The view is managed and the frame packs it, so the returned pointer owns the frame and, through
// it, the view.
std::unique_ptr<Gtk::Widget> makeSupportPage() {
  auto* view = Gtk::make_managed<ContactView>();
  return std::make_unique<HelpPageFrame>("support-page", std::string(currentL10n()->sSoporte()), *view);
}

}  // namespace tarvex
