// SPDX-License-Identifier: MIT
#include "presentation/forms/dirty_tracker.h"

#include <gtest/gtest.h>

#include "presentation/forms/form_validators.h"

namespace tarvex {
namespace {

// Checks how unsaved changes are detected and how form controls report validation errors. A
// tracker keeps a baseline of a form's values or of watched texts, and is dirty while the current
// values differ from it or after a mark; reset takes the present state as the new baseline. The
// text source here is edited directly by the tests, with no signal to the tracker, so a change is
// found only by reading the text again when isDirty is asked.
class EditedText final : public TextSource {
 public:
  explicit EditedText(std::string text) : text(std::move(text)) {}
  std::string currentText() const override { return text; }
  std::string text;
};

// A form with a text, a number, a list and a nested group. The controls are kept as members as
// well, so a test can edit them without looking them up by name.
struct TrackedForm {
  std::shared_ptr<FormControl<std::string>> name = std::make_shared<FormControl<std::string>>("Ana");
  std::shared_ptr<FormControl<double>> price = std::make_shared<FormControl<double>>(2.5);
  std::shared_ptr<FormControl<std::vector<std::string>>> tags =
      std::make_shared<FormControl<std::vector<std::string>>>(std::vector<std::string>{"a", "b"});
  std::shared_ptr<FormGroup> address = std::make_shared<FormGroup>();
  std::shared_ptr<FormControl<std::string>> street = std::make_shared<FormControl<std::string>>("Calle 1");
  std::shared_ptr<FormGroup> group = std::make_shared<FormGroup>();

  TrackedForm() {
    address->add("street", street);
    group->add("name", name);
    group->add("price", price);
    group->add("tags", tags);
    group->add("address", address);
  }
};

TEST(DirtyTracker, ComparesTheFormDeeplyWithItsBaseline) {
  TrackedForm form;
  // The baseline is taken here, so the form must already hold its starting values.
  auto tracker = DirtyTracker::forForm(form.group);
  EXPECT_FALSE(tracker->isDirty());

  form.name->setValue("Anab");
  EXPECT_TRUE(tracker->isDirty());
  form.name->setValue("Ana");  // typed and deleted back
  EXPECT_FALSE(tracker->isDirty());

  form.street->setValue("Calle 2");  // inside a nested group
  EXPECT_TRUE(tracker->isDirty());
  form.street->setValue("Calle 1");
  form.tags->setValue(std::vector<std::string>{"b", "a"});  // lists compare in order
  EXPECT_TRUE(tracker->isDirty());
  form.tags->setValue(std::vector<std::string>{"a", "b"});

  form.price->setEnabled(false);  // raw values count disabled controls too
  form.price->setValue(3.0);
  EXPECT_TRUE(tracker->isDirty());
  // The new baseline includes the disabled price of 3.0, so emptying that price next is a change.
  tracker->reset();
  EXPECT_FALSE(tracker->isDirty());
  form.price->setValue(std::nullopt);
  EXPECT_TRUE(tracker->isDirty());
}

TEST(DirtyTracker, OneTrackerPerFormThatLivesWithIt) {
  TrackedForm form;
  auto first = DirtyTracker::forForm(form.group);
  EXPECT_EQ(DirtyTracker::forForm(form.group), first);
  std::weak_ptr<DirtyTracker> weak = first;
  // The form now keeps the tracker alive, as no other strong reference is left.
  first.reset();
  EXPECT_FALSE(weak.expired());
  // Drops the last reference to the group. The tracker goes with it, which would not happen if it
  // owned the form in turn.
  form.group.reset();
  EXPECT_TRUE(weak.expired());
}

TEST(DirtyTracker, MarkCountsUntilResetEvenWhenUndone) {
  DirtyTracker tracker;
  EXPECT_FALSE(tracker.isDirty());
  tracker.mark();
  EXPECT_TRUE(tracker.isDirty());
  tracker.reset();
  EXPECT_FALSE(tracker.isDirty());
}

TEST(DirtyTracker, WatchedTextsKeepTheirFirstBaseline) {
  auto note = std::make_shared<EditedText>("hola");
  auto other = std::make_shared<EditedText>("");
  DirtyTracker tracker;
  tracker.watch({note});
  note->text = "hola!";
  // The note already reads "hola!" at this point; taking that as its baseline would hide the edit.
  // Only the other text is new and gets one, the empty string.
  tracker.watch({note, other});  // watching again does not move the baseline
  EXPECT_TRUE(tracker.isDirty());
  note->text = "hola";
  EXPECT_FALSE(tracker.isDirty());
  other->text = "x";
  EXPECT_TRUE(tracker.isDirty());
  tracker.reset();
  EXPECT_FALSE(tracker.isDirty());
}

TEST(FormValidators, GiveTheirKeysOnlyForFailingEnabledValues) {
  auto password = std::make_shared<FormControl<std::string>>("secreto");
  auto confirmation = std::make_shared<FormControl<std::string>>(
      "", std::vector{Validators::required<std::string>(),
                      Validators::mustMatch<std::string>(password)});
  // Every failing validator adds its key, in the order given to the control; firstError is the
  // first of them.
  EXPECT_EQ(confirmation->errors(), (std::vector<std::string>{"required", "mustMatch"}));
  confirmation->setValue("secreto");
  EXPECT_TRUE(confirmation->valid());

  int validityChanges = 0;
  // Without this link the confirmation would keep its old result when only the password changes.
  confirmation->revalidateOnChangesOf(*password);
  Subscription watching = confirmation->changes().listen([&](const FormControlChange& change) {
    if (change == FormControlChange::validity)
      ++validityChanges;
  });
  password->setValue("otro");
  // The confirmation still reads "secreto", so it turns from valid to invalid, one change of
  // validity.
  EXPECT_EQ(validityChanges, 1);
  EXPECT_EQ(confirmation->firstError(), "mustMatch");
  // A disabled control counts as valid even though the two texts still differ.
  confirmation->setEnabled(false);
  EXPECT_TRUE(confirmation->valid());

  FormControl<double> amount(std::nullopt, {Validators::required<double>(), Validators::min(0.0)});
  EXPECT_EQ(amount.firstError(), "required");
  amount.setValue(-0.5);
  EXPECT_EQ(amount.errors(), (std::vector<std::string>{"min"}));
  // The minimum is inclusive, and zero counts as a value for required.
  amount.setValue(0.0);
  EXPECT_TRUE(amount.valid());
}

}  // namespace
}  // namespace tarvex
