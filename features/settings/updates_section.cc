// SPDX-License-Identifier: MIT
#include "features/settings/updates_section.h"

#include <gtkmm.h>

#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/theme/component_css.h"
#include "features/common/theme/text_style.h"
#include "presentation/update/update_texts.h"

namespace tarvex {
namespace {

// Builds a settings section once, in the constructor, and then repaints its status line and
// buttons from each UpdateState the notifier streams. Button clicks go to the notifier as spawned
// tasks, and their effect comes back as a new state, so no click handler changes a button itself.
// The switch stands outside that stream: showStored sets it from the stored value, and a flip by
// the user goes to the save callback and then to the notifier.
const ComponentCss updatesSectionCss("updates-section", R"(
.updates-section-muted { color: @text_secondary; }
.updates-section-off { color: @text_secondary; font-style: italic; }
)");

Gtk::Label* sectionLine(const std::string& text, const char* name) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_name(name);
  label->set_xalign(0);
  label->set_line_wrap(true);
  applyTextStyle(*label, TextStyle::bodyMedium);
  return label;
}

}  // namespace

UpdatesSection::UpdatesSection(ProviderContainer& container, std::function<void(bool)> saveAutoUpdate)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 10), container_(container), saveAutoUpdate_(std::move(saveAutoUpdate)) {
  set_name("general-settings-updates");
  const auto l10n = currentL10n();
  std::shared_ptr<UpdateNotifier> updates = container_.read(updateProvider.notifier());
  const std::string version = updates->currentVersion();
  auto* versionLine = sectionLine(std::string(l10n->sVersionActual()) + ": " + (version.empty() ? "—" : version),
                                  "general-settings-updates-version");
  pack_start(*versionLine, Gtk::PACK_SHRINK);
  status_ = sectionLine("", "general-settings-updates-status");
  // Chosen once here. render changes the text and visibility but not this class, so the look
  // follows enabled() as it was at construction.
  status_->get_style_context()->add_class(updates->enabled() ? "updates-section-muted" : "updates-section-off");
  pack_start(*status_, Gtk::PACK_SHRINK);

  auto* autoRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* autoTexts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  autoTexts->pack_start(*sectionLine(std::string(l10n->sVerificarActualizacionesAutomaticamente()),
                                     "general-settings-updates-auto-label"),
                        Gtk::PACK_SHRINK);
  auto* help = sectionLine(std::string(l10n->sCompruebaSiHayNuevasVersionesAlIniciarY()), "general-settings-updates-help");
  help->get_style_context()->add_class("updates-section-muted");
  applyTextStyle(*help, TextStyle::labelMedium);
  autoTexts->pack_start(*help, Gtk::PACK_SHRINK);
  autoRow->pack_start(*autoTexts, Gtk::PACK_EXPAND_WIDGET);
  auto_ = Gtk::make_managed<Gtk::Switch>();
  auto_->set_name("general-settings-updates-auto");
  auto_->set_valign(Gtk::ALIGN_CENTER);
  // Set before the handler below is connected, so this default is neither saved nor sent to the
  // notifier.
  auto_->set_active(true);
  setAccessibleName(*auto_, std::string(l10n->sVerificarActualizacionesAutomaticamente()));
  // The property signal also fires when code calls set_active, hence the showing_ check. The
  // lambda holds its own shared_ptr, which keeps the notifier alive as long as the handler.
  auto_->property_active().signal_changed().connect([this, updates] {
    if (showing_) return;
    const bool on = auto_->get_active();
    if (saveAutoUpdate_) saveAutoUpdate_(on);
    updates->setAutoUpdateEnabled(on);
  });
  autoRow->pack_start(*auto_, Gtk::PACK_SHRINK);
  pack_start(*autoRow, Gtk::PACK_SHRINK);

  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  check_ = Gtk::make_managed<Gtk::Button>(std::string(l10n->sBuscarActualizacionesAhora()));
  check_->set_name("general-settings-updates-check");
  check_->signal_clicked().connect([updates] { spawn(updates->checkForUpdates(true)); });
  cancel_ = Gtk::make_managed<Gtk::Button>(std::string(l10n->commonCancel()));
  cancel_->set_name("general-settings-updates-cancel");
  cancel_->signal_clicked().connect([updates] { spawn(updates->cancelDownload()); });
  install_ = Gtk::make_managed<Gtk::Button>(std::string(l10n->commonInstall()));
  install_->set_name("general-settings-updates-install");
  install_->get_style_context()->add_class("suggested-action");
  install_->signal_clicked().connect([updates] { spawn(updates->installUpdate()); });
  rollback_ = Gtk::make_managed<Gtk::Button>(std::string(l10n->updateBackToPrevious()));
  rollback_->set_name("general-settings-updates-rollback");
  // The click only opens the question; rollBack starts from onConfirmed.
  rollback_->signal_clicked().connect([this, updates] {
    const auto texts = currentL10n();
    showBinaryDialog(*this, BinaryDialogOptions{
                                .title = std::string(texts->updateBackToPrevious()),
                                .message = std::string(texts->updateBackToPreviousQuestion()),
                                .onConfirmed = [updates] { spawn(updates->rollBack()); },
                                .positiveButton = std::string(texts->updateBackToPrevious()),
                            });
  });
  // Without no_show_all, a show_all on a containing widget would reveal all four buttons and undo
  // what render chose.
  for (Gtk::Button* button : {check_, cancel_, install_, rollback_}) {
    button->set_no_show_all(true);
    buttons->pack_start(*button, Gtk::PACK_SHRINK);
  }
  pack_start(*buttons, Gtk::PACK_SHRINK);

  // render sets the check button again on each state but never touches the switch, so this is the
  // one place that greys it out.
  if (!updates->enabled()) {
    auto_->set_sensitive(false);
    check_->set_sensitive(false);
  }
  // Comes last because render uses the status label and all four buttons, which must exist by the
  // first state.
  watch_ = updates->stream().listen(whileAlive(*this, [this](const UpdateState& state) { render(state); }));
}

// The destructor body runs before the members are destroyed, so the liveness ends while they still
// exist.
UpdatesSection::~UpdatesSection() { WidgetLiveness(*this).end(); }

void UpdatesSection::showStored(const std::optional<std::string>& autoUpdateEnabled) {
  // Mutes the switch's handler; otherwise showing a stored value would save it again and call the
  // notifier.
  showing_ = true;
  // An empty optional differs from "false", so a setting never stored shows as on, and so does a
  // value such as "False".
  auto_->set_active(autoUpdateEnabled != std::optional<std::string>("false"));
  showing_ = false;
}

// Derives every button from the state alone, with no memory of the last one. While enabled and
// downloading, check is greyed, cancel shows, and install and rollback are hidden; at ready, check
// works again, install shows, and rollback shows if a previous version is kept.
void UpdatesSection::render(const UpdateState& state) {
  const auto l10n = currentL10n();
  const bool enabled = container_.read(updateProvider.notifier())->enabled();
  status_->set_text(updateSectionStatusText(*l10n, state, enabled));
  // A hidden label takes no room, so an empty text leaves no blank line or extra box spacing.
  status_->set_visible(!status_->get_text().empty());
  check_->set_visible(true);
  check_->set_sensitive(enabled && state.status != UpdateStatus::checking &&
                        state.status != UpdateStatus::downloading && state.status != UpdateStatus::installing);
  cancel_->set_visible(enabled && state.status == UpdateStatus::downloading);
  install_->set_visible(enabled && state.status == UpdateStatus::ready);
  rollback_->set_visible(enabled && state.previousVersionKept && state.status != UpdateStatus::checking &&
                         state.status != UpdateStatus::downloading && state.status != UpdateStatus::installing);
}

}  // namespace tarvex
