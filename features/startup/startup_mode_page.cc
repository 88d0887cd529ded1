// SPDX-License-Identifier: MIT
#include "features/startup/startup_mode_page.h"

#include <gtkmm/bin.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include <algorithm>

#include "core/l10n/app_localizations.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/layout/centred_column.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/theme/app_logo.h"
#include "features/common/theme/component_css.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {
namespace {

// Builds the first-run screen on which the user picks server or client mode, and keeps it in step
// with a StartupModeNotifier. The constructor lays out a logo, a title, an error box, a loading
// box and two mode cards, then fills in the texts and subscribes to the notifier's stream. A click
// goes to the notifier, and what follows comes back as a StartupModeState that render() turns into
// visible or hidden boxes. Texts live apart from that path: retranslate() writes them at
// construction and again when the locale changes.
constexpr int kStartupCardMaxWidth = 480;

// Tagged for the first-screen sheet because this page can be the first one painted, while the
// whole sheet is installed only after that frame. A rule moved out of it would leave the page
// unstyled at launch. The card rules clear the button's background image and shadow so that the
// flat surface colours show.
const ComponentCss startupCss("startup-mode", R"(
.startup-title { color: @text_primary; font-size: 20px; font-weight: 600; }
.startup-error { background-color: @error_container; color: @on_error_container; border-radius: 8px; padding: 12px; }
.startup-error label { color: @on_error_container; }
.startup-loading-text { color: @text_secondary; }
.startup-mode-card { background-image: none; background-color: @surface_container_low; border: 1px solid @outline_variant; border-radius: 12px; padding: 16px; box-shadow: none; }
.startup-mode-card:hover { background-color: @surface_container_high; }
.startup-mode-icon { border-radius: 12px; padding: 12px; }
.startup-mode-card.server .startup-mode-icon { background-color: alpha(@primary, 0.12); color: @primary; }
.startup-mode-card.client .startup-mode-icon { background-color: alpha(@secondary, 0.12); color: @secondary; }
.startup-mode-card.server .startup-mode-title { color: @primary; }
.startup-mode-card.client .startup-mode-title { color: @secondary; }
.startup-mode-title { font-weight: 700; font-size: 16px; }
.startup-mode-description { color: @text_secondary; }
.startup-mode-arrow { color: @on_surface_variant; }
)", ThemeSheet::firstScreen);

// Wraps and aligns left by default; callers that want centred text override the alignment
// afterwards. The label is managed, so the container it is packed into owns it.
Gtk::Label* newLabel(const char* name, const char* cssClass) {
  auto* label = Gtk::make_managed<Gtk::Label>();
  label->set_name(name);
  label->get_style_context()->add_class(cssClass);
  label->set_line_wrap(true);
  label->set_xalign(0);
  return label;
}

// A mode card: the icon in a tinted square, the title above the description,
// a forward arrow; the whole card is the button.
Gtk::Button* newModeCard(const char* name, const char* kind, int icon, Gtk::Label*& title, Gtk::Label*& description) {
  // The two label pointers are handed back through the reference parameters, so the page can
  // rewrite their texts later without searching the card for them.
  auto* card = Gtk::make_managed<Gtk::Button>();
  card->set_name(name);
  card->set_relief(Gtk::RELIEF_NONE);
  card->get_style_context()->add_class("startup-mode-card");
  // The kind must be "server" or "client", the two classes the style rules use to tint the icon
  // square and the title.
  card->get_style_context()->add_class(kind);

  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
  auto* iconBox = Gtk::make_managed<Gtk::Box>();
  iconBox->get_style_context()->add_class("startup-mode-icon");
  iconBox->set_valign(Gtk::ALIGN_CENTER);
  auto* glyph = Gtk::make_managed<IconGlyph>(icon, 28);
  // Child names derive from the card's: "startup-server-card" gives "startup-server-card-icon",
  // and likewise "-title" and "-description".
  glyph->set_name(std::string(name) + "-icon");
  iconBox->pack_start(*glyph);

  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  texts->set_valign(Gtk::ALIGN_CENTER);
  title = newLabel((std::string(name) + "-title").c_str(), "startup-mode-title");
  description = newLabel((std::string(name) + "-description").c_str(), "startup-mode-description");
  texts->pack_start(*title, Gtk::PACK_SHRINK);
  texts->pack_start(*description, Gtk::PACK_SHRINK);

  auto* arrow = Gtk::make_managed<IconGlyph>(IconCodes::arrowForward, 20);
  arrow->get_style_context()->add_class("startup-mode-arrow");
  arrow->set_valign(Gtk::ALIGN_CENTER);

  row->pack_start(*iconBox, Gtk::PACK_SHRINK);
  // The text column takes the spare width, which pushes the arrow to the card's far edge.
  row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  row->pack_end(*arrow, Gtk::PACK_SHRINK);
  card->add(*row);
  return card;
}

}  // namespace

StartupModePage::StartupModePage(ProviderContainer& container, StartupModeNotifier::OnModeSelected onModeSelected)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      notifier_(std::make_shared<StartupModeNotifier>(container, std::move(onModeSelected))) {
  set_name("startup-mode-page");
  get_style_context()->add_class("tarvex-card-page");

  auto* frame = Gtk::make_managed<CentredColumn>(kStartupCardMaxWidth);
  frame->set_valign(Gtk::ALIGN_CENTER);
  // The column claims the page's full height but is centred in it, so the card keeps its natural
  // height in the middle.
  frame->set_vexpand(true);
  frame->set_margin_start(16);
  frame->set_margin_end(16);
  pack_start(*frame, Gtk::PACK_EXPAND_WIDGET);

  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 24);
  card->set_name("startup-card");
  card->get_style_context()->add_class("tarvex-centred-card");
  frame->add(*card);

  auto* logo = Gtk::make_managed<AppLogo>(80, 80, ImageFit::contain);
  logo->set_name("startup-logo");
  logo->set_halign(Gtk::ALIGN_CENTER);
  card->pack_start(*logo, Gtk::PACK_SHRINK);

  title_ = newLabel("startup-title", "startup-title");
  // Both settings are needed: xalign centres the text block in the label, justify centres the
  // lines against each other once the title wraps.
  title_->set_xalign(0.5);
  title_->set_justify(Gtk::JUSTIFY_CENTER);
  card->pack_start(*title_, Gtk::PACK_SHRINK);

  errorBox_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  errorBox_->set_name("startup-error");
  errorBox_->get_style_context()->add_class("startup-error");
  auto* errorIcon = Gtk::make_managed<IconGlyph>(IconCodes::error, 20);
  errorIcon->set_valign(Gtk::ALIGN_START);
  errorText_ = newLabel("startup-error-text", "startup-error-text");
  errorBox_->pack_start(*errorIcon, Gtk::PACK_SHRINK);
  errorBox_->pack_start(*errorText_, Gtk::PACK_EXPAND_WIDGET);
  // Keeps the show_all() at the end of the constructor from revealing an empty error box. That
  // call does not descend into a box with this flag either, so the children are shown by hand and
  // render() only has to switch the box itself.
  errorBox_->set_no_show_all(true);
  errorIcon->show();
  errorText_->show();
  card->pack_start(*errorBox_, Gtk::PACK_SHRINK);

  loading_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  loading_->set_name("startup-loading");
  spinner_ = Gtk::make_managed<Gtk::Spinner>();
  spinner_->set_size_request(48, 48);
  spinner_->set_halign(Gtk::ALIGN_CENTER);
  loadingText_ = newLabel("startup-loading-text", "startup-loading-text");
  loadingText_->set_xalign(0.5);
  loading_->pack_start(*spinner_, Gtk::PACK_SHRINK);
  loading_->pack_start(*loadingText_, Gtk::PACK_SHRINK);
  loading_->set_no_show_all(true);
  spinner_->show();
  loadingText_->show();
  card->pack_start(*loading_, Gtk::PACK_SHRINK);

  cards_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  cards_->set_name("startup-mode-cards");
  auto* server = newModeCard("startup-server-card", "server", IconCodes::dns, serverTitle_, serverDescription_);
  auto* client = newModeCard("startup-client-card", "client", IconCodes::pointOfSale, clientTitle_, clientDescription_);
  cards_->pack_start(*server, Gtk::PACK_SHRINK);
  cards_->pack_start(*client, Gtk::PACK_SHRINK);
  // The flag sits on the container alone, so show_all() still works on each card. The cards stay
  // out of sight until a state with starting false is rendered.
  cards_->set_no_show_all(true);
  server->show_all();
  client->show_all();
  card->pack_start(*cards_, Gtk::PACK_SHRINK);

  // Starting the server is a task, run in the page's scope so that the destructor can ask it to
  // stop; choosing client mode is a plain call.
  server->signal_clicked().connect([this] { scope_.spawn(notifier_->startServerMode()); });
  client->signal_clicked().connect([this] { notifier_->chooseClientMode(); });

  // Must come after both cards are built, since it writes through the label pointers they filled
  // in.
  retranslate();
  states_ = notifier_->stream().listen([this](const StartupModeState& state) { render(state); });
  show_all();
}

// Asks a server start still under way to stop before the page's members are destroyed.
StartupModePage::~StartupModePage() { scope_.requestStop(); }

// Safe to repeat at any time after construction: it replaces label texts and accessible names, and
// leaves the error text and the boxes' visibility to render().
void StartupModePage::retranslate() {
  auto l10n = currentL10n();
  title_->set_text(l10n->sComoDeseasIniciar().data());
  loadingText_->set_text(l10n->sIniciandoServidor().data());
  serverTitle_->set_text(l10n->sModoServidor().data());
  serverDescription_->set_text(l10n->sAccesoLocalCompletoNgestionDeDatosYUsuarios().data());
  clientTitle_->set_text(l10n->sModoClientePos().data());
  clientDescription_->set_text(l10n->sConectarAUnServidorEnRedNsoloOperaciones().data());
  // A card's first label is its icon glyph: it would be the card's spoken name.
  for (Gtk::Label* cardTitle : {serverTitle_, clientTitle_}) {
    // Climbs from the title through the text column and the row to the card's button. The title is
    // set beforehand because the accessible name is read back from it.
    if (Gtk::Widget* modeCard = cardTitle->get_ancestor(GTK_TYPE_BUTTON))
      setAccessibleName(*modeCard, cardTitle->get_text());
  }
}

// Loading and cards exclude each other, while the error is independent of both. With starting
// false and an error set, the message appears above the cards and the user can choose again; with
// starting true the cards are hidden, so no second choice can be clicked.
void StartupModePage::render(const StartupModeState& state) {
  // Without an error the label keeps its old text, which is not seen because the box is hidden on
  // the next line.
  if (state.errorText) errorText_->set_text(*state.errorText);
  errorBox_->set_visible(state.errorText.has_value());
  loading_->set_visible(state.starting);
  cards_->set_visible(!state.starting);
  if (state.starting) {
    spinner_->start();
  } else {
    spinner_->stop();
  }
}

}  // namespace tarvex
