// SPDX-License-Identifier: MIT
#include "features/update/update_dialog.h"

#include <gtkmm.h>

#include "core/async/spawn.h"
#include "core/l10n/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/dialogs/dialog_footer.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/errors/widget_liveness.h"
#include "features/update/update_watch.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/clear_children.h"
#include "features/common/layout/placeholders.h"
#include "features/common/theme/component_css.h"
#include "features/common/theme/text_style.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/update/update_texts.h"

namespace tarvex {
namespace {

// Draws the update flow as a dialog whose body and footer are both rebuilt from one UpdateState.
// showUpdateDialog() joins an UpdateDialogBody to a footer that starts without buttons, and
// render() then fills both. States arrive through watchUpdateAtIdle(), so a button whose press
// changes the state is not torn down in the middle of that press. The buttons call the update
// notifier and leave the drawing to the next state. The ProviderContainer is held by reference and
// read on each render, so it must outlive the dialog.
const ComponentCss updateDialogCss("update-dialog", R"(
.tarvex-update-tinted { background-color: @primary_container; color: @on_primary_container; border-radius: 12px; padding: 12px; }
.tarvex-update-tinted-icon { color: @primary; }
)");

constexpr int kUpdateClockIcon = 0xF339;
constexpr int kUpdateDownloadIcon = 0xF05B;
constexpr int kUpdateRestartIcon = 0x100002;
constexpr int kUpdateMinimizeIcon = 0xF2FE;
constexpr int kUpdateCheckIcon = 0xEF48;
constexpr int kUpdateIcon = 0xF41A;

// Left-aligned label that wraps inside the dialog: WRAP_WORD_CHAR also breaks a single word too
// long for the line, and the 60-character limit keeps a long text from asking for one very wide
// row. The label is managed, so the caller has to pack it into a container, which then owns it.
Gtk::Label* updateText(const std::string& text, TextStyle style = TextStyle::bodyMedium) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_line_wrap(true);
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  label->set_xalign(0);
  label->set_max_width_chars(60);
  applyTextStyle(*label, style);
  return label;
}

// The name goes on the outer box, not on the label, so a lookup finds the whole tinted block. The
// icon keeps its size and the text takes the remaining width.
Gtk::Widget* tintedBox(int icon, const std::string& text, const char* name) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  box->set_name(name);
  box->get_style_context()->add_class("tarvex-update-tinted");
  auto* glyph = Gtk::make_managed<IconGlyph>(icon, 24);
  glyph->get_style_context()->add_class("tarvex-update-tinted-icon");
  box->pack_start(*glyph, Gtk::PACK_SHRINK);
  box->pack_start(*updateText(text), Gtk::PACK_EXPAND_WIDGET);
  return box;
}

}  // namespace

UpdateDialogBody::UpdateDialogBody(ProviderContainer& container, std::function<void()> close)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16), container_(container), close_(std::move(close)) {
  set_name("update-dialog-body");
  watch_ = watchUpdateAtIdle(*this, container_, [this](const UpdateState& state) { render(state); });
}

// The destructor's body runs before the members are destroyed, so the liveness that guards the
// queued idle render ends while container_, close_ and watch_ still exist.
UpdateDialogBody::~UpdateDialogBody() { WidgetLiveness(*this).end(); }

// Stores the pointer without owning the footer and draws nothing itself: the buttons appear with
// the next render().
void UpdateDialogBody::attachFooter(TarvexDialogFooter* footer) {
  footer_ = footer;
}

// Starts from an empty box each time, so no widget from an earlier status can linger and no
// pointer to a child needs keeping. The body is drawn first, then the footer's actions are chosen
// from the same state, which keeps the two in step.
void UpdateDialogBody::render(const UpdateState& state) {
  clearChildren(*this);
  const auto l10n = currentL10n();
  std::shared_ptr<UpdateNotifier> updates = container_.read(updateProvider.notifier());
  if (state.status == UpdateStatus::error) {
    // ErrorState takes an exception, so the state's message is wrapped in one; a state without a
    // message gives an empty text.
    auto* failure = Gtk::make_managed<ErrorState>(
        std::make_exception_ptr(AppException::custom(state.error.value_or(""))), std::string(l10n->updateErrorTitle()),
        [this, updates] {
          if (close_) close_();
          spawn(updates->checkForUpdates(true));
        });
    failure->set_name("update-dialog-error");
    pack_start(*failure, Gtk::PACK_SHRINK);
  } else {
    // A missing manifest and a manifest without release notes both end in the general notice; the
    // else branch can therefore use the manifest without another check.
    if (!state.manifest || !state.manifest->hasReleaseNotes()) {
      auto* notice = updateText(std::string(l10n->sHayUnaNuevaVersionDeTarvexDisponibleSe()));
      notice->set_name("update-dialog-notice");
      pack_start(*notice, Gtk::PACK_SHRINK);
    } else {
      auto* heading = updateText(std::string(l10n->sNovedadesDeEstaVersion()), TextStyle::titleMedium);
      pack_start(*heading, Gtk::PACK_SHRINK);
      // The first two characters serve as the language: "es_MX" gives "es".
      const std::string language = defaultLocaleName().substr(0, 2);
      auto* notes = updateText(state.manifest->releaseNotesFor(language));
      notes->set_name("update-dialog-notes");
      pack_start(*notes, Gtk::PACK_SHRINK);
    }
    // A status with no branch in this chain shows just the notice or the notes.
    if (state.status == UpdateStatus::downloading) {
      auto* bar = Gtk::make_managed<Gtk::ProgressBar>();
      bar->set_name("update-dialog-progress");
      // A progress of 0 has no fraction worth drawing, so the bar pulses instead; 0.42 fills 42%
      // of it. There is no timer here: pulse() moves the block one step per render.
      if (state.progress > 0)
        bar->set_fraction(state.progress);
      else
        bar->pulse();
      pack_start(*bar, Gtk::PACK_SHRINK);
      auto* text = updateText(updateDialogProgressText(state.progress), TextStyle::labelMedium);
      text->set_name("update-dialog-progress-text");
      pack_start(*text, Gtk::PACK_SHRINK);
    } else if (state.status == UpdateStatus::installing) {
      auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
      column->set_name("update-dialog-installing");
      auto* spinner = runningSpinner({}, 40, 40);
      column->pack_start(*spinner, Gtk::PACK_SHRINK);
      auto* text = updateText(std::string(l10n->sInstalandoActualizacion()));
      // Overrides the left alignment set by updateText(), so the text sits centred under the
      // spinner.
      text->set_xalign(0.5);
      text->set_halign(Gtk::ALIGN_CENTER);
      column->pack_start(*text, Gtk::PACK_SHRINK);
      pack_start(*column, Gtk::PACK_SHRINK);
    } else if (state.status == UpdateStatus::ready) {
      pack_start(*tintedBox(kUpdateCheckIcon, std::string(l10n->sDescargaCompletadaYVerificadaPulsaInstalarParaAplicar()),
                            "update-dialog-ready"),
                 Gtk::PACK_SHRINK);
    } else if (state.status == UpdateStatus::installed) {
      pack_start(*tintedBox(kUpdateIcon,
                            std::string(l10n->sActualizacionInstaladaCorrectamenteReiniciaLaAppParaAplicar()),
                            "update-dialog-installed"),
                 Gtk::PACK_SHRINK);
    }
  }
  // GTK 3 widgets start hidden, so the children created above need this after every rebuild.
  show_all_children();

  // Without a footer the body is still complete; what follows concerns the buttons alone.
  if (!footer_) return;
  // The actions capture copies of the close function and the notifier's shared pointer instead of
  // this, so their callbacks do not reach into the body, which closing may destroy.
  auto close = close_;
  std::vector<TarvexDialogAction> actions;
  // Captures by reference because it is called only within this render(); the onPressed inside it
  // runs much later and so holds its own copies.
  const auto later = [&] {
    actions.push_back({.label = std::string(l10n->commonLater()),
                       .onPressed = [updates, close] { updates->dismiss(); if (close) close(); },
                       .kind = TarvexDialogActionKind::secondary,
                       .icon = kUpdateClockIcon,
                       .name = "update-dialog-later"});
  };
  switch (state.status) {
    case UpdateStatus::error:
      actions.push_back({.label = std::string(l10n->commonUnderstood()),
                         .onPressed = [updates, close] { updates->dismiss(); if (close) close(); },
                         .kind = TarvexDialogActionKind::primary,
                         .icon = kUpdateCheckIcon,
                         .name = "update-dialog-understood"});
      break;
    case UpdateStatus::downloading:
    case UpdateStatus::installing:
      actions.push_back({.label = std::string(l10n->commonMinimize()),
                         .onPressed = [updates, close] { updates->dismissBanner(); if (close) close(); },
                         .kind = TarvexDialogActionKind::secondary,
                         .icon = kUpdateMinimizeIcon,
                         .name = "update-dialog-minimize"});
      // Files being replaced cannot be cancelled: no cancel while installing.
      if (state.status == UpdateStatus::downloading)
        actions.push_back(cancelDialogAction(
            [updates, close] {
              // The cancel is spawned on its own before the dialog closes, so it does not depend
              // on the dialog staying open.
              spawn(updates->cancelDownload());
              if (close) close();
            },
            "update-dialog-cancel"));
      break;
    case UpdateStatus::ready:
      later();
      // Install does not close the dialog: the following states redraw it, first as installing and
      // then as installed or failed.
      actions.push_back({.label = std::string(l10n->commonInstall()),
                         .onPressed = [updates] { spawn(updates->installUpdate()); },
                         .kind = TarvexDialogActionKind::primary,
                         .icon = kUpdateDownloadIcon,
                         .name = "update-dialog-install"});
      break;
    case UpdateStatus::installed:
      later();
      actions.push_back({.label = std::string(l10n->commonRestartNow()),
                         .onPressed = [updates] { spawn(updates->relaunch()); },
                         .kind = TarvexDialogActionKind::primary,
                         .icon = kUpdateRestartIcon,
                         .name = "update-dialog-restart"});
      break;
    default:
      // Later is left out only when a manifest is present and marked mandatory; with no manifest
      // the update counts as optional.
      if (!state.manifest || !state.manifest->mandatory()) later();
      actions.push_back({.label = std::string(l10n->commonDownloadNow()),
                         .onPressed = [updates] { spawn(updates->downloadUpdate()); },
                         .kind = TarvexDialogActionKind::primary,
                         .icon = kUpdateDownloadIcon,
                         .name = "update-dialog-download"});
      break;
  }
  footer_->setActions(std::move(actions));
}

void showUpdateDialog(Gtk::Widget& context, ProviderContainer& container) {
  // The body and footer builders are separate callbacks, so the body's address travels between
  // them in this shared slot. It stays null until the body builder has run.
  auto body = std::make_shared<UpdateDialogBody*>(nullptr);
  const auto l10n = currentL10n();
  auto shown = showResponsiveDialog<bool>(
      context, std::string(l10n->updateAvailableTitle()),
      [&container, body](const DialogHandle<bool>& dialog) -> Gtk::Widget* {
        *body = Gtk::make_managed<UpdateDialogBody>(container, [dialog] { dialog.close(); });
        return *body;
      },
      std::nullopt,
      [body](const DialogHandle<bool>&) -> Gtk::Widget* {
        // Created with no actions on purpose: the body supplies them once it has a state to draw.
        // If the slot is still null, the footer is returned unattached and stays empty.
        auto* footer = Gtk::make_managed<TarvexDialogFooter>(std::vector<TarvexDialogAction>{});
        if (*body) (*body)->attachFooter(footer);
        return footer;
      });
  (void)shown;  // returns at once: the dialog follows the state on its own
}

}  // namespace tarvex
