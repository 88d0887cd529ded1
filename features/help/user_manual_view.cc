// SPDX-License-Identifier: MIT
#include "features/help/user_manual_view.h"

#include <glibmm/main.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/kit/clear_children.h"
#include "features/common/layout/centred_column.h"
#include "features/common/layout/placeholders.h"
#include "features/common/theme/component_css.h"
#include "features/common/theme/text_style.h"
#include "features/help/help_page_frame.h"
#include "features/help/manual_topic_card.h"
#include "presentation/icons/icon_codes.h"
#include "repositories/language/language_providers.h"

namespace tarvex {
namespace {

// Builds a fixed column of heading, search field and body, then refills two parts of the body as
// things change: the section chooser and the scrolled content. A language change reloads the
// sections and redraws both parts, picking a section redraws both from an idle callback, and
// typing redraws the content alone. The width given to the widget decides whether the chooser is a
// side list or a drop-down. The redraws share the loaded sections or load error, the selected id
// and the search text, so the child widgets must exist before the language subscription starts.
const ComponentCss userManualCss("user-manual", R"(
.manual-subtitle { color: @on_surface_variant; }
.manual-section-summary { color: @on_surface_variant; }
)");

// Caps the column and also the width that wide_ tests, so both must use the same value. With a
// margin of 16 on each side, a widget 832 wide is tested as 800, and one 1500 wide as 1200 - 32 =
// 1168.
constexpr int kManualMaxWidth = 1200;
constexpr int kManualMargin = 16;

Gtk::Label* manualLabel(const std::string& text, TextStyle style, const char* cssClass = nullptr) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  applyTextStyle(*label, style);
  if (cssClass != nullptr) label->get_style_context()->add_class(cssClass);
  return label;
}

}  // namespace

// The class declares chooserRender_ before wide_, so it is already built when wide_ receives it
// here; swapping the two declarations would hand over an unbuilt member.
UserManualView::UserManualView(ProviderContainer& container, bool showAppBar)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0),
      wide_([](int width) { return manualIsWide(std::min(width, kManualMaxWidth) - 2 * kManualMargin); },
            chooserRender_) {
  set_name("user-manual-view");
  (void)showAppBar;  // the bar is the page frame's (makeUserManualPage)
  const auto l10n = currentL10n();
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  column->set_border_width(kManualMargin);
  column->set_vexpand(true);

  column->pack_start(*manualLabel(std::string(l10n->sGuiaCompletaDeTarvex()), TextStyle::headlineMedium),
                     Gtk::PACK_SHRINK);
  column->pack_start(*manualLabel(std::string(l10n->sConsultaLasFuncionesLosPasosDeUsoLos()), TextStyle::bodyMedium,
                                  "manual-subtitle"),
                     Gtk::PACK_SHRINK);

  search_ = Gtk::make_managed<Gtk::Entry>();
  search_->set_name("manual-search");
  search_->set_placeholder_text(std::string(l10n->sEscribeParaBuscarTemasOSecciones()));
  setAccessibleName(*search_, std::string(l10n->sBuscarEnElManual()));
  search_->set_tooltip_text(std::string(l10n->sBuscarEnElManual()));
  search_->set_icon_from_icon_name("edit-find-symbolic", Gtk::ENTRY_ICON_PRIMARY);
  search_->set_icon_tooltip_text(std::string(l10n->commonClearSearch()), Gtk::ENTRY_ICON_SECONDARY);
  // Runs on edits and also when the clear icon empties the field. White space alone shows that
  // icon, yet renderContent() does not count it as a search.
  search_->signal_changed().connect([this] {
    // The clear button while there is any text, white space included.
    search_->set_icon_from_icon_name(search_->get_text().empty() ? "" : "edit-clear-symbolic",
                                     Gtk::ENTRY_ICON_SECONDARY);
    renderContent();
  });
  search_->signal_icon_release().connect([this](Gtk::EntryIconPosition position, const GdkEventButton*) {
    if (position == Gtk::ENTRY_ICON_SECONDARY) search_->set_text("");
  });
  column->pack_start(*search_, Gtk::PACK_SHRINK);

  body_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  body_->set_vexpand(true);
  chooser_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  scroller_ = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller_->set_name("manual-content");
  scroller_->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller_->set_hexpand(true);
  scroller_->set_vexpand(true);
  content_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  content_->set_margin_end(8);
  scroller_->add(*content_);
  body_->pack_start(*chooser_, Gtk::PACK_SHRINK);
  body_->pack_start(*scroller_, Gtk::PACK_EXPAND_WIDGET);
  column->pack_start(*body_, Gtk::PACK_EXPAND_WIDGET);

  auto* centred = Gtk::make_managed<CentredColumn>(kManualMaxWidth);
  centred->add(*column);
  centred->set_vexpand(true);
  pack_start(*centred, Gtk::PACK_EXPAND_WIDGET);
  show_all();

  language_ = container.listen(appLanguageProvider,
                               [this](const AsyncValue<AppLanguage>& language) { followLanguage(language); });
  // Having neither sections nor an error means that listen() has not reported a value yet, so the
  // current one is read to draw the first view; otherwise that drawing is already done.
  if (!sections_ && !loadError_) followLanguage(container.read(appLanguageProvider));
}

// The idle callback queued by select() captures this, so the widget's liveness is ended in the
// destructor body, while the members still exist.
UserManualView::~UserManualView() { WidgetLiveness(*this).end(); }

// Replaces the sections or, on failure, drops them and keeps the exception for the error state in
// renderContent(). selected_ and the search text are untouched, so the reader stays at the same
// section in the new language.
void UserManualView::followLanguage(const AsyncValue<AppLanguage>& language) {
  const AppLanguage* chosen = language.valueOrNull();
  try {
    // Without a language value the manual falls back to the system language instead of waiting for
    // the setting.
    sections_ = userManualSections(chosen != nullptr ? *chosen : AppLanguage(AppLanguage::system));
    loadError_ = nullptr;
  } catch (...) {
    sections_.reset();
    loadError_ = std::current_exception();
  }
  renderChooser();
  renderContent();
}

void UserManualView::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  wide_.allocated(allocation.get_width());
}

// Returns null when nothing is loaded or no section has the selected id. The pointer leads into
// *sections_, so it must not be kept across followLanguage(), which may replace that list.
const ManualSection* UserManualView::selectedSection() const {
  if (!sections_) return nullptr;
  for (const ManualSection& section : *sections_)
    if (section.id == selected_) return &section;
  return nullptr;
}

// The id changes at once and the drawing follows later, so two picks before the idle callback runs
// both draw the last one. During a search only the chooser shows the new pick; the results stay
// until the query is cleared, and then the picked section appears.
void UserManualView::select(ManualSectionId id) {
  if (id == selected_) return;
  selected_ = id;
  // After the current event: the chooser that reported it is replaced.
  Glib::signal_idle().connect_once(whileAlive(*this, [this] {
    renderChooser();
    renderContent();
  }));
}

void UserManualView::renderChooser() {
  clearChildren(*chooser_);
  const bool wide = wideLayout();
  // Set before the check for sections, so the body has the right direction even when loading
  // failed and the chooser stays empty.
  body_->set_orientation(wide ? Gtk::ORIENTATION_HORIZONTAL : Gtk::ORIENTATION_VERTICAL);
  body_->set_spacing(wide ? 16 : 12);
  if (!sections_) return;
  if (wide) {
    auto* navigation = Gtk::make_managed<ManualSectionNavigation>(
        *sections_, selected_, [this](ManualSectionId id) { select(id); });
    navigation->set_size_request(250, -1);
    navigation->set_vexpand(true);
    chooser_->pack_start(*navigation, Gtk::PACK_EXPAND_WIDGET);
  } else {
    auto* field = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    field->pack_start(*manualLabel(std::string(currentL10n()->sSeccion()), TextStyle::labelMedium, "manual-subtitle"),
                      Gtk::PACK_SHRINK);
    auto* dropDown = Gtk::make_managed<Gtk::ComboBoxText>();
    dropDown->set_name("manual-section-chooser");
    setAccessibleName(*dropDown, std::string(currentL10n()->sSeccion()));
    for (const ManualSection& section : *sections_)
      dropDown->append(std::string(manualSectionIdName(section.id)), section.title);
    // The active row is set before the changed handler is connected, so restoring the selection
    // during a redraw does not call select() again.
    dropDown->set_active_id(std::string(manualSectionIdName(selected_)));
    dropDown->signal_changed().connect([this, dropDown] {
      if (const auto id = manualSectionIdFromName(dropDown->get_active_id().raw())) select(*id);
    });
    field->pack_start(*dropDown, Gtk::PACK_SHRINK);
    chooser_->pack_start(*field, Gtk::PACK_SHRINK);
  }
  chooser_->show_all();
}

void UserManualView::renderContent() {
  clearChildren(*content_);
  const auto l10n = currentL10n();
  if (!sections_) {
    auto* failed = Gtk::make_managed<ErrorState>(loadError_, std::string(l10n->sManualDeUsuario()));
    failed->set_name("manual-load-error");
    content_->pack_start(*failed, Gtk::PACK_EXPAND_WIDGET);
    content_->show_all();
    return;
  }
  const std::string query = search_->get_text().raw();
  // A query of two spaces counts as no search and shows the selected section. The text passed to
  // searchManual() is not trimmed.
  const bool searching = query.find_first_not_of(" \t\n\r\f\v") != std::string::npos;
  // Identifies what is listed, to decide on the scroll position. Typing from "a" to "ab" keeps the
  // same key and the place; another section, or the move into or out of a search, changes the key
  // and scrolls to the top.
  std::string list;
  if (searching) {
    list = "manual-search-results";
    const auto results = searchManual(*sections_, query);
    if (results.empty()) {
      auto* empty = Gtk::make_managed<EmptyState>(
          EmptyState::Options{.icon = IconCodes::searchOff,
                              .title = std::string(l10n->commonNoResults()),
                              .message = std::string(l10n->sNoSeEncontraronTemasParaLaBusqueda())});
      empty->set_name("manual-no-results");
      empty->set_vexpand(true);
      content_->pack_start(*empty, Gtk::PACK_EXPAND_WIDGET);
    } else {
      const ManualSection* heading = nullptr;
      for (const ManualSearchResult& result : results) {
        // A heading is added whenever the section differs from that of the previous result, so
        // results in the order A, A, B give two headings. One heading per section depends on the
        // results arriving grouped.
        if (result.section != heading) {
          heading = result.section;
          auto* title = manualLabel(heading->title, TextStyle::titleLarge);
          title->set_name("manual-heading-" + std::string(manualSectionIdName(heading->id)));
          content_->pack_start(*title, Gtk::PACK_SHRINK);
        }
        content_->pack_start(*Gtk::make_managed<ManualTopicCard>(*result.topic), Gtk::PACK_SHRINK);
      }
    }
  } else if (const ManualSection* section = selectedSection()) {
    list = "manual-section-content:" + std::string(manualSectionIdName(section->id));
    auto* title = manualLabel(section->title, TextStyle::headlineMedium);
    title->set_name("manual-heading-" + std::string(manualSectionIdName(section->id)));
    content_->pack_start(*title, Gtk::PACK_SHRINK);
    content_->pack_start(*manualLabel(section->summary, TextStyle::bodyMedium, "manual-section-summary"),
                         Gtk::PACK_SHRINK);
    for (const ManualTopic& topic : section->topics)
      content_->pack_start(*Gtk::make_managed<ManualTopicCard>(topic), Gtk::PACK_SHRINK);
  }
  content_->set_name(searching ? "manual-search-results" : "manual-section-content");
  // Another list starts at its top; the same one keeps its place as it follows the keystrokes.
  if (list != shownList_) scroller_->get_vadjustment()->set_value(0);
  shownList_ = list;
  content_->show_all();
}

// The view is managed, so the container it is put in owns it, and the caller owns only the
// returned frame.
std::unique_ptr<Gtk::Widget> makeUserManualPage(ProviderContainer& container) {
  auto* view = Gtk::make_managed<UserManualView>(container, true);
  return std::make_unique<HelpPageFrame>("user-manual-page", std::string(currentL10n()->sManualDeUsuario()), *view);
}

// Here the view itself is the returned widget, so it is held by the unique_ptr and not created as
// managed.
std::unique_ptr<Gtk::Widget> makeUserManualSettingsPage(ProviderContainer& container) {
  auto view = std::make_unique<UserManualView>(container, false);
  view->show_all();
  return view;
}

}  // namespace tarvex
