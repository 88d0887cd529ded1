// SPDX-License-Identifier: MIT
#include "features/common/forms/unsaved_changes_guard.h"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>

#include "core/l10n/app_localizations.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/forms/entry_text_source.h"
#include "features/common/theme/component_css.h"
#include "features/support/display_pointer.h"
#include "features/support/dialog_outcome.h"
#include "features/support/frame_wait.h"
#include "features/support/widget_harness.h"
#include "presentation/forms/dirty_tracker.h"

namespace tarvex {
namespace {

using widgettest::clickCentre;
using widgettest::findAs;
using widgettest::findByName;
using widgettest::followDialog;
using widgettest::pump;
using widgettest::runUntil;
using widgettest::TestWindow;

// A dialog holding one guarded entry whose text a tracker watches.
struct GuardedForm {
  // The guard's predicate captures a copy of this pointer, so the tracker lives for at least as
  // long as the guard can ask it. The builder and the save handler capture this, so a form must
  // stay where it was made while its dialog is open.
  std::shared_ptr<DirtyTracker> tracker = std::make_shared<DirtyTracker>();
  DialogHandle<int> handle;
  // Null until the dialog's builder has run; the entry is managed, so GTK frees it with its
  // container and this pointer must not be used after the dialog is gone.
  Gtk::Entry* entry = nullptr;
  // A value of nullopt means a close without a result, but it says so only once done is true, so
  // the tests wait for done first.
  std::shared_ptr<widgettest::DialogOutcome<std::optional<int>>> outcome;

  // The context must already sit inside a Gtk::Window, because its toplevel is cast and
  // dereferenced here. That is why the tests show the page before they make the form.
  explicit GuardedForm(Gtk::Widget& context) {
    auto& window = *dynamic_cast<Gtk::Window*>(context.get_toplevel());
    outcome = followDialog(showResponsiveDialog<int>(
        context, "Editar producto",
        [this](const DialogHandle<int>& dialog) {
          handle = dialog;
          entry = Gtk::make_managed<Gtk::Entry>();
          entry->set_name("product-name");
          entry->set_text("Café");
          // Watching starts after the first text is set, so "Café" is the clean state that later
          // edits are measured against.
          tracker->watch({entryTextSource(*entry)});
          return Gtk::make_managed<UnsavedChangesGuard>([tracker = tracker] { return tracker->isDirty(); }, *entry);
        },
        std::nullopt,
        [this](const DialogHandle<int>& dialog) {
          return makeDialogFooter({{.label = "Guardar", .onPressed = [this, dialog] {
                                      // The reset has to come before the close: a close is a
                                      // request that the guard judges by isDirty(), so the other
                                      // way round it would meet the edited text and ask.
                                      tracker->reset();
                                      dialog.close(5);
                                    },
                                    .name = "save"}});
        }));
    widgettest::waitForLayout(window);
  }
};

// Counts over the whole window, so a second question stacked on the first would give 2 instead of
// hiding behind it.
int discardQuestions(TestWindow& window) { return widgettest::countVisibleByName(window.window(), "discard-confirm"); }

// The question opens after the request's event; then it is laid out.
bool waitForQuestion(TestWindow& window) {
  // Waits for exactly one question; with two of them the wait runs out and the caller's ASSERT
  // fails.
  if (!runUntil([&] { return discardQuestions(window) == 1; }))
    return false;
  widgettest::waitForLayout(window.window());
  return true;
}

// The tests compare Spanish texts, so the locale is fixed before each one and cleared afterwards
// to keep it from reaching other fixtures.
class UnsavedChangesGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setDefaultLocaleName("es");
    installAppTheme(ThemeBrightness::light);
  }
  void TearDown() override { clearDefaultLocaleName(); }
};

TEST_F(UnsavedChangesGuardTest, AFormWithoutChangesClosesOnTheFirstRequest) {
  TestWindow window(800, 600);
  Gtk::Button page("page");
  window.show(page);
  GuardedForm form(page);
  form.entry->set_text("Cafés");
  // Back at the starting text the form has to count as clean, so the tracker must compare values
  // and not just remember that something was typed.
  form.entry->set_text("Café");  // typed and deleted back
  clickCentre(*findByName(window.window(), "dialog-close"));
  ASSERT_TRUE(runUntil([&] { return form.outcome->done; }));
  EXPECT_EQ(discardQuestions(window), 0);
  EXPECT_EQ(form.outcome->value, std::nullopt);
}

TEST_F(UnsavedChangesGuardTest, ChangesAskAndKeepEditingStaysGuardedWhileDiscardCloses) {
  TestWindow window(800, 600);
  Gtk::Button page("page");
  window.show(page);
  GuardedForm form(page);
  form.entry->set_text("Té");

  // The form lies over the barrier's middle: a tap on the dimmed corner.
  widgettest::clickAt(*findByName(window.window(), "dialog-barrier"), 8, 8);
  ASSERT_TRUE(waitForQuestion(window));
  // The last layer is the topmost one, here the question over the form. Both are dialogs with the
  // same inner names, so the lookups start from this layer and not from the window.
  Gtk::Widget* question = window.overlay().layers().back();
  EXPECT_EQ(findAs<Gtk::Label>(*question, "dialog-title")->get_text(), "¿Descartar cambios?");
  EXPECT_EQ(findAs<Gtk::Label>(*findByName(*question, "discard-keep-editing"), "kit-button-label")->get_text(),
            "Seguir editando");
  clickCentre(*findByName(*question, "discard-keep-editing"));
  widgettest::waitForLayout(window.window());
  EXPECT_FALSE(form.outcome->done);
  // One layer is left, the form; the question has been taken down.
  EXPECT_EQ(window.overlay().layers().size(), 1u);

  // Still guarded: the barrier of the question dismisses it, which keeps the form.
  widgettest::pressKey(window.window(), GDK_KEY_Escape);
  ASSERT_TRUE(waitForQuestion(window));
  // The form has a "dialog-barrier" too, so the search is limited to the question's layer to hit
  // the upper one.
  widgettest::clickAt(*findByName(*window.overlay().layers().back(), "dialog-barrier"), 8, 8);
  widgettest::waitForLayout(window.window());
  EXPECT_FALSE(form.outcome->done);
  EXPECT_EQ(window.overlay().layers().size(), 1u);

  // A caller's close with a value is a close request too; discarding gives no value.
  form.handle.close(9);
  // The 9 is held back while the question is open, and the answer below decides what the caller
  // gets.
  ASSERT_TRUE(waitForQuestion(window));
  clickCentre(*findByName(*window.overlay().layers().back(), "discard-confirm"));
  ASSERT_TRUE(runUntil([&] { return form.outcome->done; }));
  EXPECT_EQ(form.outcome->value, std::nullopt);
  widgettest::waitForLayout(window.window());
  // Discarding must take down both layers, the question and the form under it.
  EXPECT_TRUE(window.overlay().layers().empty());
}

TEST_F(UnsavedChangesGuardTest, TwoQuickRequestsAskOnce) {
  TestWindow window(800, 600);
  Gtk::Button page("page");
  window.show(page);
  GuardedForm form(page);
  form.entry->set_text("Té");
  auto route = form.handle.route();
  // Both requests are made without running the main loop in between, so the second comes before a
  // question can be on screen. The guard has to remember that it is already asking; looking for a
  // visible question would not be enough.
  route->requestClose();
  route->requestClose();
  widgettest::waitForLayout(window.window());
  EXPECT_EQ(discardQuestions(window), 1);
  // Two layers are the form and one question; a second question would make three.
  EXPECT_EQ(window.overlay().layers().size(), 2u);
}

TEST_F(UnsavedChangesGuardTest, ASaveThatResetsClosesWithoutTheQuestion) {
  TestWindow window(800, 600);
  Gtk::Button page("page");
  window.show(page);
  GuardedForm form(page);
  form.entry->set_text("Té");
  clickCentre(*findByName(window.window(), "save"));
  ASSERT_TRUE(runUntil([&] { return form.outcome->done; }));
  EXPECT_EQ(discardQuestions(window), 0);
  // The guard closes the route itself, with no result.
  EXPECT_EQ(form.outcome->value, std::nullopt);
}

TEST_F(UnsavedChangesGuardTest, OutsideARouteNothingIsIntercepted) {
  TestWindow window(800, 600);
  Gtk::Entry entry;
  // The predicate reports changes at all times, so the guard can only be unarmed because there is
  // no route around it.
  UnsavedChangesGuard guard([] { return true; }, entry);
  window.show(guard);
  EXPECT_FALSE(guard.armed());
}

TEST_F(UnsavedChangesGuardTest, DiscardQuestionScreenshot) {
  TestWindow window(800, 600);
  Gtk::Button page("page");
  window.show(page);
  auto answer = followDialog(showDiscardChangesDialog(page));
  widgettest::waitForLayout(window.window());
  widgettest::saveScreenshot(window.window(), "discard_question.png");
  // There is no form in this window, so the name can be looked up from the top without meeting
  // another dialog. The click comes after the screenshot because it closes the question.
  clickCentre(*findByName(window.window(), "discard-confirm"));
  ASSERT_TRUE(runUntil([&] { return answer->done; }));
  EXPECT_TRUE(answer->value);
}

}  // namespace
}  // namespace tarvex
