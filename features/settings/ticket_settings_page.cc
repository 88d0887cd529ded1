// SPDX-License-Identifier: MIT
#include "features/settings/ticket_settings_page.h"

#include <gtkmm.h>

#include <chrono>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "core/utils/trim.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/kit/async_content.h"
#include "features/common/kit/clear_children.h"
#include "features/common/kit/follow_into.h"
#include "features/common/layout/placeholders.h"
#include "features/common/theme/component_css.h"
#include "features/settings/ticket_preview.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/printing/sale_ticket.h"
#include "presentation/settings/ticket_config_provider.h"
#include "presentation/settings/ticket_preview_sample.h"
#include "repositories/settings/app_setting_values.h"
#include "repositories/settings/app_settings_stream_provider.h"
#include "repositories/taxes/tax_providers.h"

namespace tarvex {
namespace {

// Edits the layout of the printed ticket beside a live preview. Three sources, the ticket
// configuration, the settings and the taxes, store what they deliver and call render, which picks
// loading, error or content, builds the widgets the first time and calls refresh when something
// shown has changed. User actions go to the notifier of ticketConfigProvider, and the new
// configuration comes back through render. Since refresh rebuilds the tiles, the tile handlers
// defer their writes to idle, a drag holds rendering back, and refreshing_ mutes signals caused by
// the page itself.
constexpr int kTicketSettingsWideWidth = 800;

// The class names are repeated as plain strings where the widgets are built, so a rename must be
// done in both places. The lifted class is present only during a drag; the plain tile's shadow of
// none gives the transition its resting state.
const ComponentCss ticketSettingsCss("ticket_settings", R"(
.ticket-settings-heading { color: @primary; font-weight: bold; }
.ticket-settings-muted { color: @on_surface_variant; }
.ticket-settings-error { color: @error; }
.ticket-element-tile {
  background-color: @card_surface;
  border: 1px solid @outline_variant;
  border-radius: 12px;
  padding: 6px 10px;
}
.ticket-element-tile { transition: box-shadow 200ms ease-out; box-shadow: none; }
.ticket-element-tile.ticket-element-lifted { box-shadow: 0 3px 6px 1px alpha(@shadow, 0.25); }
.ticket-element-icon { color: @primary; }
.ticket-element-handle { color: @on_surface_variant; }
)");

Gtk::Label* ticketSettingsLabel(const std::string& text, const char* styleClass = nullptr) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  if (styleClass) label->get_style_context()->add_class(styleClass);
  return label;
}

int ticketElementIcon(TicketElement element) {
  switch (element) {
    case TicketElement::logo: return IconCodes::addPhoto;
    case TicketElement::ticketNumber: return IconCodes::localOffer;
    case TicketElement::date: return IconCodes::dateRange;
    case TicketElement::paymentMethod: return IconCodes::pointOfSale;
    case TicketElement::items: return IconCodes::category;
    case TicketElement::taxes: return IconCodes::sell;
    case TicketElement::thankYouMessage: return IconCodes::star;
    // Elements without an icon of their own share the general one, so a new element still gets a
    // tile.
    default: return IconCodes::info;
  }
}

std::string ticketElementKey(TicketElement element) { return std::string(ticketElementName(element)); }

}  // namespace

TicketSettingsPage::TicketSettingsPage(ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), container_(container) {
  set_name("ticket_settings_page");
  content_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  content_->set_name("ticket_settings_content");
  states_ = Gtk::make_managed<AsyncContent>(*content_, AsyncContent::Options{.name = "ticket_settings"});
  pack_start(*states_, Gtk::PACK_EXPAND_WIDGET);
  show_all();

  // Subscribed after the content is set up, because render already uses states_ and may run during
  // these calls.
  configChanges_ = followInto(container_, ticketConfigProvider, config_, [this] { render(); });
  settingsChanges_ = container_.listen(
      appSettingsStreamProvider,
      [this](const AsyncValue<SettingsMap>& settings) {
        // A failed reload leaves the last settings_ in place; render then goes on showing them and
        // reports the error only when there is nothing older.
        settingsLoaded_ = !settings.isLoading();
        settingsError_ = settings.hasError() ? settings.error() : nullptr;
        if (const SettingsMap* map = settings.valueOrNull()) settings_ = *map;
        render();
      },
      {}, true);
  taxesChanges_ = container_.listen(
      taxesStreamProvider,
      [this](const AsyncValue<std::vector<Tax>>& taxes) {
        taxesLoaded_ = !taxes.isLoading();
        taxesError_ = taxes.hasError() ? taxes.error() : nullptr;
        if (const auto* list = taxes.valueOrNull()) taxes_ = *list;
        render();
      },
      {}, true);
}

// A save started at that point would use a page that is half destroyed, since the handler reaches
// its members.
TicketSettingsPage::~TicketSettingsPage() {
  // The field loses the focus while the page's widgets are taken down.
  thankYouFocusOut_.disconnect();
}

void TicketSettingsPage::render() {
  const auto l10n = currentL10n();
  const auto showError = [&](std::exception_ptr error, std::string_view title) {
    auto* view = Gtk::make_managed<ErrorState>(error, std::string(title));
    states_->showErrorView(*view);
  };
  // The settings and the configuration come before the taxes, so an error in the settings is shown
  // even while the taxes are still loading.
  if (!settingsLoaded_ || !config_) return states_->showLoading();
  if (settingsError_ && !settings_) return showError(settingsError_, l10n->sErrorAlCargarConfiguracion());
  if (!taxesLoaded_) return states_->showLoading();
  if (taxesError_ && !taxes_) return showError(taxesError_, l10n->sErrorAlCargarImpuestos());
  // Rebuilding now would destroy the tile under the pointer together with its drag handlers. The
  // release handler sees renderAfterDrag_ and renders then; calls in between collapse into one.
  if (dragFrom_) {
    renderAfterDrag_ = true;
    return;
  }
  if (!built_) build();
  // Missing settings or taxes count as empty here. The comparison leaves the tiles, and with them
  // the keyboard focus, alone when a source delivers the same values again.
  Shown now{*config_, settings_.value_or(SettingsMap()), taxes_.value_or(std::vector<Tax>())};
  const bool same = shown_ && shown_->config == now.config && shown_->settings == now.settings &&
                    shown_->taxes == now.taxes;
  if (!same) {
    shown_ = std::move(now);
    refresh();
  }
  states_->showContent();
}

// Runs once, from render, when config_ is known: the thank-you entry is filled from it. The three
// blocks are owned by the page rather than by a container, so arrange can move them without
// destroying them.
void TicketSettingsPage::build() {
  built_ = true;
  const auto l10n = currentL10n();

  previewBlock_ = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  previewBlock_->pack_start(*ticketSettingsLabel(std::string(l10n->sVistaPrevia()), "ticket-settings-heading"),
                            Gtk::PACK_SHRINK);
  preview_ = Gtk::make_managed<TicketPreview>();
  previewBlock_->pack_start(*preview_, Gtk::PACK_SHRINK);

  elementsBlock_ = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  elementsHeading_ = ticketSettingsLabel(std::string(l10n->sElementosDelTicket()), "ticket-settings-heading");
  elementsHeading_->set_name("ticket_elements_heading");
  // Only arrange decides on this heading; show_all must not bring it back in the wide layout.
  elementsHeading_->set_no_show_all(true);
  elementsBlock_->pack_start(*elementsHeading_, Gtk::PACK_SHRINK);
  elements_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  elements_->set_name("ticket_elements");
  elementsBlock_->pack_start(*elements_, Gtk::PACK_SHRINK);

  fieldsBlock_ = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  auto* paper = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  paper->pack_start(*ticketSettingsLabel(std::string(l10n->sAnchoDelPapel())), Gtk::PACK_SHRINK);
  paperWidth_ = Gtk::make_managed<Gtk::ComboBoxText>();
  paperWidth_->set_name("ticket_paper_width");
  // The ids have to equal the names ticketPaperWidthName gives, since refresh selects by them and
  // the handler below turns them back into a width.
  paperWidth_->append("w58", std::string(l10n->sPapelTermico58()));
  paperWidth_->append("w80", std::string(l10n->sPapelTermico80()));
  paperWidth_->signal_changed().connect([this] {
    // refresh selects the stored width and so fires this signal; without the check it would write
    // the configuration back while drawing it.
    if (refreshing_) return;
    const std::string id = paperWidth_->get_active_id();
    container_.read(ticketConfigProvider.notifier())->setPaperWidth(ticketPaperWidthFromName(id));
  });
  paper->pack_start(*paperWidth_, Gtk::PACK_SHRINK);
  auto* paperInfo = ticketSettingsLabel(std::string(l10n->sInfoAnchoDelPapel()), "ticket-settings-muted");
  paperInfo->set_lines(2);
  paperInfo->set_ellipsize(Pango::ELLIPSIZE_END);
  paper->pack_start(*paperInfo, Gtk::PACK_SHRINK);
  fieldsBlock_->pack_start(*paper, Gtk::PACK_SHRINK);

  auto* thanks = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  thanks->pack_start(*ticketSettingsLabel(std::string(l10n->sMensajeDeAgradecimiento()), "ticket-settings-heading"),
                     Gtk::PACK_SHRINK);
  thanks->pack_start(*ticketSettingsLabel(std::string(l10n->sTextoDelMensaje())), Gtk::PACK_SHRINK);
  thankYou_ = Gtk::make_managed<Gtk::Entry>();
  thankYou_->set_name("ticket_thank_you");
  setAccessibleName(*thankYou_, std::string(l10n->sTextoDelMensaje()));
  // Filled once: later changes of the layout do not overwrite what is typed.
  thankYou_->set_text(config_->effectiveThankYouMessage());
  // Saved on Enter and when the focus leaves the field, like every settings text.
  auto saveThankYou = [this] {
    const std::string typed = thankYou_->get_text();
    // A blank text is not stored, and the entry keeps it. Other text is stored as typed, spaces
    // included: the trimming is for the test only.
    if (trimWhiteSpace(typed).empty()) return;
    auto holder = container_.read(ticketConfigProvider.notifier());
    // The holder's own state is compared, not config_, so a text it already has is not written
    // again when the field is left after Enter.
    if (typed == holder->state().thankYouMessage()) return;
    holder->setThankYouMessage(typed);
  };
  thankYou_->signal_activate().connect(saveThankYou);
  // The window's focus moving elsewhere, whether or not the window is active.
  thankYouFocusOut_ = thankYou_->property_is_focus().signal_changed().connect([this, saveThankYou] {
    // The signal also fires when the field gains the focus, which is no moment to save.
    if (!thankYou_->is_focus()) saveThankYou();
  });
  thanks->pack_start(*thankYou_, Gtk::PACK_SHRINK);
  thankYouNote_ =
      ticketSettingsLabel(std::string(l10n->sActivaMensajeDeAgradecimientoParaEditarEsteTexto()), "ticket-settings-muted");
  thankYouNote_->set_name("ticket_thank_you_note");
  thankYouNote_->set_no_show_all(true);
  thanks->pack_start(*thankYouNote_, Gtk::PACK_SHRINK);
  fieldsBlock_->pack_start(*thanks, Gtk::PACK_SHRINK);

  auto* reset = Gtk::make_managed<Gtk::Button>(std::string(l10n->sRestablecerPorDefecto()));
  reset->set_name("ticket_reset");
  reset->set_relief(Gtk::RELIEF_NONE);
  reset->set_halign(Gtk::ALIGN_START);
  reset->signal_clicked().connect([this] { askReset(); });
  fieldsBlock_->pack_start(*reset, Gtk::PACK_SHRINK);

  previewBlock_->show_all();
  elementsBlock_->show_all();
  fieldsBlock_->show_all();
  wide_ = get_allocated_width() >= kTicketSettingsWideWidth;
  arrange();
}

void TicketSettingsPage::arrange() {
  // A widget can have one parent only, and the blocks must be out of the old containers before
  // those are cleared away.
  for (Gtk::Box* block : {previewBlock_.get(), elementsBlock_.get(), fieldsBlock_.get()})
    if (Gtk::Container* parent = block->get_parent()) parent->remove(*block);
  clearChildren(*content_);
  elementsHeading_->set_visible(!wide_);
  if (wide_) {
    auto* columns = Gtk::make_managed<Gtk::Grid>();
    // Five equal columns share the width three to two: the elements scroll on the left, the
    // preview and the fields on the right.
    columns->set_column_homogeneous(true);
    columns->set_column_spacing(16);
    columns->set_margin_top(16), columns->set_margin_bottom(16), columns->set_margin_start(16),
        columns->set_margin_end(16);
    auto* left = Gtk::make_managed<Gtk::ScrolledWindow>();
    left->set_name("ticket_elements_scroll");
    left->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    left->set_vexpand(true);
    left->add(*elementsBlock_);
    auto* right = Gtk::make_managed<Gtk::ScrolledWindow>();
    right->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    auto* side = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
    side->pack_start(*previewBlock_, Gtk::PACK_SHRINK);
    side->pack_start(*fieldsBlock_, Gtk::PACK_SHRINK);
    right->add(*side);
    columns->attach(*left, 0, 0, 3, 1);
    columns->attach(*right, 3, 0, 2, 1);
    content_->pack_start(*columns, Gtk::PACK_EXPAND_WIDGET);
  } else {
    auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
    column->set_margin_top(16), column->set_margin_bottom(16), column->set_margin_start(16), column->set_margin_end(16);
    column->pack_start(*previewBlock_, Gtk::PACK_SHRINK);
    column->pack_start(*elementsBlock_, Gtk::PACK_SHRINK);
    column->pack_start(*fieldsBlock_, Gtk::PACK_SHRINK);
    scroll->add(*column);
    content_->pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);
  }
  // Leaves out the elements heading and the note under the thank-you field, which opt out of
  // show_all.
  content_->show_all();
}

void TicketSettingsPage::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  // The limit itself counts as wide: 800 gives two columns, 799 one.
  const bool wide = allocation.get_width() >= kTicketSettingsWideWidth;
  if (wide == wide_ || !built_) {
    wide_ = wide;
    return;
  }
  // Set before the idle call, because arrange reads it when it runs: if the width goes from 820 to
  // 780 and back before idle, both calls arrange the wide layout.
  wide_ = wide;
  // Not while allocating: moving the blocks changes the sizes being given.
  Glib::signal_idle().connect_once(whileAlive(*this, [this] { arrange(); }));
}

void TicketSettingsPage::refresh() {
  const TicketConfig& config = *config_;
  const SettingsMap settings = settings_.value_or(SettingsMap());
  const auto l10n = currentL10n();
  refreshing_ = true;

  // The tiles are made anew rather than moved, because their handlers hold the index they were
  // built with.
  clearChildren(*elements_);
  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* count = ticketSettingsLabel(l10n->sArg0Elementos(static_cast<std::int64_t>(config.order().size())));
  count->set_name("ticket_elements_count");
  header->pack_start(*count, Gtk::PACK_EXPAND_WIDGET);
  header->pack_end(*ticketSettingsLabel(std::string(l10n->sArrastraParaReordenar()), "ticket-settings-muted"),
                   Gtk::PACK_SHRINK);
  elements_->pack_start(*header, Gtk::PACK_SHRINK);
  for (std::size_t i = 0; i < config.order().size(); ++i)
    elements_->pack_start(*makeTile(config.order()[i], i, config.order().size()), Gtk::PACK_SHRINK);
  elements_->show_all();

  paperWidth_->set_active_id(std::string(ticketPaperWidthName(config.paperWidth())));
  // The message can be edited only while its element is switched on; the note explains the greyed
  // field otherwise.
  const bool thanksOn = config.isEnabled(TicketElement::thankYouMessage);
  thankYou_->set_sensitive(thanksOn);
  thankYouNote_->set_visible(!thanksOn);

  preview_->update(config, ticketBusinessOf(businessDetailsOf(settings)), taxes_.value_or(std::vector<Tax>()));
  refreshing_ = false;
}

Gtk::Widget* TicketSettingsPage::makeTile(TicketElement element, std::size_t index, std::size_t count) {
  const std::string key = ticketElementKey(element);
  const TicketConfig& config = *config_;
  auto* tile = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  tile->set_name("ticket_element_" + key);
  tile->get_style_context()->add_class("ticket-element-tile");
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  tile->pack_start(*row, Gtk::PACK_SHRINK);

  const auto moveButton = [&](int icon, const std::string& name, const std::string& spoken, bool possible,
                              std::size_t newIndex) {
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->set_name(name);
    setAccessibleName(*button, spoken);
    button->set_relief(Gtk::RELIEF_NONE);
    button->add(*Gtk::make_managed<IconGlyph>(icon, 18));
    button->set_sensitive(possible);
    button->signal_clicked().connect([this, index, newIndex] {
      // After the rebuild that follows, this tile is gone: leave it first.
      Glib::signal_idle().connect_once(whileAlive(*this,
          [this, index, newIndex] { container_.read(ticketConfigProvider.notifier())->reorder(index, newIndex); }));
    });
    row->pack_start(*button, Gtk::PACK_SHRINK);
  };
  // The event box gives the grip a window that receives the button and motion events attachDrag
  // listens for.
  auto* handle = Gtk::make_managed<Gtk::EventBox>();
  handle->set_name("ticket_element_handle_" + key);
  auto* grip = Gtk::make_managed<IconGlyph>(IconCodes::dragIndicator, 20);
  grip->get_style_context()->add_class("ticket-element-handle");
  handle->add(*grip);
  attachDrag(*handle, *tile, index);
  row->pack_start(*handle, Gtk::PACK_SHRINK);
  const std::string label = ticketElementLabel(element);
  // Targets are gaps in the present order, the moved tile included, as in dropSlot. Moving tile 2
  // up aims at gap 1; moving it down aims at gap 4, behind tile 3, because gap 3 is directly
  // behind the tile itself. The index is unsigned, so the first tile passes 0 instead of wrapping
  // round.
  moveButton(IconCodes::arrowUpward, "ticket_element_up_" + key, currentL10n()->ticketElementMoveUp(label), index > 0,
             index > 0 ? index - 1 : 0);
  // In a list of 7, tile 5 gives 7, the gap at the end. For the last tile index + 2 lies past the
  // end, but its button is insensitive and cannot be clicked.
  moveButton(IconCodes::arrowDownward, "ticket_element_down_" + key, currentL10n()->ticketElementMoveDown(label),
             index + 1 < count, index + 2);

  auto* icon = Gtk::make_managed<IconGlyph>(ticketElementIcon(element), 20);
  icon->get_style_context()->add_class("ticket-element-icon");
  row->pack_start(*icon, Gtk::PACK_SHRINK);
  row->pack_start(*ticketSettingsLabel(label), Gtk::PACK_EXPAND_WIDGET);

  const bool enabled = config.isEnabled(element);
  const auto l10n = currentL10n();
  // The taxes element has no switch of its own, only a count and one switch for each tax.
  if (element == TicketElement::taxes) {
    auto* selected =
        ticketSettingsLabel(l10n->sArg0Seleccionados(static_cast<std::int64_t>(config.visibleTaxIds().size())));
    selected->set_name("ticket_taxes_selected");
    row->pack_end(*selected, Gtk::PACK_SHRINK);
    addTaxRows(*tile);
  } else {
    auto* toggle = Gtk::make_managed<Gtk::Switch>();
    toggle->set_name("ticket_element_switch_" + key);
    setAccessibleName(*toggle, label);
    toggle->set_valign(Gtk::ALIGN_CENTER);
    toggle->set_active(enabled);
    // The switch of the items is shown but locked, so this page cannot turn that element off.
    toggle->set_sensitive(element != TicketElement::items);
    // Connected after set_active, so setting the initial state sends nothing. The write waits for
    // idle because it leads to a rebuild, which would destroy this very switch during its own
    // signal.
    toggle->property_active().signal_changed().connect([this, element, toggle] {
      if (refreshing_) return;
      const bool on = toggle->get_active();
      Glib::signal_idle().connect_once(whileAlive(*this,
          [this, element, on] { container_.read(ticketConfigProvider.notifier())->setEnabled(element, on); }));
    });
    row->pack_end(*toggle, Gtk::PACK_SHRINK);
  }
  tile->set_opacity(enabled ? 1.0 : 0.5);
  return tile;
}

void TicketSettingsPage::attachDrag(Gtk::Widget& handle, Gtk::Widget& tile, std::size_t index) {
  // Motion is asked for only while the first button is held, so merely passing over the handle
  // reports nothing.
  handle.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::BUTTON1_MOTION_MASK);
  handle.signal_button_press_event().connect([this, &tile, index](GdkEventButton* event) {
    // A double click also delivers a press of another type, which must not start a second drag.
    if (event->button != 1 || event->type != GDK_BUTTON_PRESS) return false;
    // From here until the release render holds back, so the tile, its index and the references
    // kept by the handlers stay valid.
    dragFrom_ = index;
    dragMoved_ = false;
    tile.get_style_context()->add_class("ticket-element-lifted");
    return true;
  });
  handle.signal_motion_notify_event().connect([this](GdkEventMotion*) {
    if (dragFrom_) dragMoved_ = true;
    return dragFrom_.has_value();
  });
  handle.signal_button_release_event().connect([this, &handle, &tile](GdkEventButton* event) {
    if (event->button != 1 || !dragFrom_) return false;
    const std::size_t from = *dragFrom_;
    // render returns early while this is set, so it is reset before the held-back one can run.
    dragFrom_.reset();
    tile.get_style_context()->remove_class("ticket-element-lifted");
    if (renderAfterDrag_) {
      renderAfterDrag_ = false;
      Glib::signal_idle().connect_once(whileAlive(*this, [this] { render(); }));
    }
    // A press and release without motion in between is a plain click and changes nothing.
    if (!dragMoved_) return true;
    int x = 0, y = 0;
    handle.translate_coordinates(*elements_, static_cast<int>(event->x), static_cast<int>(event->y), x, y);
    const std::size_t to = dropSlot(y);
    // The tiles are rebuilt from the new order: leave this handler first.
    Glib::signal_idle().connect_once(whileAlive(*this,
        [this, from, to] { container_.read(ticketConfigProvider.notifier())->reorder(from, to); }));
    return true;
  });
}

std::size_t TicketSettingsPage::dropSlot(double y) const {
  // The place among the tiles as they stand, the dragged one included.
  std::size_t slot = 0;
  for (Gtk::Widget* child : elements_->get_children()) {
    // Skips the header row with the count, which is a child too but no place to drop at.
    if (!child->get_name().raw().starts_with("ticket_element_")) continue;
    const Gtk::Allocation box = child->get_allocation();
    // The slot is the number of tile middles smaller than y: with middles at 50, 100 and 150, a y
    // of 120 gives slot 2, and a y of 160 gives 3, the end of the order.
    if (box.get_y() + box.get_height() / 2.0 < y) ++slot;
  }
  return slot;
}

void TicketSettingsPage::addTaxRows(Gtk::Box& tile) {
  const auto l10n = currentL10n();
  tile.pack_start(*ticketSettingsLabel(std::string(l10n->sEstosSwitchesSoloControlanQueImpuestosSeMuestran()),
                                       "ticket-settings-muted"),
                  Gtk::PACK_SHRINK);
  const std::vector<Tax> taxes = taxes_.value_or(std::vector<Tax>());
  if (taxes.empty()) {
    auto* none = ticketSettingsLabel(std::string(l10n->sNoHayImpuestosConfigurados()), "ticket-settings-muted");
    none->set_name("ticket_taxes_none");
    tile.pack_start(*none, Gtk::PACK_SHRINK);
    return;
  }
  // Taken once, so that the status of every tax is judged at the same moment.
  const auto now = std::chrono::system_clock::now();
  for (const Tax& tax : taxes) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    texts->pack_start(*ticketSettingsLabel(tax.name + " (" + ticketRateText(tax.rate) + "%)"), Gtk::PACK_SHRINK);
    const std::string status = ticketTaxStatusText(tax, now, *l10n);
    if (!status.empty()) {
      auto* state = ticketSettingsLabel(status, "ticket-settings-muted");
      state->set_name("ticket_tax_status_" + tax.id);
      texts->pack_start(*state, Gtk::PACK_SHRINK);
    }
    row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    auto* toggle = Gtk::make_managed<Gtk::Switch>();
    toggle->set_name("ticket_tax_switch_" + tax.id);
    toggle->set_valign(Gtk::ALIGN_CENTER);
    toggle->set_active(config_->isTaxVisible(tax.id));
    // The tax is remembered by id, not by position, so the handler still means the same tax if the
    // list has changed by the time it runs.
    toggle->property_active().signal_changed().connect([this, id = tax.id, toggle] {
      if (refreshing_) return;
      const bool on = toggle->get_active();
      Glib::signal_idle().connect_once(whileAlive(*this,
          [this, id, on] { container_.read(ticketConfigProvider.notifier())->setTaxVisible(id, on); }));
    });
    row->pack_end(*toggle, Gtk::PACK_SHRINK);
    tile.pack_start(*row, Gtk::PACK_SHRINK);
  }
}

void TicketSettingsPage::askReset() {
  const auto l10n = currentL10n();
  showBinaryDialog(*this, BinaryDialogOptions{
                              .title = std::string(l10n->sRestablecerConfiguracion()),
                              .message = std::string(l10n->sVolverALaConfiguracionPorDefectoDelTicket()),
                              .onPositive =
                                  [this](const DialogHandle<bool>& dialog) {
                                    // Resetting needs no deferral here: the click comes from the
                                    // dialog, not from a tile that the rebuild removes.
                                    container_.read(ticketConfigProvider.notifier())->reset();
                                    dialog.close();
                                  },
                              .isDestructive = true,
                              .positiveButton = std::string(l10n->sRestablecer()),
                          });
}

}  // namespace tarvex
