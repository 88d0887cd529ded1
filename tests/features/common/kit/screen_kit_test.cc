// SPDX-License-Identifier: MIT
// The pieces every screen is made with: emptying a container before a
// re-render, the guard of deferred work, the four faces of a screen that
// waits for data, the catch-all of a screen's step and the spoken names;
// and the users page re-rendered with them, over a real database file.
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include <stdexcept>

#include "core/async/cancellation.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "data/daos/users_dao.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/forms/tarvex_text_input.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/kit/async_content.h"
#include "features/common/kit/clear_children.h"
#include "features/common/kit/step_failure.h"
#include "features/common/theme/component_css.h"
#include "features/support/widget_harness.h"
#include "features/users/users_page.h"
#include "presentation/snackbar/snackbar_stack.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"
#include "support/steady_database.h"

namespace tarvex {
namespace {

using widgettest::findByName;
using widgettest::isShown;
using widgettest::runUntil;
using widgettest::TestWindow;

// A label that counts the live instances of its kind.
class CountedLabel : public Gtk::Label {
 public:
  // The count is held by reference, so the counter has to be declared before the labels and their
  // box. In the tests below `alive` is the first local, and so the last to go.
  explicit CountedLabel(int& alive) : alive_(alive) { ++alive_; }
  ~CountedLabel() override { --alive_; }

 private:
  int& alive_;
};

// Managed children belong to the container, while `member` is a local that its own scope destroys.
// Emptying the box must delete the first kind and only unparent the second, or the local would be
// destroyed twice.
TEST(ClearChildrenTest, FreesTheManagedChildrenAndLeavesTheOwnedOnesToTheirOwner) {
  int alive = 0;
  Gtk::Label member("kept");
  Gtk::Box box;
  for (int i = 0; i < 3; ++i) box.add(*Gtk::make_managed<CountedLabel>(alive));
  box.add(member);
  ASSERT_EQ(alive, 3);

  // Three managed labels bring the count from 3 to 0. `member` only loses its parent, which is why
  // it can be added again below.
  clearChildren(box);
  EXPECT_EQ(alive, 0) << "removing alone would leave them alive";
  EXPECT_TRUE(box.get_children().empty());
  EXPECT_EQ(member.get_parent(), nullptr);

  box.add(member);  // its owner can put it back
  auto* one = Gtk::make_managed<CountedLabel>(alive);
  box.add(*one);
  // The single-child form keeps the same rule: the managed label is deleted, so the count goes
  // from 1 back to 0. `one` must not be used after this.
  discardChild(box, *one);
  EXPECT_EQ(alive, 0);
  // An owned child is only taken out of the box. Its text can still be read because the object
  // itself was not touched.
  discardChild(box, member);
  EXPECT_TRUE(box.get_children().empty());
  EXPECT_EQ(member.get_text(), "kept");
}

TEST(WidgetLivenessTest, EveryTokenOfAWidgetSeesItEndedOrDestroyed) {
  Gtk::Box box;
  auto* ended = Gtk::make_managed<Gtk::Label>("a");
  auto* destroyed = Gtk::make_managed<Gtk::Label>("b");
  box.add(*ended);
  box.add(*destroyed);

  // Two separate tokens of one widget: the end is recorded for the widget, not for the token, so
  // ending through `second` must show through `first`.
  const WidgetLiveness first(*ended);
  const WidgetLiveness second(*ended);
  EXPECT_TRUE(first.alive());
  // Alive and mounted are different questions. This label lives and has a parent, but its box was
  // never shown in a window, so mounted() gives null.
  EXPECT_EQ(first.mounted(), nullptr) << "not on a RootOverlay";
  second.end();  // what a destructor's first line does
  EXPECT_FALSE(first.alive());
  EXPECT_FALSE(WidgetLiveness(*ended).alive()) << "a token made afterwards sees it ended too";

  // The token and the guarded call are made while the label still exists, because afterwards the
  // pointer dangles and nothing can be asked of it.
  const WidgetLiveness token(*destroyed);
  int runs = 0;
  auto guarded = whileAlive(*destroyed, [&runs] { ++runs; });
  guarded();
  // This deletes both managed labels. From here on only `token` and `guarded` may be used, and the
  // second guarded call must do nothing: runs goes 0, 1, and stays 1.
  clearChildren(box);
  guarded();
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(token.alive());
  EXPECT_EQ(token.mounted(), nullptr);
}

TEST(WidgetLivenessTest, AWidgetIsMountedOnlyWhileItLiesOnTheRootOverlay) {
  TestWindow window(300, 200);
  Gtk::Box holder;
  Gtk::Box page;
  holder.add(page);
  window.show(holder);
  const WidgetLiveness liveness(page);
  EXPECT_EQ(liveness.mounted(), &page);
  // `page` is a local and survives its removal, so this separates the two answers: still alive,
  // yet no longer mounted. Work that would show something needs the second answer.
  holder.remove(page);
  EXPECT_TRUE(liveness.alive());
  EXPECT_EQ(liveness.mounted(), nullptr);
}

TEST(AsyncContentTest, ShowsOneFaceAtATimeAndFreesTheFaceItReplaces) {
  setDefaultLocaleName("es");
  TestWindow window(500, 400);
  auto* rows = Gtk::make_managed<Gtk::Label>("rows");
  rows->set_name("things-rows");
  AsyncContent content(*rows, {.name = "things", .errorTitle = "No se pudieron cargar"});
  window.show(content);
  // No call has been made yet, so loading is the face a new AsyncContent starts with.
  EXPECT_EQ(content.face(), "loading");
  EXPECT_TRUE(isShown(*findByName(content, "things-loading")));
  // A turning spinner restyles the window every frame even behind another
  // face: it turns only while it is the face shown.
  auto* spinner = dynamic_cast<Gtk::Spinner*>(findByName(content, "things-loading"));
  ASSERT_NE(spinner, nullptr);
  EXPECT_TRUE(spinner->property_active().get_value());

  // The exception is handed over as a pointer, without being thrown, the way a failed load would
  // deliver it.
  content.showError(std::make_exception_ptr(std::runtime_error("disk")));
  Gtk::Widget* error = findByName(content, "things-error");
  ASSERT_NE(error, nullptr);
  EXPECT_TRUE(isShown(*error));
  EXPECT_EQ(widgettest::countVisibleLabels(content, "No se pudieron cargar"), 1);
  // The size check keeps front() valid. The token watches the child inside the error face, since
  // that is the part replaced by the next error.
  ASSERT_EQ(widgettest::childrenOf(*error).size(), 1u);
  const WidgetLiveness firstError(*widgettest::childrenOf(*error).front());
  // A second error while the first is shown must free the old child. The title is counted again
  // because two stacked errors would give 2.
  content.showError(std::make_exception_ptr(std::runtime_error("again")));
  EXPECT_FALSE(firstError.alive());
  EXPECT_EQ(widgettest::countVisibleLabels(content, "No se pudieron cargar"), 1);

  auto* none = Gtk::make_managed<Gtk::Label>("Nada todavía");
  none->set_name("things-none");
  content.showEmpty(*none);
  EXPECT_EQ(content.face(), "empty");
  EXPECT_TRUE(isShown(*none));
  // The error face is still found in the tree after the switch, only not shown, so findByName
  // alone would not tell which face is visible.
  EXPECT_FALSE(isShown(*findByName(content, "things-error")));

  content.showContent();
  EXPECT_EQ(content.face(), "content");
  EXPECT_TRUE(isShown(*rows));
  EXPECT_FALSE(isShown(*none));
  EXPECT_FALSE(spinner->property_active().get_value());
  // Going back to loading has to start the spinner again, and leaving by the empty face, here
  // without a widget of its own, has to stop it just as the content face did.
  content.showLoading();
  EXPECT_TRUE(spinner->property_active().get_value());
  content.showEmpty();
  EXPECT_FALSE(spinner->property_active().get_value());
  clearDefaultLocaleName();
}

TEST(StepFailureTest, ACancellationGoesOnAndAFailureIsShownOnlyWhileTheScreenIsMounted) {
  TestWindow window(500, 400);
  Gtk::Box page;
  window.show(page);
  const WidgetLiveness liveness(page);
  SnackbarStack& snackbars = SnackbarStack::shared();
  // The stack is shared, so it may already hold items. The expectations compare with this count
  // and not with zero.
  const std::size_t before = snackbars.items().size();

  EXPECT_THROW(
      {
        try {
          throw OperationCancelled();
        } catch (...) {
          // Called from inside the catch block because it is given no exception: it works on the
          // one being handled. A cancellation leaves it again, so the caller stops too, and
          // nothing is shown even though the page is mounted.
          showStepFailure(liveness);
        }
      },
      OperationCancelled);
  EXPECT_EQ(snackbars.items().size(), before);

  // Never put in a window, so it is alive but not mounted, and that is enough for the failure to
  // be dropped.
  Gtk::Box loose;
  try {
    throw std::runtime_error("disk full");
  } catch (...) {
    showStepFailure(WidgetLiveness(loose), std::string("No se pudo guardar"));
  }
  EXPECT_EQ(snackbars.items().size(), before) << "a screen that left shows nothing";

  try {
    throw std::runtime_error("disk full");
  } catch (...) {
    showStepFailure(liveness, std::string("No se pudo guardar"));
  }
  // Asserted, since back() on an empty stack would be undefined. The message is the caller's own
  // text and not "disk full".
  ASSERT_EQ(snackbars.items().size(), before + 1);
  EXPECT_EQ(snackbars.items().back()->snackbar.message, "No se pudo guardar");
  EXPECT_EQ(snackbars.items().back()->snackbar.variant, SnackbarVariant::error);
}

// The pages of these tests are locals of the test body, so they are gone before TearDown drops the
// container they were built from.
class UsersPageKitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setDefaultLocaleName("es");
    installAppTheme(ThemeBrightness::light);
    // Whatever asks the container for databaseProvider gets the test's database file.
    container = std::make_unique<ProviderContainer>(std::vector<Override>{databaseProvider.overrideWithValue(database)});
  }
  void TearDown() override {
    // The container goes first, so that nothing it holds still works on the database while that is
    // closed.
    container.reset();
    testing::runUntilComplete(database->close());
    clearDefaultLocaleName();
  }
  // The id comes from the name, so "Ana" is stored as "Ana-id" and her row can be found as
  // "user-item-Ana-id".
  void addUser(const std::string& name, UserRole role) {
    testing::runUntilComplete(database->usersDao().createUser(
        UsersCompanion{.id = name + "-id", .name = name, .password = std::string("secret"), .role = role}, {}));
  }

  // Declared before the database, which takes its path from it. Members are destroyed in reverse
  // order, so the folder also outlasts the database.
  testing::TemporaryFolder folder;
  std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(
      testing::steadyDatabaseOptions((folder.path() / "my_database.sqlite").string()));
  std::unique_ptr<ProviderContainer> container;
};

TEST_F(UsersPageKitTest, ARerenderFreesTheRowsItReplaces) {
  addUser("Ana", UserRole::admin);
  addUser("Luis", UserRole::cashier);
  TestWindow window(1100, 700);
  UsersPage page(*container);
  window.show(page);
  ASSERT_TRUE(runUntil([&] { return findByName(page, "user-item-Luis-id") != nullptr; }));
  // Tokens and not pointers, because both widgets are expected to be deleted by the re-render.
  const WidgetLiveness luis(*findByName(page, "user-item-Luis-id"));
  const WidgetLiveness editAna(*findByName(page, "user-edit-Ana-id"));

  // The typed keys go to the window, so the search field must have the focus first. "ana" in small
  // letters still finds "Ana" and leaves "Luis" out.
  findByName(page, "users-search")->grab_focus();
  widgettest::typeText(window.window(), "ana");
  ASSERT_TRUE(runUntil([&] { return !luis.alive(); })) << "the row that left the list is freed";
  // Ana stays in the list, but her old edit button is gone as well. A pointer to a row's widget
  // must therefore not be kept across a re-render.
  EXPECT_FALSE(editAna.alive()) << "every row is built anew";
  EXPECT_TRUE(runUntil([&] { return findByName(page, "user-item-Ana-id") != nullptr; }));
}

TEST_F(UsersPageKitTest, IconButtonsAndFieldsHaveSpokenNames) {
  addUser("Ana", UserRole::admin);
  TestWindow window(1100, 700);
  UsersPage page(*container);
  window.show(page);
  ASSERT_TRUE(runUntil([&] { return findByName(page, "user-edit-Ana-id") != nullptr; }));
  EXPECT_EQ(accessibleNameOf(*findByName(page, "user-edit-Ana-id")), "Editar usuario");
  EXPECT_EQ(accessibleNameOf(*findByName(page, "user-delete-Ana-id")), "Eliminar Usuario");
  EXPECT_EQ(accessibleNameOf(*findByName(page, "users_create")), "Nuevo Usuario");

  TarvexTextInput password(std::make_shared<FormControl<std::string>>(""),
                           {.name = "password", .label = "Contraseña", .isPassword = true});
  // The spoken name is the label and not the widget name "password". The button's name is the
  // action it offers while the text is hidden.
  EXPECT_EQ(accessibleNameOf(*password.entry()), "Contraseña");
  EXPECT_EQ(accessibleNameOf(*findByName(password, "password-visibility")), "Mostrar");
}

}  // namespace
}  // namespace tarvex
