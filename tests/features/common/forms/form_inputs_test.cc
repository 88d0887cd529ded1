// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/textview.h>

#include "core/l10n/app_localizations.h"
#include "features/common/forms/tarvex_number_input.h"
#include "features/common/forms/tarvex_text_input.h"
#include "features/support/widget_harness.h"
#include "presentation/forms/form_validators.h"
#include "presentation/forms/number_input_rules.h"

namespace tarvex {
namespace {

using widgettest::clickCentre;
using widgettest::findAs;
using widgettest::findByName;
using widgettest::pump;
using widgettest::TestWindow;
using widgettest::typeText;

// The locale is a global default. Spanish is set because the tests compare literal texts, and it
// is cleared afterwards so that other tests do not inherit it.
class FormInputsTest : public ::testing::Test {
 protected:
  void SetUp() override { setDefaultLocaleName("es"); }
  void TearDown() override { clearDefaultLocaleName(); }
};

// Types `typed` into a fresh amount field and gives its text and cursor.
struct TypedAmount {
  std::string text;
  int cursor;
  std::optional<double> value;
};

// A paste is a single insertion of the whole text, while typing sends the keys one by one through
// the window and therefore needs the focus. The filter sees different edits in the two cases, so
// the same text can end differently.
TypedAmount enterIntoAmount(const std::string& entered, bool pasted) {
  TestWindow window(400, 200);
  auto amount = std::make_shared<FormControl<double>>();
  TarvexNumberInput input(amount, {.name = "amount", .label = "Importe"});
  window.show(input);
  input.entry().grab_focus();
  if (pasted) {
    // insert_text takes the position by reference and moves it past what was inserted; the cursor
    // is then put there, as after a real paste.
    int at = input.entry().get_position();
    input.entry().insert_text(entered, -1, at);
    input.entry().set_position(at);
  } else {
    typeText(window.window(), entered);
  }
  // The result is read before the field and its window are destroyed on return.
  return {input.entry().get_text(), input.entry().get_position(), amount->value()};
}

TEST_F(FormInputsTest, NumberInputFiltersEveryEdit) {
  struct Case {
    const char* entered;
    bool pasted;
    const char* text;
    int cursor;
  };
  // The cursor is expected at the end of the kept text in every row. In the first one the field
  // allows two decimals, so the 5 of 12.345 is refused. A pasted 1,5 stops at the comma and keeps
  // 1.
  const Case cases[] = {
      {"12.345", false, "12.34", 5},
      {".", false, "0.", 2},
      {"1.2.3", true, "1.2", 3},    // one edit stops at the second point
      {"1.2.3", false, "1.23", 4},  // key by key only the second point is refused
      {"a12", true, "", 0},         // a paste that starts with a letter empties the field
      {"a12", false, "12", 2},
      {"1,5", true, "1", 1},
      {"-3", false, "3", 1},
  };
  for (const Case& c : cases) {
    const TypedAmount typed = enterIntoAmount(c.entered, c.pasted);
    EXPECT_EQ(typed.text, c.text) << c.entered << (c.pasted ? " pasted" : " typed");
    EXPECT_EQ(typed.cursor, c.cursor) << c.entered;
    // The control must hold the number that the kept text reads as, not the one that was entered.
    EXPECT_EQ(typed.value, parseNumberInput(c.text)) << c.entered;
  }
}

TEST_F(FormInputsTest, NumberInputStepsWriteTheControlAndTheText) {
  TestWindow window(400, 200);
  auto amount = std::make_shared<FormControl<double>>(2.5);
  TarvexNumberInput input(amount, {.name = "amount"});
  window.show(input);
  auto* increment = findByName(input, "amount-increment");
  auto* decrement = findByName(input, "amount-decrement");
  EXPECT_EQ(increment->get_tooltip_text(), "Incrementar");
  EXPECT_EQ(decrement->get_tooltip_text(), "Decrementar");
  clickCentre(*increment);
  // A step adds 1 and keeps the decimals: 2.5 becomes 3.5.
  EXPECT_EQ(amount->value(), 3.5);
  EXPECT_EQ(input.entry().get_text(), "3.5");
  amount->setValue(std::nullopt);
  EXPECT_EQ(input.entry().get_text(), "");
  clickCentre(*decrement);
  // From an empty field a step down gives 1, not a number below zero.
  EXPECT_EQ(amount->value(), 1.0);
  EXPECT_EQ(input.entry().get_text(), "1");
  clickCentre(*decrement);
  clickCentre(*decrement);
  // The second of these two steps starts from 0 and stays there: 1, 0, 0.
  EXPECT_EQ(amount->value(), 0.0);
  EXPECT_EQ(input.entry().get_text(), "0");
}

TEST_F(FormInputsTest, WholeNumberInputTakesNoPoint) {
  TestWindow window(400, 200);
  auto quantity = std::make_shared<FormControl<long long>>(4);
  TarvexNumberInput input(quantity, {.name = "quantity"});
  window.show(input);
  clickCentre(*findByName(input, "quantity-increment"));
  EXPECT_EQ(quantity->value(), 5);
  input.entry().grab_focus();
  // Taking the focus selects an entry's text by default. Moving the cursor to the end drops the
  // selection, so the keys are added after the 5 and do not replace it.
  input.entry().set_position(-1);
  typeText(window.window(), ".7");
  // Only the point is refused; the 7 after it is kept, and 5 becomes 57.
  EXPECT_EQ(input.entry().get_text(), "57");
  EXPECT_EQ(quantity->value(), 57);
}

TEST_F(FormInputsTest, NumberInputButtonsOffStillTypesAndShowsTheDefaultMessages) {
  TestWindow window(400, 200);
  auto amount = std::make_shared<FormControl<double>>(
      std::nullopt, std::vector{Validators::required<double>(), Validators::min(1.0)});
  TarvexNumberInput input(amount, {.name = "amount", .prefix = "$", .buttonsEnabled = false});
  window.show(input);
  // Switched-off buttons stay visible and are only insensitive.
  EXPECT_TRUE(widgettest::isShown(*findByName(input, "amount-increment")));
  EXPECT_FALSE(findByName(input, "amount-increment")->get_sensitive());
  EXPECT_FALSE(findByName(input, "amount-decrement")->get_sensitive());
  EXPECT_EQ(findAs<Gtk::Label>(input, "amount-prefix")->get_text(), "$");
  auto* error = findAs<Gtk::Label>(input, "amount-error");
  EXPECT_FALSE(widgettest::isShown(*error));  // not touched yet
  amount->markAsTouched();
  // Both validators are set, and an empty field reports the required one.
  EXPECT_EQ(error->get_text(), "Este campo es obligatorio");
  input.entry().grab_focus();
  typeText(window.window(), "0.5");
  // A value that fails validation still reaches the control: 0.5 is below the minimum of 1 and is
  // stored all the same.
  EXPECT_EQ(amount->value(), 0.5);
  EXPECT_EQ(error->get_text(), "Debe ser mayor o igual a 0");
}

TEST_F(FormInputsTest, PasswordStartsHiddenAndItsButtonFlipsItWithoutTakingTheFocus) {
  TestWindow window(400, 200);
  auto password = std::make_shared<FormControl<std::string>>("");
  TarvexTextInput input(password, {.name = "password", .label = "Contraseña", .isPassword = true});
  window.show(input);
  auto* toggle = findByName(input, "password-visibility");
  ASSERT_NE(toggle, nullptr);
  // A button that cannot take the focus leaves the cursor in the field when it is clicked.
  EXPECT_FALSE(toggle->get_can_focus());
  EXPECT_FALSE(input.entry()->get_visibility());
  // The tooltip names what a click will do, not the present state: a hidden password offers to
  // show it.
  EXPECT_EQ(toggle->get_tooltip_text(), "Mostrar");
  clickCentre(*toggle);
  EXPECT_TRUE(input.entry()->get_visibility());
  EXPECT_EQ(toggle->get_tooltip_text(), "Ocultar");
  clickCentre(*toggle);
  EXPECT_FALSE(input.entry()->get_visibility());
  EXPECT_EQ(toggle->get_tooltip_text(), "Mostrar");

  setDefaultLocaleName("en");  // the two texts are the same in every language
  TarvexTextInput english(std::make_shared<FormControl<std::string>>(""), {.name = "other", .isPassword = true});
  EXPECT_EQ(findByName(english, "other-visibility")->get_tooltip_text(), "Mostrar");
}

TEST_F(FormInputsTest, TextInputShowsTheFirstErrorOfATouchedControl) {
  TestWindow window(400, 300);
  auto password = std::make_shared<FormControl<std::string>>("secreto");
  auto name = std::make_shared<FormControl<std::string>>("", std::vector{Validators::required<std::string>()});
  // The validator holds the password control itself, so it compares with that control's current
  // value each time it runs.
  auto confirmation = std::make_shared<FormControl<std::string>>(
      "", std::vector{Validators::mustMatch<std::string>(password)});
  // Without this link a later change of the password would leave the confirmation's earlier
  // verdict standing, and the check after the new password would fail.
  confirmation->revalidateOnChangesOf(*password);
  Gtk::Box column(Gtk::ORIENTATION_VERTICAL);
  TarvexTextInput nameInput(name, {.name = "name", .label = "Nombre"});
  TarvexTextInput confirmInput(confirmation, {.name = "confirm", .isPassword = true});
  column.pack_start(nameInput);
  column.pack_start(confirmInput);
  window.show(column);

  auto* nameError = findAs<Gtk::Label>(column, "name-error");
  auto* confirmError = findAs<Gtk::Label>(column, "confirm-error");
  // The empty name is invalid from the start, but its error stays hidden until the control is
  // touched.
  EXPECT_FALSE(widgettest::isShown(*nameError));
  name->markAsTouched();
  confirmation->markAsTouched();
  pump();
  EXPECT_TRUE(widgettest::isShown(*nameError));
  EXPECT_EQ(nameError->get_text(), "Este campo es obligatorio");
  EXPECT_EQ(confirmError->get_text(), "Las contraseñas no coinciden");

  nameInput.entry()->grab_focus();
  typeText(window.window(), "Ana");
  EXPECT_EQ(name->value(), "Ana");
  pump();
  EXPECT_FALSE(widgettest::isShown(*nameError));
  // Matches the password now, so the error goes. Setting the text directly reaches the control
  // just as typing does.
  confirmInput.entry()->set_text("secreto");
  EXPECT_FALSE(widgettest::isShown(*confirmError));
  password->setValue("otro");  // the original changes: the confirmation fails again
  EXPECT_EQ(confirmError->get_text(), "Las contraseñas no coinciden");
  EXPECT_TRUE(widgettest::isShown(*confirmError));

  name->setValue("Beatriz");  // the control's value reaches the field
  EXPECT_EQ(nameInput.entry()->get_text(), "Beatriz");
}

TEST_F(FormInputsTest, ANotesFieldOfSeveralLinesIsBoundLikeALine) {
  TestWindow window(400, 300);
  auto notes = std::make_shared<FormControl<std::string>>("primera");
  TarvexTextInput input(notes, {.name = "notes", .label = "Notas", .lines = 3});
  window.show(input);
  // With several lines the field is a text view under the same name, so it is looked up as one and
  // not through entry().
  auto* view = findAs<Gtk::TextView>(input, "notes");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->get_buffer()->get_text(), "primera");
  // Checks the binding both ways: the buffer's text, line break included, reaches the control, and
  // then a value set on the control replaces the buffer's text.
  view->get_buffer()->set_text("primera\nsegunda");
  EXPECT_EQ(notes->value(), "primera\nsegunda");
  notes->setValue("otra");
  EXPECT_EQ(view->get_buffer()->get_text(), "otra");
}

}  // namespace
}  // namespace tarvex
