// SPDX-License-Identifier: MIT
#include "features/help/legal_views.h"

#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/kit/clear_children.h"
#include "features/common/layout/centred_column.h"
#include "features/common/layout/placeholders.h"
#include "features/common/theme/component_css.h"
#include "features/common/theme/text_style.h"
#include "features/help/help_page_frame.h"
#include "features/help/help_press_card.h"
#include "features/shell/navigation/app_navigator.h"
#include "presentation/icons/app_icons.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/layout/breakpoints.h"
#include "repositories/language/language_providers.h"

namespace tarvex {
namespace {

// Builds the legal tab with its two cards, and the document view that the terms and privacy pages
// share. A card does not hold its document: a press looks up the navigator and pushes a route
// name. In LegalDocumentView the language setting drives everything: its listener stores language_
// and calls render(), which loads the texts for that language, picks the sections by kind_ and
// turns them into labels. Both views rebuild all their children on each pass, and a failure to
// load the texts ends up as an error panel inside the page.
const ComponentCss legalCss("legal", R"(
box.legal-card { background-color: @card_surface; border: 1px solid @outline_variant; border-radius: 12px; padding: 16px; }
eventbox.legal-card-press:hover box.legal-card { border-color: @primary; }
.legal-card-title { font-weight: 700; color: @on_surface; }
.legal-card-subtitle { color: @on_surface_variant; }
box.legal-card-icon-terms { background-color: alpha(@primary, 0.12); border-radius: 10px; padding: 10px; }
box.legal-card-icon-privacy { background-color: alpha(@tertiary, 0.12); border-radius: 10px; padding: 10px; }
.legal-accent-terms { color: @primary; }
.legal-accent-privacy { color: @tertiary; }
.legal-chevron-terms { color: alpha(@primary, 0.6); }
.legal-chevron-privacy { color: alpha(@tertiary, 0.6); }
.legal-last-updated { font-style: italic; color: @outline; }
.legal-section-title { font-weight: 700; color: @on_surface; }
.legal-paragraph { color: @on_surface_variant; }
)");

// A column `cap` wide at most on wide pages, the whole width below.
Gtk::Widget* legalColumn(Gtk::Widget& child, bool wide, int cap) {
  // The result is either the child itself or a column around it, so callers must align and pack
  // what is returned, not the child they passed in.
  if (!wide) return &child;
  auto* column = Gtk::make_managed<CentredColumn>(cap);
  column->add(child);
  return column;
}

/// A card that pushes `route` over the shell around `page`.
Gtk::Widget* legalCard(Gtk::Widget& page, const char* name, const char* accent, int icon, std::string title,
                       std::string subtitle, const char* route) {
  auto* iconBox = Gtk::make_managed<Gtk::Box>();
  // `accent` is the suffix of three classes: "terms" gives "legal-card-icon-terms",
  // "legal-accent-terms" and "legal-chevron-terms". A new accent needs all three rules in the CSS
  // above, or its card has no colours.
  iconBox->get_style_context()->add_class(std::string("legal-card-icon-") + accent);
  iconBox->set_valign(Gtk::ALIGN_CENTER);
  auto* glyph = Gtk::make_managed<IconGlyph>(icon, 28);
  glyph->get_style_context()->add_class(std::string("legal-accent-") + accent);
  iconBox->pack_start(*glyph, Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  // The label copies the title, which is moved into the card's parts further down; the label
  // therefore has to be made first.
  auto* heading = Gtk::make_managed<Gtk::Label>(title);
  heading->set_xalign(0);
  heading->get_style_context()->add_class("legal-card-title");
  applyTextStyle(*heading, TextStyle::titleMedium);
  auto* detail = Gtk::make_managed<Gtk::Label>(subtitle);
  detail->set_xalign(0);
  detail->set_line_wrap(true);
  detail->get_style_context()->add_class("legal-card-subtitle");
  applyTextStyle(*detail, TextStyle::bodyMedium);
  texts->pack_start(*heading, Gtk::PACK_SHRINK);
  texts->pack_start(*detail, Gtk::PACK_SHRINK);
  texts->set_valign(Gtk::ALIGN_CENTER);
  return helpPressCard({.name = name,
                        .title = std::move(title),
                        .pressClass = "legal-card-press",
                        .cardClass = "legal-card",
                        .icon = iconBox,
                        .texts = texts,
                        .chevronClass = std::string("legal-chevron-") + accent,
                        .onPress = [&page, route] {
                          // The navigator is looked up at the press, not while the card is built,
                          // since LegalView first renders in its constructor, before it has a
                          // parent. If none is found, the press does nothing. The lambda keeps a
                          // reference to the page, which contains the card, and the bare `route`
                          // pointer, so the route must be a string that outlives the card, such as
                          // a literal.
                          if (auto* navigator = AppNavigator::of(page)) navigator->push(route);
                        }});
}

}  // namespace

// Renders here because the base constructor cannot call this class's override.
LegalView::LegalView() : SelfRenderingBox(Gtk::ORIENTATION_VERTICAL, 0, &Breakpoints::isWide) {
  set_name("legal-view");
  render();
}

LegalView::~LegalView() { WidgetLiveness(*this).end(); }

// Both cards get this view as their page, the widget from which the navigator is looked up.
void LegalView::render() {
  clearChildren(*this);
  const auto l10n = currentL10n();
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  auto* cards = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  cards->set_name("legal-cards");
  cards->set_border_width(16);
  cards->set_valign(Gtk::ALIGN_CENTER);
  cards->pack_start(*legalCard(*this, "legal-terms-card", "terms",
                               AppIcons::byName("documento").value_or(IconCodes::description),
                               std::string(l10n->sTerminosYCondiciones()),
                               std::string(l10n->sReglasDeUsoDeLaAplicacionYResponsabilidades()), "TermsRoute"),
                    Gtk::PACK_SHRINK);
  cards->pack_start(*legalCard(*this, "legal-privacy-card", "privacy",
                               AppIcons::byName("escudo").value_or(IconCodes::info),
                               std::string(l10n->sPoliticaDePrivacidad()),
                               std::string(l10n->sComoSeAlmacenanSincronizanYProtegenLosDatos()), "PrivacyRoute"),
                    Gtk::PACK_SHRINK);
  // On narrow pages `column` is `cards` itself and the alignment below merely repeats; on wide
  // ones it is the 600 column around them, which needs its own centring. The cards thus stand in
  // the middle of a tall page, and a short one scrolls.
  Gtk::Widget* column = legalColumn(*cards, wide(), 600);
  column->set_valign(Gtk::ALIGN_CENTER);
  column->set_vexpand(true);
  scroller->add(*column);
  pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

// kind_ is set in the initialiser list because render(), which reads it, may already run inside
// this constructor.
LegalDocumentView::LegalDocumentView(ProviderContainer& container, LegalDocumentKind kind)
    : SelfRenderingBox(Gtk::ORIENTATION_VERTICAL, 0, &Breakpoints::isWide), kind_(kind) {
  set_name("legal-document");
  // When there is no language value to read, the system language stands in, so the page has text
  // at once and is built again when the listener reports a value.
  const auto follow = [this](const AsyncValue<AppLanguage>& language) {
    const AppLanguage* chosen = language.valueOrNull();
    language_ = chosen != nullptr ? *chosen : AppLanguage(AppLanguage::system);
    render();
  };
  languageWatch_ = container.listen(appLanguageProvider, follow);
  // If listen() has already called `follow`, render() has left a scroller in the box and there is
  // nothing to do. Otherwise the first pass is made here from the current value, so the page is
  // neither left empty nor built twice.
  if (get_children().empty()) follow(container.read(appLanguageProvider));
}

// After this body the members go in reverse order, so languageWatch_ is destroyed before the
// language_ that its callback writes.
LegalDocumentView::~LegalDocumentView() { WidgetLiveness(*this).end(); }

void LegalDocumentView::render() {
  clearChildren(*this);
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  auto* text = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  text->set_border_width(16);
  // Fetched outside the try block because the handler needs it too, for the title of the error
  // panel.
  const auto l10n = currentL10n();
  // render() runs from the constructor and from the language listener; catching here keeps an
  // exception in loading or laying out the texts from leaving through either.
  try {
    const auto documents = legalDocuments(language_);
    auto* updated = Gtk::make_managed<Gtk::Label>(l10n->sUltimaActualizacionLegallastupdated(kLegalTextsDate));
    updated->set_name("legal-last-updated");
    updated->set_xalign(0);
    updated->get_style_context()->add_class("legal-last-updated");
    applyTextStyle(*updated, TextStyle::labelMedium);
    updated->set_margin_bottom(16);
    text->pack_start(*updated, Gtk::PACK_SHRINK);
    // `sections` refers into `documents`, which therefore has to stay in scope for the whole loop.
    const auto& sections = kind_ == LegalDocumentKind::terms ? documents->terms : documents->privacy;
    for (std::size_t i = 0; i < sections.size(); ++i) {
      auto* section = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
      section->set_name("legal-section-" + std::to_string(i + 1));
      // The first section needs no margin, as the date label already leaves 16 below itself; the
      // later ones keep 20 from the section above.
      if (i > 0) section->set_margin_top(20);
      auto* title = Gtk::make_managed<Gtk::Label>(sections[i].title);
      title->set_xalign(0);
      title->set_line_wrap(true);
      title->get_style_context()->add_class("legal-section-title");
      applyTextStyle(*title, TextStyle::titleMedium);
      section->pack_start(*title, Gtk::PACK_SHRINK);
      // The channels are worked into the whole body before it is split, so text put in there is
      // divided into paragraphs like the rest. The body is a temporary that may be gone once the
      // loop runs, so legalParagraphs has to return strings of its own.
      for (const std::string& paragraph :
           legalParagraphs(legalBodyWithChannels(sections[i].body, documents->noContactChannels))) {
        auto* piece = Gtk::make_managed<Gtk::Label>(paragraph);
        piece->set_name("legal-paragraph");
        piece->set_xalign(0);
        piece->set_line_wrap(true);
        // Lets a word longer than the line, such as a web address, break inside. With word
        // wrapping alone it would set the minimum width of a page that cannot scroll sideways.
        piece->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
        piece->get_style_context()->add_class("legal-paragraph");
        applyTextStyle(*piece, TextStyle::bodyMedium);
        section->pack_start(*piece, Gtk::PACK_SHRINK);
      }
      text->pack_start(*section, Gtk::PACK_SHRINK);
    }
  } catch (...) {
    // Whatever was packed before the exception stays in `text`, so the panel can stand below the
    // date and some finished sections. It carries the title of the document that failed.
    auto* failed = Gtk::make_managed<ErrorState>(std::current_exception(),
                                                 std::string(kind_ == LegalDocumentKind::terms
                                                                 ? l10n->sTerminosYCondiciones()
                                                                 : l10n->sPoliticaDePrivacidad()));
    failed->set_name("legal-load-error");
    text->pack_start(*failed, Gtk::PACK_EXPAND_WIDGET);
  }
  // Running text gets a wider limit than the cards of the tab: 720 against 600.
  scroller->add(*legalColumn(*text, wide(), 720));
  pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

// The frame packs the managed view, so the returned pointer owns both.
std::unique_ptr<Gtk::Widget> makeTermsPage(ProviderContainer& container) {
  auto* view = Gtk::make_managed<LegalDocumentView>(container, LegalDocumentKind::terms);
  return std::make_unique<HelpPageFrame>("terms-page", std::string(currentL10n()->sTerminosYCondiciones()), *view);
}

// The kind, the frame's name and its title are passed separately, so they have to be kept in step
// by hand, here and in makeTermsPage.
std::unique_ptr<Gtk::Widget> makePrivacyPage(ProviderContainer& container) {
  auto* view = Gtk::make_managed<LegalDocumentView>(container, LegalDocumentKind::privacy);
  return std::make_unique<HelpPageFrame>("privacy-page", std::string(currentL10n()->sPoliticaDePrivacidad()), *view);
}

}  // namespace tarvex
