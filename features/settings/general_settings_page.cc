// SPDX-License-Identifier: MIT
#include "features/settings/general_settings_page.h"
#include "features/common/layout/buttons.h"
#include "features/settings/rate_access_section.h"
#include "features/settings/updates_section.h"

#include <gdkmm/pixbufloader.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>

#include <algorithm>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "core/settings/setting_keys.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/async_content.h"
#include "features/common/kit/clear_children.h"
#include "features/common/kit/step_failure.h"
#include "features/common/layout/containers.h"
#include "features/common/layout/placeholders.h"
#include "features/common/snackbar/show_snackbar.h"
#include "features/common/theme/component_css.h"
#include "features/settings/database_tiles.h"
#include "features/settings/printer_field.h"
#include "features/settings/settings_rows.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/images/business_logo.h"
#include "presentation/settings/settings_field_rules.h"
#include "repositories/settings/app_settings_stream_provider.h"

namespace tarvex {
namespace {

// Builds a settings screen out of cards and keeps it in step with a stream of stored settings.
// follow() receives each new state: a new map over standing content goes to update(), which
// refreshes the rows in place, while other changes rebuild the body through showState(). Input
// runs the other way: a row's callback hands the text to actions_, and the stored value returns
// with the stream. The cards stand in cards_, whose positions generalSettingsColumns() refers to,
// and placeCards() moves them between columns as the width changes. Work that is awaited or put
// off to idle has to check that the page still exists.
const ComponentCss generalSettingsCss("general-settings", R"(
.general-settings-page { background-color: @surface; }
.general-settings-logo-box { border: 1px solid @outline_variant; border-radius: 8px; background-color: @surface_container_low; }
.general-settings-logo-box label { color: @on_surface_variant; }
.general-settings-logo-title { color: @text_primary; font-weight: 600; }
.general-settings-logo-note { color: @text_secondary; font-size: 12px; }
.general-settings-logo-remove { color: @error; padding: 4px; min-width: 0; min-height: 0; }
)");

// Pixels. The preview asks for this size and fittedLogo() scales to it, so both must use the one
// value for the picture to fit its frame.
constexpr int kLogoBox = 64;

// Wraps the items under a titled label in one outlined card. The items must have no parent yet,
// since GTK packs only such widgets, and the returned card has none either: the caller places it.
Gtk::Widget* sectionCard(const std::string& name, int icon, const std::string& title,
                         const std::vector<Gtk::Widget*>& items) {
  auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 14);
  inner->pack_start(*Gtk::make_managed<SectionLabel>(icon, title), Gtk::PACK_SHRINK);
  for (Gtk::Widget* item : items) inner->pack_start(*item, Gtk::PACK_SHRINK);
  auto* card = Gtk::make_managed<TarvexOutlinerContainer>(*inner);
  card->set_name(name);
  card->set_valign(Gtk::ALIGN_START);
  return card;
}

// The logo drawn to fit the box; none when the bytes are no picture.
Glib::RefPtr<Gdk::Pixbuf> fittedLogo(const Bytes& bytes) {
  // The loader reports bytes it cannot read by throwing, from write() or from close(). Both end as
  // an empty result, which updateLogo() draws as a broken image.
  try {
    auto loader = Gdk::PixbufLoader::create();
    loader->write(bytes.data(), bytes.size());
    // Closing tells the loader that no more bytes follow, so a picture that was cut short can be
    // reported here; the pixbuf is asked for only afterwards.
    loader->close();
    Glib::RefPtr<Gdk::Pixbuf> pixbuf = loader->get_pixbuf();
    if (!pixbuf) return {};
    // The smaller of the two ratios fits both sides and keeps the proportions, and the cap at 1.0
    // keeps a small picture from being enlarged. A 640 by 320 picture gives min(0.1, 0.2) = 0.1
    // and becomes 64 by 32.
    const double scale = std::min(1.0, std::min(static_cast<double>(kLogoBox) / pixbuf->get_width(),
                                                static_cast<double>(kLogoBox) / pixbuf->get_height()));
    if (scale >= 1.0) return pixbuf;
    // The cut to int can reach 0 for a very thin picture, and a pixbuf needs at least one pixel
    // each way: 1280 by 10 scales by 0.05 to 64 by 0.5, which is raised to 64 by 1.
    return pixbuf->scale_simple(std::max(1, static_cast<int>(pixbuf->get_width() * scale)),
                                std::max(1, static_cast<int>(pixbuf->get_height() * scale)), Gdk::INTERP_BILINEAR);
  } catch (const Glib::Error&) {
    return {};
  }
}

}  // namespace

GeneralSettingsPage::GeneralSettingsPage(ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), container_(container), actions_(container) {
  set_name("general-settings-page");
  get_style_context()->add_class("general-settings-page");
  body_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  states_ = Gtk::make_managed<AsyncContent>(*body_, AsyncContent::Options{.name = "general-settings"});
  pack_start(*states_, Gtk::PACK_EXPAND_WIDGET);
  states_->show();
  // Errors can arrive as a state of the value or through the error callback; the second is wrapped
  // as an error state so that follow() handles both alike.
  settingsWatch_ = container_.listen(
      appSettingsStreamProvider, [this](const AsyncValue<SettingsMap>& value) { follow(value); },
      [this](std::exception_ptr error) { follow(AsyncValue<SettingsMap>::error(error)); }, true);
}

GeneralSettingsPage::~GeneralSettingsPage() = default;

void GeneralSettingsPage::follow(const AsyncValue<SettingsMap>& value) {
  const Kind before = kind_;
  // A value is asked for first, so a state carrying both a value and an error shows as data. In
  // the other two branches settings_ keeps the last map.
  if (value.hasValue()) {
    kind_ = Kind::data;
    settings_ = value.value();
  } else if (value.hasError()) {
    kind_ = Kind::error;
    error_ = value.error();
  } else {
    kind_ = Kind::loading;
  }
  // Only data after data, with the content standing, is refreshed in place. Any other change goes
  // through showState(), which discards the rows together with unsaved typing.
  if (kind_ == Kind::data && before == Kind::data && content_ != nullptr) {
    update();  // the fields follow the new map; what is being typed stays
    return;
  }
  showState();
}

// Rebuilds the body from nothing for the state in kind_. The pointers reset here led into the old
// content; placeCards() and updateLogo() test theirs for null, because a call put off to idle can
// arrive after the content has gone.
void GeneralSettingsPage::showState() {
  clearChildren(*body_);
  content_ = nullptr;
  columnsBox_ = nullptr;
  cards_.clear();
  // Emptied so that placeCards() does not take the old layout for the current one when new content
  // is built.
  columns_.clear();
  texts_.clear();
  theme_ = language_ = nullptr;
  logoPreview_ = nullptr;
  logoNote_ = nullptr;
  logoActions_ = nullptr;
  logoShown_.reset();
  if (kind_ == Kind::loading) {
    states_->showLoading();
  } else if (kind_ == Kind::error) {
    states_->showErrorView(
        *Gtk::make_managed<ErrorState>(error_, std::string(currentL10n()->sErrorAlCargarConfiguracion())));
  } else {
    buildContent();
    // GTK 3 widgets start hidden. This call passes over those marked no-show-all, such as the
    // messages of PrinterField, which control their own visibility.
    body_->show_all_children();
    states_->showContent();
  }
}

void GeneralSettingsPage::buildContent() {
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  // With no sideways scrolling the content's smallest width counts for the page too, and only the
  // height scrolls.
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  content_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  content_->set_name("general-settings-content");
  content_->set_border_width(20);
  columnsBox_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 20);
  columnsBox_->set_homogeneous(true);
  content_->pack_start(*columnsBox_, Gtk::PACK_SHRINK);
  scroller->add(*content_);
  body_->pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
  // The order is part of the layout: the positions from generalSettingsColumns() index this list,
  // and the number in each card's name follows it. The builders also fill texts_, theme_,
  // language_, updates_ and the logo pointers, so they must run before update().
  for (Gtk::Widget* card : {businessCard(), appearanceCard(), printersCard(), databaseCard(), updatesCard()}) {
    card->reference();  // kept while the cards move between columns
    cards_.push_back(card);
  }
  // The rows were made with an empty text or the first item; they get the stored values here,
  // before the cards are placed.
  update();
  placeCards();
  // The columns hold the cards from here on. generalSettingsColumns() has to place each of them,
  // because a card in no column would be freed here while cards_ still points to it.
  for (Gtk::Widget* card : cards_) card->unreference();
}

void GeneralSettingsPage::placeCards() {
  if (columnsBox_ == nullptr) return;
  // Before the first allocation the width is unknown and counts as 0; on_size_allocate() asks for
  // another layout if the real width needs one.
  const std::vector<std::vector<int>> wanted = generalSettingsColumns(width_.value_or(0));
  // The second test makes sure that a fresh, empty columnsBox_ is filled even if the layout has
  // not changed.
  if (wanted == columns_ && !columnsBox_->get_children().empty()) return;
  columns_ = wanted;
  // Taking a card out of its column gives up the column's reference, which may be the last one;
  // without these the card would be freed in mid-move.
  for (Gtk::Widget* card : cards_) card->reference();
  for (Gtk::Widget* column : columnsBox_->get_children()) {
    // The cards move to the new columns (held by the references above): each
    // is taken out of its column, never freed; the emptied column is.
    auto* box = static_cast<Gtk::Box*>(column);
    for (Gtk::Widget* card : cards_)
      if (card->get_parent() == box) box->remove(*card);
    discardChild(*columnsBox_, *column);
  }
  int index = 0;
  // A layout of {{0, 2}, {1}} puts cards 0 and 2, in that order, into column 0 and card 1 into
  // column 1. A position beyond the last card is skipped.
  for (const std::vector<int>& positions : columns_) {
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 20);
    column->set_name("general-settings-column-" + std::to_string(index++));
    column->set_valign(Gtk::ALIGN_START);
    for (int position : positions)
      if (position < static_cast<int>(cards_.size())) column->pack_start(*cards_[position], Gtk::PACK_SHRINK);
    columnsBox_->pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
  }
  for (Gtk::Widget* card : cards_) card->unreference();
  // The columns were made just now and are hidden until this call.
  columnsBox_->show_all();
}

// Follows the width to choose the column layout. Children should not be moved while GTK is
// allocating them, so the move waits for idle. placeCards() then works the layout out again from
// width_, so several queued calls end in the latest one.
void GeneralSettingsPage::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  // An unset width_ equals no number, so the first allocation passes this test.
  if (width_ == allocation.get_width()) return;
  width_ = allocation.get_width();
  if (generalSettingsColumns(*width_) == columns_) return;
  Glib::signal_idle().connect_once(whileAlive(*this, [this] { placeCards(); }));
}

Gtk::Widget* GeneralSettingsPage::businessCard() {
  const auto l10n = currentL10n();
  // Makes one text row and notes it in texts_ under its settings key, by which update() finds its
  // value. texts_ keeps the bare pointer, so the key must be a string literal or live as long as
  // the entry.
  auto text = [this](const char* key, std::string label, int icon, std::string help, bool decimal,
                     std::function<void(const std::string&)> save) {
    auto* row = Gtk::make_managed<SettingsTextRow>(
        SettingsTextRow::Options{.name = std::string("general-settings-") + key,
                                 .label = std::move(label),
                                 .icon = icon,
                                 .helpText = std::move(help),
                                 .decimal = decimal,
                                 .onSave = std::move(save)},
        "");
    texts_.emplace_back(key, row);
    return row;
  };
  // Makes the save callback for a field that needs no answer from the save. The inner lambda
  // copies the key pointer, since it runs after businessCard() has returned.
  auto plain = [this](const char* key) { return [this, key](const std::string& typed) { saveText(key, typed); }; };
  std::vector<Gtk::Widget*> items{
      text("businessName", std::string(l10n->sNombreDelNegocio()), IconCodes::edit,
           std::string(l10n->sNombreComercialDelNegocioApareceEnLosTickets()), false,
           [this](const std::string& typed) { saveBusinessName(typed); }),
      text("businessAddress", std::string(l10n->sDireccion()), IconCodes::link,
           std::string(l10n->sDireccionFisicaDelNegocioSeImprimeEnLos()), false, plain("businessAddress")),
      text("businessPhone", std::string(l10n->sTelefono()), IconCodes::smartphone,
           std::string(l10n->sNumeroDeContactoDelNegocioSeMuestraEn()), false, plain("businessPhone")),
      text("businessTaxId", std::string(l10n->sRucNitTaxId()), IconCodes::verifiedUser,
           std::string(l10n->sIdentificacionFiscalDelNegocioRucNitOTax()), false, plain("businessTaxId")),
      logoRow(),
      text("fixedFund", std::string(l10n->sFondoFijoAlAbrirCaja()), IconCodes::pointOfSale,
           std::string(l10n->sFondoFijoAlAbrirCajaInfo()), true, plain("fixedFund")),
      text("discrepancyTolerance", std::string(l10n->sToleranciaDeDestarvex()), IconCodes::currencyExchange,
           std::string(l10n->sToleranciaDeDestarvexInfo()), true, plain("discrepancyTolerance")),
      Gtk::make_managed<RateAccessSection>(container_),
  };
  return sectionCard("general-settings-card-0", IconCodes::restaurant, std::string(l10n->sNegocio()), items);
}

Gtk::Widget* GeneralSettingsPage::appearanceCard() {
  const auto l10n = currentL10n();
  std::vector<std::string> themes;
  // The labels keep the order of themeChoices(), so the row number handed to onChosen leads back
  // to the same choice. The languages below work the same way.
  for (const auto& choice : themeChoices()) themes.push_back(choice.label);
  std::vector<std::string> languages;
  for (const auto& choice : languageChoices()) languages.push_back(choice.label);
  theme_ = Gtk::make_managed<SettingsDropdownRow>(
      SettingsDropdownRow::Options{
          .name = "general-settings-themeMode",
          .label = std::string(l10n->sTema()),
          .icon = IconCodes::palette,
          .helpText = std::string(l10n->sAspectoVisualDeLaAplicacionSistemaSigueLa()),
          .items = themes,
          .onChosen =
              [this](int index) {
                saveText("themeMode", std::string(themeModeName(themeChoices()[static_cast<std::size_t>(index)].value)));
              }},
      0);
  language_ = Gtk::make_managed<SettingsDropdownRow>(
      SettingsDropdownRow::Options{
          .name = "general-settings-locale",
          .label = std::string(l10n->settingsLanguage()),
          .icon = IconCodes::settings,
          .helpText = std::string(l10n->settingsLanguageInfo()),
          .items = languages,
          .onChosen =
              [this](int index) {
                saveText("locale", std::string(languageChoices()[static_cast<std::size_t>(index)].value.name()));
              }},
      0);
  return sectionCard("general-settings-card-1", IconCodes::palette, std::string(l10n->sApariencia()),
                     {theme_, language_});
}

Gtk::Widget* GeneralSettingsPage::printersCard() {
  // Each field lists the printers and stores its choice by itself.
  return sectionCard("general-settings-card-2", IconCodes::print, std::string(currentL10n()->sImpresoras()),
                     {Gtk::make_managed<PrinterField>(container_, PrinterRole::ticket),
                      Gtk::make_managed<PrinterField>(container_, PrinterRole::document)});
}

Gtk::Widget* GeneralSettingsPage::databaseCard() {
  auto* slot = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  slot->set_name("general-settings-database");
  slot->pack_start(*Gtk::make_managed<DatabaseTiles>(container_), Gtk::PACK_SHRINK);
  return sectionCard("general-settings-card-3", IconCodes::dns, std::string(currentL10n()->sBaseDeDatos()), {slot});
}

Gtk::Widget* GeneralSettingsPage::updatesCard() {
  // The settings map holds text, so the switch is stored as "true" or "false", and update() hands
  // the stored text back to the section.
  updates_ = Gtk::make_managed<UpdatesSection>(
      container_, [this](bool on) { saveText("autoUpdateEnabled", on ? "true" : "false"); });
  return sectionCard("general-settings-card-4", 0xEFF2 /* system update */, std::string(currentL10n()->sActualizaciones()),
                     {updates_});
}

// Lays out the fixed parts of the logo row. The picture, the text of the note and the buttons are
// missing until updateLogo() fills them in, which it does again after each change.
Gtk::Widget* GeneralSettingsPage::logoRow() {
  const auto l10n = currentL10n();
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  row->set_name("general-settings-logo");
  logoPreview_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  logoPreview_->set_name("general-settings-logo-preview");
  // Keeps the frame at full size when it holds only an icon or a smaller picture.
  logoPreview_->set_size_request(kLogoBox, kLogoBox);
  logoPreview_->get_style_context()->add_class("general-settings-logo-box");
  row->pack_start(*logoPreview_, Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  texts->set_valign(Gtk::ALIGN_CENTER);
  auto* title = Gtk::make_managed<Gtk::Label>(std::string(l10n->sLogoDelNegocio()));
  title->set_xalign(0);
  title->get_style_context()->add_class("general-settings-logo-title");
  logoNote_ = Gtk::make_managed<Gtk::Label>();
  logoNote_->set_name("general-settings-logo-note");
  logoNote_->set_xalign(0);
  logoNote_->set_line_wrap(true);
  logoNote_->get_style_context()->add_class("general-settings-logo-note");
  texts->pack_start(*title, Gtk::PACK_SHRINK);
  texts->pack_start(*logoNote_, Gtk::PACK_SHRINK);
  row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  logoActions_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  logoActions_->set_valign(Gtk::ALIGN_CENTER);
  row->pack_start(*logoActions_, Gtk::PACK_SHRINK);
  return row;
}

void GeneralSettingsPage::update() {
  for (auto& [key, row] : texts_) {
    // The string_view makes this a comparison of text, where the bare key would compare addresses.
    // The tolerance has its own rule for display; the other fields go through storedTextOr().
    const std::string shown = std::string_view(key) == SettingKeys::discrepancyTolerance ? toleranceShown(settings_)
                                                                                         : storedTextOr(settings_, key);
    row->showStored(shown);
  }
  // Gives nullopt for a key that is not in the map, which is different from a key stored empty.
  // The view points into settings_, so it must be used before the map changes.
  const auto stored = [this](std::string_view key) -> std::optional<std::string_view> {
    const auto found = settings_.find(std::string(key));
    if (found == settings_.end()) return std::nullopt;
    return std::string_view(found->second);
  };
  // The number of the mode serves as the row number, so themeChoices() must list the modes in the
  // order of their values: a mode with value 2 selects the third row. The language row relies on
  // the same match.
  if (theme_ != nullptr) theme_->showSelected(static_cast<int>(themeModeFromSetting(stored(SettingKeys::themeMode))));
  if (language_ != nullptr)
    language_->showSelected(static_cast<int>(AppLanguage::fromSetting(stored(SettingKeys::locale))));
  if (updates_ != nullptr) {
    const auto found = settings_.find("autoUpdateEnabled");
    updates_->showStored(found == settings_.end() ? std::nullopt : std::optional<std::string>(found->second));
  }
  updateLogo();
}

void GeneralSettingsPage::updateLogo() {
  // A call put off by refreshLogoSoon() can arrive after showState() has removed the row.
  if (logoPreview_ == nullptr) return;
  const std::optional<std::string> text = [&]() -> std::optional<std::string> {
    const auto found = settings_.find(std::string(SettingKeys::businessLogo));
    return found == settings_.end() ? std::nullopt : std::optional<std::string>(found->second);
  }();
  // Three cases follow: nothing decoded shows the placeholder icon, decoded bytes that are no
  // picture show the broken one, and a readable picture is drawn. For the note and the buttons the
  // broken one still counts as a logo, so it can be changed or removed.
  const std::optional<Bytes> logo = BusinessLogo::decode(text);
  const auto l10n = currentL10n();
  clearChildren(*logoPreview_);
  Gtk::Widget* shown = nullptr;
  if (logo) {
    if (Glib::RefPtr<Gdk::Pixbuf> pixbuf = fittedLogo(*logo)) {
      auto* image = Gtk::make_managed<Gtk::Image>(pixbuf);
      image->set_name("general-settings-logo-image");
      shown = image;
    } else {
      shown = Gtk::make_managed<IconGlyph>(IconCodes::brokenImage, 28);
      shown->set_name("general-settings-logo-broken");
    }
  } else {
    shown = Gtk::make_managed<IconGlyph>(IconCodes::restaurant, 28);
    shown->set_name("general-settings-logo-none");
  }
  shown->set_valign(Gtk::ALIGN_CENTER);
  shown->set_halign(Gtk::ALIGN_CENTER);
  logoPreview_->pack_start(*shown, Gtk::PACK_EXPAND_WIDGET);
  logoNote_->set_text(std::string(logo ? l10n->sSeImprimeEnLosTickets() : l10n->sSinImagenApareceEnLosTicketsImpresos()));

  clearChildren(*logoActions_);
  // The spinner takes the place of both buttons, so neither a second pick nor a removal can be
  // started here while a pick runs. The flag is read on each redraw, so a new settings map does
  // not bring the buttons back early.
  if (logoBusy_) {
    auto* spinner = runningSpinner("general-settings-logo-busy");
    logoActions_->pack_start(*spinner, Gtk::PACK_SHRINK);
  } else {
    auto* pick = Gtk::make_managed<Gtk::Button>(std::string(logo ? l10n->commonChange() : l10n->commonUpload()));
    pick->set_name("general-settings-logo-pick");
    pick->signal_clicked().connect([this] { scope_.spawn(pickLogo()); });
    logoActions_->pack_start(*pick, Gtk::PACK_SHRINK);
    if (logo) {
      auto* removeButton =
          flatIconButton(IconCodes::deleteOutline, "general-settings-logo-remove", std::string(l10n->sQuitarImagen()),
                         {.size = 20, .classes = {"general-settings-logo-remove"}, .centred = false});
      removeButton->signal_clicked().connect([this] { scope_.spawn(removeLogo()); });
      logoActions_->pack_start(*removeButton, Gtk::PACK_SHRINK);
    }
  }
  // The new children start hidden, and this can run long after the page itself was shown.
  logoPreview_->show_all();
  logoActions_->show_all();
}

// The writes are not tied to the page: a field left as the page goes (the
// window closing) still stores what it held. A failing write is not caught
// here: it reaches the central error reporter.
void GeneralSettingsPage::saveText(const char* key, const std::string& text) { spawn(actions_.save(key, text)); }

// Separate from saveText() because this save can be refused, and the user has to be told.
void GeneralSettingsPage::saveBusinessName(const std::string& text) { spawn(reportedNameSave(text)); }

// Takes the text by value, because the coroutine can go on after saveBusinessName() has returned,
// when a reference to its argument might dangle. The liveness check is made before the wait; after
// it the page is reached only through that check.
Task<void> GeneralSettingsPage::reportedNameSave(std::string text) {
  WidgetLiveness alive(*this);
  auto saving = actions_.saveBusinessName(std::move(text));
  const BusinessNameSave result = co_await std::move(saving);
  if (result != BusinessNameSave::blankRefused) co_return;
  if (Gtk::Widget* mounted = alive.mounted())
    showErrorSnackbar(*mounted, std::string(currentL10n()->sElNombreDelNegocioEsObligatorio()));
}

// Runs one pick from spinner to message. The new picture is not drawn from the result: it appears
// when the stream delivers the changed map and update() runs.
Task<void> GeneralSettingsPage::pickLogo() {
  WidgetLiveness alive(*this);
  logoBusy_ = true;
  refreshLogoSoon();
  const auto l10n = currentL10n();
  try {
    auto picking = actions_.pickLogo();
    const LogoPick picked = co_await std::move(picking);
    if (Gtk::Widget* mounted = alive.mounted()) {
      // These two results get a message; any other ends without one.
      if (picked == LogoPick::tooLarge)
        showErrorSnackbar(*mounted, std::string(l10n->sLaImagenExcedeElTamanoMaximoDeArg0(kLogoStoredKilobytesShown)));
      else if (picked == LogoPick::stored)
        showTarvexSnackbar(*mounted, std::string(l10n->sLogoDelNegocioActualizado()), SnackbarVariant::success);
    }
  } catch (...) {
    // A failure to pick and a failure to store both end here instead of leaving the coroutine, so
    // control still reaches the reset of logoBusy_ below.
    showStepFailure(alive, std::string(l10n->sNoSePudoCargarLaImagen()));
  }
  // logoBusy_ belongs to the page, so it may be written only once the page is known to be there.
  if (alive.mounted() == nullptr) co_return;
  logoBusy_ = false;
  refreshLogoSoon();
}

// The row's buttons are replaced: never while one of them is being pressed.
void GeneralSettingsPage::refreshLogoSoon() {
  Glib::signal_idle().connect_once(whileAlive(*this, [this] { updateLogo(); }));
}

// A failed removal throws out of the wait, so the message appears only after a removal that went
// through. As with a pick, the preview changes when the stream brings the new map.
Task<void> GeneralSettingsPage::removeLogo() {
  WidgetLiveness alive(*this);
  auto removing = actions_.removeLogo();
  co_await std::move(removing);
  if (Gtk::Widget* mounted = alive.mounted())
    showTarvexSnackbar(*mounted, std::string(currentL10n()->sLogoDelNegocioEliminado()), SnackbarVariant::info);
}

}  // namespace tarvex
