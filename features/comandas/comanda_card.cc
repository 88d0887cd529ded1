// SPDX-License-Identifier: MIT
#include "features/comandas/comanda_card.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "core/utils/stack_trace.h"
#include "core/utils/trim.h"
#include "data/models/comanda_display_id.h"
#include "features/comandas/comanda_status_badge.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/forms/entry_text_source.h"
#include "features/common/forms/unsaved_changes_guard.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/layout/card_list_parts.h"
#include "features/common/layout/kit_button.h"
#include "features/common/theme/component_css.h"
#include "features/products/product_recipe_dialog.h"
#include "presentation/comandas/comanda_card_model.h"
#include "presentation/comandas/comanda_elapsed.h"
#include "presentation/forms/dirty_tracker.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/notifications/notification_notifier.h"
#include "repositories/comandas/comanda_service.h"
#include "repositories/comandas/comandas_providers.h"

namespace tarvex {
namespace {

// Builds the card for one order from a row taken at construction: a body box is filled from top to
// bottom with header, area line, dishes, notes on the status and buttons. After that only the
// elapsed time changes, redrawn on each tick of the board's ticker. The buttons start coroutines
// in the scope that actions() picks, the host's if there is one, so an action can go on after its
// card has been replaced. For that reason the coroutines work on copies and on a container
// pointer, never on the card itself.
const ComponentCss comandaCardCss("comanda_card", R"(
.comanda-card { background-color: @card_surface; border-radius: 12px; border: 1px solid @outline_variant;
  border-left-width: 4px; }
.comanda-card-bloqueado, .comanda-card-entregado { border-left-color: @on_surface_variant; }
.comanda-card-pendiente { border-left-color: @tertiary; }
.comanda-card-enPreparacion { border-left-color: @primary; }
.comanda-card-listo { border-left-color: @secondary; }
.comanda-card-cancelado { border-left-color: @error; }
.comanda-card-id { font-family: "Poppins"; font-size: 16px; font-weight: 700; color: @on_surface; }
.comanda-card-text { font-family: "Poppins"; font-size: 13px; color: @on_surface; }
.comanda-card-muted { font-family: "Poppins"; font-size: 12px; color: @on_surface_variant; }
.comanda-card-muted-icon { color: @on_surface_variant; }
.comanda-card-notes { font-family: "Poppins"; font-size: 12px; font-style: italic; color: @on_surface_variant; }
.comanda-card-reason { font-family: "Poppins"; font-size: 12px; font-style: italic; color: @error; }
.comanda-card-overdue, .comanda-card-overdue-icon { color: @error; }
label.comanda-card-overdue { font-weight: 600; }
box.comanda-card-count { min-height: 20px; padding: 0 6px; border-radius: 10px;
  background-color: @surface_container_high; }
button.comanda-card-cancel label, button.comanda-card-cancel .tarvex-icon { color: @error; }
)");

}  // namespace

ComandaCard::ComandaCard(ProviderContainer& container, ComandaBoardRow row, ComandaBoardRights rights, bool reorderable,
                         ComandaCardHost host)
    : container_(container), row_(std::move(row)), rights_(rights), reorderable_(reorderable), host_(std::move(host)) {
  // Refers to the member, not to the parameter, which has already been moved from.
  const std::string& id = row_.comanda.id;
  set_name("comanda-card-" + id);
  // A visible window gives a reorderable card a GdkWindow of its own, which on_realize needs for
  // the cursor. Other cards go without one and share their parent's window.
  set_visible_window(reorderable_);
  // Exactly as wide as the board makes it, whatever its rows would take.
  set_hexpand(false);
  auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  body->get_style_context()->add_class("comanda-card");
  // The class ends in the enum's own name, so enPreparacion gives "comanda-card-enPreparacion".
  // The style sheet above must spell it the same way, capitals included; a status with no rule
  // there keeps the plain outline colour on its left border.
  body->get_style_context()->add_class("comanda-card-" + std::string(enumName(row_.comanda.status)));
  body->set_border_width(12);
  addHeader(*body);
  addAreaLine(*body);
  body->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
  addItems(*body);
  const auto l10n = currentL10n();
  // The reason is optional, so a cancelled order without one gets no line; the check also guards
  // the dereference below.
  if (row_.comanda.status == ComandaStatus::cancelado && row_.comanda.cancellationReason) {
    auto* reason = cardListLabel(l10n->sMotivoDeCancelacionArg0(*row_.comanda.cancellationReason),
                                    "comanda-card-reason");
    reason->set_name("comanda-card-reason-" + id);
    reason->set_line_wrap(true);
    body->pack_start(*reason, Gtk::PACK_SHRINK);
  }
  if (row_.comanda.status == ComandaStatus::bloqueado) {
    auto* waiting = cardListLabel(std::string(l10n->sEsperandoAQueElProductoDelQueDepende()), "comanda-card-muted");
    waiting->set_name("comanda-card-waiting-" + id);
    waiting->set_line_wrap(true);
    body->pack_start(*waiting, Gtk::PACK_SHRINK);
  }
  addButtons(*body);
  add(*body);
  // Fills the elapsed label, which addAreaLine leaves empty, at once instead of at the first tick.
  // It has to come after addAreaLine, which creates the label and its icon.
  refreshElapsed();
  // The tick's value is ignored, since refreshElapsed reads the clock itself. The callback
  // captures this, so the subscription is kept in a member of the card and must not outlast it.
  ticks_ = container_.listen(comandasElapsedTickerProvider, [this](const AsyncValue<int>&) { refreshElapsed(); });
  show_all();
}

ComandaCard::~ComandaCard() = default;

// The base call comes first because it creates the window the cursor is set on. The cursor covers
// the whole card, although ComandasView starts a drag only from the grip that handle() returns.
void ComandaCard::on_realize() {
  Gtk::EventBox::on_realize();
  // The grab pointer shows that a reorderable card can be dragged.
  if (reorderable_ && get_window()) get_window()->set_cursor(Gdk::Cursor::create(get_display(), "grab"));
}

// Sets handle_ only for a reorderable card. It stays null otherwise, and the board checks for that
// before it attaches a drag.
void ComandaCard::addHeader(Gtk::Box& body) {
  const std::string& id = row_.comanda.id;
  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  if (reorderable_) {
    // An event box, so that the grip has a window to receive the button and motion events the
    // board connects to it.
    auto* grip = Gtk::make_managed<Gtk::EventBox>();
    grip->set_name("comanda-card-handle-" + id);
    grip->set_tooltip_text(std::string(currentL10n()->sArrastrarParaReordenar()));
    auto* glyph = Gtk::make_managed<IconGlyph>(IconCodes::dragIndicator, 20);
    glyph->get_style_context()->add_class("comanda-card-muted-icon");
    grip->add(*glyph);
    header->pack_start(*grip, Gtk::PACK_SHRINK);
    handle_ = grip;
  }
  auto* displayId = cardListLabel(formatComandaDisplayId(id, row_.comanda.turnNumber), "comanda-card-id");
  displayId->set_name("comanda-card-id-" + id);
  // The id takes the room left between the grip and the badge, and is shortened with dots before
  // it can push the card wider.
  displayId->set_ellipsize(Pango::ELLIPSIZE_END);
  header->pack_start(*displayId, Gtk::PACK_EXPAND_WIDGET);
  header->pack_end(*Gtk::make_managed<ComandaStatusBadge>(row_.comanda.status), Gtk::PACK_SHRINK);
  body.pack_start(*header, Gtk::PACK_SHRINK);
}

// Also creates elapsedText_ and elapsedIcon_, which refreshElapsed and setCssClassPair write to
// later.
void ComandaCard::addAreaLine(Gtk::Box& body) {
  const std::string& id = row_.comanda.id;
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  auto* pin = Gtk::make_managed<IconGlyph>(IconCodes::place, 16);
  pin->get_style_context()->add_class("comanda-card-muted-icon");
  line->pack_start(*pin, Gtk::PACK_SHRINK);
  auto* area = cardListLabel(row_.area.name, "comanda-card-muted");
  area->set_name("comanda-card-area-" + id);
  area->set_ellipsize(Pango::ELLIPSIZE_END);
  line->pack_start(*area, Gtk::PACK_SHRINK);
  if (!row_.items.empty()) {
    auto* count = Gtk::make_managed<Gtk::Box>();
    count->get_style_context()->add_class("comanda-card-count");
    // Counts order lines, not portions: one line of 3 and another of 1 give 2.
    auto* text = cardListLabel(currentL10n()->sArg0Items(static_cast<std::int64_t>(row_.items.size())),
                                  "comanda-card-muted");
    text->set_name("comanda-card-count-" + id);
    count->pack_start(*text, Gtk::PACK_SHRINK);
    count->set_valign(Gtk::ALIGN_CENTER);
    line->pack_start(*count, Gtk::PACK_SHRINK);
  }
  elapsedText_ = cardListLabel("", "comanda-card-muted");
  elapsedText_->set_name("comanda-card-elapsed-" + id);
  elapsedIcon_ = Gtk::make_managed<IconGlyph>(IconCodes::schedule, 14);
  // Widgets packed from the end run from right to left, so the text packed first stands at the
  // edge and the icon to its left.
  line->pack_end(*elapsedText_, Gtk::PACK_SHRINK);
  line->pack_end(*elapsedIcon_, Gtk::PACK_SHRINK);
  body.pack_start(*line, Gtk::PACK_SHRINK);
}

void ComandaCard::addItems(Gtk::Box& body) {
  const auto l10n = currentL10n();
  if (row_.items.empty()) {
    body.pack_start(*cardListLabel(std::string(l10n->sSinArticulos()), "comanda-card-muted"), Gtk::PACK_SHRINK);
    return;
  }
  for (const auto& [item, product] : row_.items) {
    // The whole row opens what goes into the dish, for the ordered quantity.
    auto* opener = Gtk::make_managed<Gtk::Button>();
    // Built from the product's id, so two lines with the same product carry the same widget name.
    opener->set_name("comanda-card-item-" + product.id);
    opener->set_relief(Gtk::RELIEF_NONE);
    opener->set_tooltip_text(std::string(l10n->sVerReceta()));
    setAccessibleName(*opener, l10n->sRecetaDeArg0(product.name));
    // The handler holds its own copies of product and quantity, as the loop's bindings are gone by
    // the time of a click. The dialog's task runs in actions(), like the other actions of the
    // card.
    opener->signal_clicked().connect([this, product = product, quantity = item.quantity] {
      actions().spawn(showProductRecipeDialog(*this, container_, product, quantity));
    });
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    opener->add(*row);
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* quantity = Gtk::make_managed<ComandaQuantityBadge>(item.quantity);
    quantity->set_valign(Gtk::ALIGN_CENTER);
    line->pack_start(*quantity, Gtk::PACK_SHRINK);
    auto* name = cardListLabel(product.name, "comanda-card-text");
    name->set_ellipsize(Pango::ELLIPSIZE_END);
    line->pack_start(*name, Gtk::PACK_EXPAND_WIDGET);
    // A missing note and an empty one are treated alike: neither the icon nor the line of text
    // appears.
    const bool hasNotes = item.notes && !item.notes->empty();
    if (hasNotes) {
      auto* note = Gtk::make_managed<IconGlyph>(IconCodes::stickyNote, 16);
      note->get_style_context()->add_class("comanda-card-muted-icon");
      line->pack_start(*note, Gtk::PACK_SHRINK);
    }
    auto* recipe = Gtk::make_managed<IconGlyph>(IconCodes::menuBook, 16);
    recipe->get_style_context()->add_class("comanda-card-muted-icon");
    line->pack_start(*recipe, Gtk::PACK_SHRINK);
    row->pack_start(*line, Gtk::PACK_SHRINK);
    if (hasNotes) {
      auto* notes = cardListLabel(*item.notes, "comanda-card-notes");
      notes->set_line_wrap(true);
      // Lines the note up under the product's name: 28 for the quantity badge's minimum width plus
      // the line's spacing of 8 make 36. Change those and this has to follow; a badge wider than
      // its minimum moves the name further right than the note.
      notes->set_margin_start(36);
      row->pack_start(*notes, Gtk::PACK_SHRINK);
    }
    body.pack_start(*opener, Gtk::PACK_SHRINK);
  }
}

// comandaCardButtons decides from the status and the two rights which buttons exist; this only
// builds them, in the order action, deliver, cancel.
void ComandaCard::addButtons(Gtk::Box& body) {
  const std::string& id = row_.comanda.id;
  const auto l10n = currentL10n();
  const ComandaCardButtons buttons =
      comandaCardButtons(row_.comanda.status, rights_.mayManageStatus, rights_.mayDeliver);
  // Each fills the card's width, named "comanda-card-<kind>-<id>".
  const auto add = [&](KitButtonVariant variant, std::string label, const std::string& kind,
                       std::function<void()> onPressed) {
    auto* button = Gtk::make_managed<KitButton>(
        KitButtonOptions{.variant = variant, .width = KitButtonWidth::expand, .label = std::move(label)},
        std::move(onPressed));
    button->set_name("comanda-card-" + kind + "-" + id);
    body.pack_start(*button, Gtk::PACK_SHRINK);
    return button;
  };
  if (buttons.action) {
    // The optional holds the status to move to, while the label is chosen from the present one. It
    // is copied out because the handler runs long after the local buttons is gone.
    const ComandaStatus next = *buttons.action;
    add(KitButtonVariant::primary, actionLabel(row_.comanda.status), "action",
        [this, next] { runGuarded(updateComandaStatus(container_, row_.comanda.id, next)); });
  }
  if (buttons.deliver)
    add(KitButtonVariant::primary, std::string(l10n->sMarcarComoEntregado()), "deliver",
        [this] { runGuarded(deliverComanda(container_, row_.comanda.id)); });
  // Unlike the other two, this button changes nothing itself: it opens the dialog that asks for a
  // reason. The extra class turns its label and icon to the error colour.
  if (buttons.cancel)
    add(KitButtonVariant::ghost, std::string(l10n->commonCancel()), "cancel", [this] { confirmCancel(); })
        ->get_style_context()
        ->add_class("comanda-card-cancel");
}

// Works the text and the overdue flag out anew from the creation time and the provider's clock, so
// a late or skipped tick adds no error.
void ComandaCard::refreshElapsed() {
  if (elapsedText_ == nullptr) return;
  const std::shared_ptr<Clock> clock = container_.read(comandasClockProvider);
  const ComandaElapsed elapsed =
      comandaElapsed(row_.comanda.createdAt, DateTime::fromMicroseconds(clock->nowMicroseconds()));
  elapsedText_->set_text(elapsed.text);
  setCssClassPair(elapsed.overdue);
}

// Runs on every tick, so each branch undoes what the other one did. On the first call the icon has
// neither class yet, and the branch for an order in time gives it the muted one.
void ComandaCard::setCssClassPair(bool overdue) {
  auto text = elapsedText_->get_style_context();
  auto icon = elapsedIcon_->get_style_context();
  if (overdue) {
    // The label keeps its muted class too. Both rules set a colour with equal weight, and the
    // overdue one wins because it stands later in the style sheet.
    text->add_class("comanda-card-overdue");
    icon->add_class("comanda-card-overdue-icon");
    icon->remove_class("comanda-card-muted-icon");
    elapsedIcon_->setCodePoint(IconCodes::warning);
  } else {
    text->remove_class("comanda-card-overdue");
    icon->remove_class("comanda-card-overdue-icon");
    icon->add_class("comanda-card-muted-icon");
    elapsedIcon_->setCodePoint(IconCodes::schedule);
  }
}

// Starts a status change without waiting for it and turns a failure into a notification.
void ComandaCard::runGuarded(Task<void> action) {
  // Taken out as a pointer so that the coroutine never touches this: the change it makes can lead
  // the board to replace the card while it still runs. The container has to outlive the scope.
  ProviderContainer* container = &container_;
  // The lambda captures nothing and gets its values as parameters. Parameters are moved into the
  // coroutine's frame, whereas captures would live in the temporary lambda, which is gone once
  // this statement ends.
  actions().spawn([](Task<void> run, ProviderContainer* owner) -> Task<void> {
    try {
      co_await std::move(run);
    } catch (const OperationCancelled&) {
      // Cancellation is passed on to the scope instead of being shown to the user as an error.
      throw;
    } catch (...) {
      owner->read(notificationProvider.notifier())->notifyCaught(std::current_exception(), captureStackTrace(1));
    }
  }(std::move(action), container));
}

namespace {

// The cancel dialog's field with its tracker; the answer is the trimmed reason.
class ComandaCancelBody : public Gtk::Box {
 public:
  // The confirmed slot is shared with cancelComandaAfterDialog, which reads it once the dialog has
  // closed.
  ComandaCancelBody(DialogHandle<std::string> dialog, std::shared_ptr<std::optional<std::string>> confirmed)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 6), dialog_(std::move(dialog)), confirmed_(std::move(confirmed)) {
    const auto l10n = currentL10n();
    auto* caption = Gtk::make_managed<Gtk::Label>(std::string(l10n->sMotivoDeCancelacion()));
    caption->set_xalign(0);
    caption->get_style_context()->add_class("comanda-card-muted");
    pack_start(*caption, Gtk::PACK_SHRINK);
    entry_ = Gtk::make_managed<Gtk::Entry>();
    entry_->set_name("comanda-cancel-reason");
    entry_->set_placeholder_text(std::string(l10n->sEjClienteCanceloFaltaIngrediente()));
    entry_->set_activates_default(false);
    // Enter takes the same path as the confirm button, including the check for an empty reason.
    entry_->signal_activate().connect([this] { confirm(); });
    pack_start(*entry_, Gtk::PACK_SHRINK);
    tracker_.watch({entryTextSource(*entry_)});
    // Focus is asked for only once the entry is realized, because in the constructor it is not yet
    // part of a window.
    entry_->signal_realize().connect([this] { entry_->grab_focus(); });
    show_all();
  }
  bool isDirty() const { return tracker_.isDirty(); }
  // Spaces around the reason are dropped, so "  sin stock " becomes "sin stock". If nothing is
  // left, the dialog stays open and no answer is stored.
  void confirm() {
    const std::string reason = trimWhiteSpace(entry_->get_text().raw());
    if (reason.empty()) return;
    // The guard closes a guarded dialog without its value: the answer is kept here.
    *confirmed_ = reason;
    // Has to come before close: the guard asks isDirty, and the typed reason should no longer
    // count as an unsaved change.
    tracker_.reset();
    dialog_.close(reason);
  }

 private:
  DialogHandle<std::string> dialog_;
  std::shared_ptr<std::optional<std::string>> confirmed_;
  Gtk::Entry* entry_ = nullptr;
  DirtyTracker tracker_;
};

}  // namespace

namespace {

// After the dialog: the cancellation, when confirmed and the order still shown.
Task<void> cancelComandaAfterDialog(Task<std::optional<std::string>> closed,
                                    std::shared_ptr<std::optional<std::string>> confirmed, ProviderContainer* container,
                                    Comanda comanda, std::function<bool()> stillShown) {
  // Awaited only to learn that the dialog has closed; its value is dropped, and the answer is read
  // from the shared slot.
  co_await std::move(closed);
  const std::optional<std::string> reason = *confirmed;
  // An empty slot means the dialog was left without confirming. Whether the order is still shown
  // is asked now and not when the dialog opened, since the rows may have changed while it was
  // open.
  if (!reason || !stillShown()) co_return;
  try {
    // Held in the coroutine's frame, so the service stays alive until the cancellation has
    // finished.
    std::shared_ptr<ComandaService> service = container->read(comandaServiceProvider);
    auto cancel = service->cancelComanda(std::move(comanda), *reason);
    co_await std::move(cancel);
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    container->read(notificationProvider.notifier())->notifyCaught(std::current_exception(), captureStackTrace(1));
  }
}

}  // namespace

void ComandaCard::confirmCancel() {
  const auto l10n = currentL10n();
  const std::string title(l10n->sCancelarComanda());
  // Shared, because the dialog's body writes it and the waiting task reads it, and neither is sure
  // to outlast the other.
  auto confirmed = std::make_shared<std::optional<std::string>>();
  // The builder captures by reference and so may run only while this method does. The handlers it
  // creates live longer and capture by value.
  auto answer = showTarvexDialog<std::string>(*this, [&](const DialogHandle<std::string>& handle) -> Gtk::Widget* {
    auto* body = Gtk::make_managed<ComandaCancelBody>(handle, confirmed);
    auto* guard = Gtk::make_managed<UnsavedChangesGuard>([body] { return body->isDirty(); }, *body);
    auto* footer = makeDialogFooter(
        {cancelDialogAction([handle] { handle.close(); }, "comanda-cancel-back"),
         TarvexDialogAction{.label = std::string(l10n->sCancelarComanda()),
                            .onPressed = [body] { body->confirm(); },
                            .kind = TarvexDialogActionKind::destructive,
                            .icon = IconCodes::cancel,
                            .name = "comanda-cancel-confirm"}},
        /*isDestructive=*/true);
    return makeResponsiveDialog(title, std::nullopt, *guard, footer, DialogSize::small, true);
  });
  // With a host the question goes by the order's id, so a rebuilt board whose new card shows the
  // same order still counts. Without one only this very card can answer, by still being mounted.
  std::function<bool()> stillShown;
  if (host_.stillShows) {
    // Copies the host's function and the id instead of capturing this, as the card may be gone
    // when the question is asked.
    stillShown = [shows = host_.stillShows, id = row_.comanda.id] { return shows(id); };
  } else {
    auto liveness = std::make_shared<WidgetLiveness>(*this);
    stillShown = [liveness] { return liveness->mounted() != nullptr; };
  }
  actions().spawn(
      cancelComandaAfterDialog(std::move(answer), confirmed, &container_, row_.comanda, std::move(stillShown)));
}

}  // namespace tarvex
