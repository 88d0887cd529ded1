// SPDX-License-Identifier: MIT
// The general settings' rules and writes over the settings of a real
// database file, with a file dialog that answers as the test says.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "core/l10n/app_localizations.h"
#include "core/l10n/refusal.h"
#include "core/platform/file_chooser.h"
#include "core/providers/provider_container.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "data/utils/base64.h"
#include "presentation/images/picture_rules.h"
#include "presentation/settings/general_settings_actions.h"
#include "presentation/settings/settings_field_rules.h"
#include "repositories/settings/app_setting_repository.h"
#include "repositories/settings/app_setting_repository_provider.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"
#include "support/test_pictures.h"

namespace tarvex::testing {
namespace {

// Checks how the general settings are shown, validated and written. The plain rules run on literal
// values, while the fixture tests drive the actions through a container whose database and file
// chooser are overridden, then read the result back through the settings repository. Each
// asynchronous call is run to its end before the next check. The dialog hands out whatever its
// answer holds at the moment it is asked, so a test sets the answer before each pick, and the
// requests it records show what the user would have been asked.
class ScriptedOpenDialog : public FileChooser {
 public:
  std::optional<std::filesystem::path> answer;  // none: the user cancels
  std::vector<OpenFileRequest> requests;
  Task<std::optional<std::filesystem::path>> openFile(OpenFileRequest request) override {
    requests.push_back(std::move(request));
    return readyTask(answer);
  }
  Task<std::optional<std::filesystem::path>> saveFile(SaveFileRequest) override {
    return readyTask(std::optional<std::filesystem::path>());
  }
};

class GeneralSettingsTest : public ::testing::Test {
 protected:
  // Members are initialised in the order they are declared: the folder must exist before the
  // database path is built from it, and the container needs both the database and the dialog. The
  // dialog is passed on as its base type, while the fixture keeps the concrete pointer so that
  // tests can change the answer later.
  GeneralSettingsTest()
      : database(std::make_shared<AppDatabase>(
            AppDatabase::Options{(folder.path() / "settings.sqlite").string(), nullptr, false})),
        dialog(std::make_shared<ScriptedOpenDialog>()),
        container(std::make_unique<ProviderContainer>(
            std::vector<Override>{databaseProvider.overrideWithValue(database),
                                  fileChooserProvider.overrideWithValue(std::shared_ptr<FileChooser>(dialog))})),
        actions(*container) {
    // The dialog title is compared with English text, so the locale cannot be left to the machine
    // that runs the tests.
    setDefaultLocaleName("en");
  }
  // The container goes first so that its providers let go of the database before it is closed. The
  // folder is declared first and therefore destroyed last, after the file in it has been closed.
  ~GeneralSettingsTest() override {
    container.reset();
    runUntilComplete(database->close());
    // The default locale name outlives the fixture, so it is cleared here to keep it from leaking
    // into later tests.
    clearDefaultLocaleName();
  }

  std::shared_ptr<AppSettingRepository> settings() { return container->read(appSettingRepositoryProvider); }
  // Reads through the repository and not through the actions, so a check sees what was written. A
  // key that is absent gives no value, which differs from a stored empty text.
  std::optional<std::string> stored(const std::string& key) { return runUntilComplete(settings()->get(key)); }

  TemporaryFolder folder;
  std::shared_ptr<AppDatabase> database;
  std::shared_ptr<ScriptedOpenDialog> dialog;
  std::unique_ptr<ProviderContainer> container;
  GeneralSettingsActions actions;
};

TEST(SettingsFieldRulesTest, AmountsTakeDigitsWithOneSeparatorOfEitherKind) {
  // The rule is ASCII digits with at most one comma or point, in any position. Half-typed amounts
  // such as ",5" and "7." must pass, as must the empty text, or the user could not type or clear
  // the field. "1.2," fails because the two kinds of separator count together, and digits of other
  // scripts fail too.
  const std::vector<std::pair<std::string, bool>> cases{
      {"", true},     {"12", true},    {"12,50", true}, {"12.50", true}, {",5", true},   {"7.", true},
      {"1.2,", false}, {"1.2.", false}, {"1,,", false},  {"-1", false},  {"1 000", false}, {"1e3", false},
      {"+2", false},  {"١٢", false}};
  for (const auto& [text, accepted] : cases) EXPECT_EQ(acceptsDecimalText(text), accepted) << text;
}

TEST(SettingsFieldRulesTest, ShownValuesFollowTheStoredMap) {
  setDefaultLocaleName("en");
  EXPECT_EQ(toleranceShown({}), "0.00");
  // A stored text of blanks counts as unset and falls back to the default.
  EXPECT_EQ(toleranceShown({{"discrepancyTolerance", "  "}}), "0.00");
  // A stored amount is shown as it was written: the comma is neither turned into a point nor
  // padded to two decimals.
  EXPECT_EQ(toleranceShown({{"discrepancyTolerance", "2,5"}}), "2,5");
  EXPECT_EQ(storedTextOr({{"businessName", "Café"}}, "businessName"), "Café");
  EXPECT_EQ(storedTextOr({}, "businessPhone"), "");
  // Names match by exact case, so "Dark" falls back to the system theme just as an empty text
  // does.
  for (const auto& [text, mode] : std::vector<std::pair<std::string, ThemeMode>>{
           {"dark", ThemeMode::dark}, {"Dark", ThemeMode::system}, {"light", ThemeMode::light}, {"", ThemeMode::system}}) {
    EXPECT_EQ(themeModeFromSetting(text), mode) << text;
    // The way back from mode to name is checked for dark and light alone, since several texts lead
    // to the system mode and its name could not equal them all.
    if (mode != ThemeMode::system) { EXPECT_EQ(themeModeName(mode), text); }
  }
  const auto languages = languageChoices();
  ASSERT_EQ(languages.size(), AppLanguage::kCount);
  // The choices must keep the order of the language values, because the labels below are looked up
  // by index.
  for (std::size_t i = 0; i < languages.size(); ++i) EXPECT_EQ(languages[i].value, AppLanguage::values()[i]);
  EXPECT_EQ(languages[0].label, "System");
  EXPECT_EQ(languages[6].label, "Русский");
  clearDefaultLocaleName();
}

TEST(SettingsFieldRulesTest, AFieldSavesOnEverySubmitAndOnceForEachLossOfFocus) {
  std::vector<std::string> saved;
  SettingsFieldSaves saves([&](const std::string& text) { saved.push_back(text); });
  saves.focusChanged(true, "a");
  saves.submitted("ab");
  saves.focusChanged(false, "ab");  // Enter then leaving stores the same twice
  saves.focusChanged(false, "ab");  // no second save for the same loss
  saves.focusChanged(true, "ab");
  saves.focusChanged(false, "ab");  // unchanged text still saves
  // One save comes from the submit and one from each of the two real losses of focus; the repeated
  // loss adds none.
  EXPECT_EQ(saved, (std::vector<std::string>{"ab", "ab", "ab"}));

  // The first two arguments are the stored value before and after, the third is the text in the
  // field. An unchanged stored value gives no replacement, so typing is not overwritten; a changed
  // one replaces the text unless the field already shows it.
  EXPECT_EQ(SettingsFieldSaves::replacementText("old", "old", "typing"), std::nullopt);
  EXPECT_EQ(SettingsFieldSaves::replacementText("old", "new", "typing"), "new");
  EXPECT_EQ(SettingsFieldSaves::replacementText("old", "new", "new"), std::nullopt);
}

TEST(SettingsFieldRulesTest, WideScreensShowTwoColumnsOfCards) {
  // The numbers are card indexes. From a width of 1024 they are dealt alternately to two columns,
  // so reading across the rows keeps the order 0, 1, 2, 3, 4; one pixel less gives a single
  // column.
  EXPECT_EQ(generalSettingsColumns(1024), (std::vector<std::vector<int>>{{0, 2, 4}, {1, 3}}));
  EXPECT_EQ(generalSettingsColumns(1023), (std::vector<std::vector<int>>{{0, 1, 2, 3, 4}}));
}

TEST_F(GeneralSettingsTest, TextsAreStoredAsTypedAndABlankNameIsRefused) {
  runUntilComplete(actions.save("fixedFund", "12,50"));
  // Clearing an ordinary field stores an empty text and does not delete the key.
  runUntilComplete(actions.save("businessAddress", ""));
  EXPECT_EQ(stored("fixedFund"), "12,50");
  EXPECT_EQ(stored("businessAddress"), "");
  // Blanks around a name are kept; they matter just for deciding whether the name is blank as a
  // whole.
  EXPECT_EQ(runUntilComplete(actions.saveBusinessName(" Café Luna ")), BusinessNameSave::saved);
  EXPECT_EQ(stored("businessName"), " Café Luna ");
  // Tabs and line breaks count as blank too, and after each refusal the earlier name must still
  // stand.
  for (const char* blank : {"", "   ", "\t\n"}) {
    EXPECT_EQ(runUntilComplete(actions.saveBusinessName(blank)), BusinessNameSave::blankRefused);
    EXPECT_EQ(stored("businessName"), " Café Luna ");
  }
}

// Decodes the bytes in memory and reports the format found in them, not one taken from a file
// name. Loader errors are ignored: bytes that cannot be decoded give a size of 0 by 0, which fails
// the caller's comparison. The pixbuf belongs to the loader, so its size is read before the loader
// is released, whereas the format name is a copy that must be freed here.
PictureSize sizeOf(const Bytes& png, std::string* format) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  gdk_pixbuf_loader_write(loader, png.data(), png.size(), nullptr);
  gdk_pixbuf_loader_close(loader, nullptr);
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
  PictureSize size{pixbuf ? gdk_pixbuf_get_width(pixbuf) : 0, pixbuf ? gdk_pixbuf_get_height(pixbuf) : 0};
  if (GdkPixbufFormat* f = gdk_pixbuf_loader_get_format(loader)) {
    gchar* name = gdk_pixbuf_format_get_name(f);
    *format = name;
    g_free(name);
  }
  g_object_unref(loader);
  return size;
}

TEST_F(GeneralSettingsTest, ALogoIsStoredAsACappedPngWhateverItCameAs) {
  struct Case {
    const char* file;
    TestPicture picture;
    const char* type;
    PictureSize expected;
  };
  // The longer side is capped at 512 and the other follows in proportion: 2000 by 1000 becomes 512
  // by 256, and 300 by 900 becomes 171 by 512, since 300 × 512 / 900 is 170.67 and is rounded. A
  // picture already within the cap is not enlarged.
  const Case cases[] = {
      {"wide.jpg", {2000, 1000}, "jpeg", {512, 256}},
      {"small.bmp", {120, 80}, "bmp", {120, 80}},
      {"tall.png", {300, 900, true}, "png", {171, 512}},
  };
  for (const Case& c : cases) {
    dialog->answer = writeTestFile(folder.path() / c.file, testPictureBytes(c.picture, c.type));
    EXPECT_EQ(runUntilComplete(actions.pickLogo()), LogoPick::stored) << c.file;
    const std::optional<std::string> text = stored("businessLogo");
    ASSERT_TRUE(text) << c.file;
    std::string format;
    // The setting holds base64 text, so it is decoded before the picture is measured.
    EXPECT_EQ(sizeOf(base64Decode(*text), &format), c.expected) << c.file;
    EXPECT_EQ(format, "png") << c.file;
  }
  ASSERT_FALSE(dialog->requests.empty());
  EXPECT_EQ(dialog->requests.back().title, "Select business logo");
}

TEST_F(GeneralSettingsTest, AnOversizedUnreadableOrCancelledLogoStoresNothing) {
  // A value stored beforehand shows whether a pick that fails overwrites or deletes the logo; the
  // single check at the end covers all four attempts.
  runUntilComplete(settings()->set("businessLogo", "kept"));
  // Noise hardly compresses: 512 by 512 pixels with transparency make a PNG
  // far above the limit even after the cap.
  dialog->answer = writeTestFile(folder.path() / "noise.png", testPictureBytes({900, 900, true, true}));
  EXPECT_EQ(runUntilComplete(actions.pickLogo()), LogoPick::tooLarge);
  dialog->answer = std::nullopt;
  EXPECT_EQ(runUntilComplete(actions.pickLogo()), LogoPick::cancelled);
  // The name ends in .png but the content is plain text, so the content has to decide.
  dialog->answer = writeTestFile(folder.path() / "notes.png", {'h', 'e', 'l', 'l', 'o'});
  EXPECT_THROW(runUntilComplete(actions.pickLogo()), Refusal);
  dialog->answer = folder.path() / "missing.png";
  EXPECT_THROW(runUntilComplete(actions.pickLogo()), std::exception);
  EXPECT_EQ(stored("businessLogo"), "kept");
}

TEST_F(GeneralSettingsTest, TheLimitIsOnTheStoredBytesAndRemovingDeletesTheKey) {
  EXPECT_EQ(kLogoStoredBytesLimit, 512000u);
  // Converting the same picture directly gives the expected bytes. The comparison below needs the
  // PNG encoding to be repeatable for equal input.
  const Bytes png = logoAsPng(testPictureBytes({400, 300}), "logo.png");
  EXPECT_LE(png.size(), kLogoStoredBytesLimit);
  dialog->answer = writeTestFile(folder.path() / "logo.png", testPictureBytes({400, 300}));
  EXPECT_EQ(runUntilComplete(actions.pickLogo()), LogoPick::stored);
  EXPECT_EQ(stored("businessLogo"), base64Encode(png));
  runUntilComplete(actions.removeLogo());
  // No value at all, not an empty text: the key itself is gone.
  EXPECT_EQ(stored("businessLogo"), std::nullopt);
}

}  // namespace
}  // namespace tarvex::testing
