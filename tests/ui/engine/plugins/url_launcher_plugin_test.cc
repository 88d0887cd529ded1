// SPDX-License-Identifier: MIT
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <fstream>

#include "ui/support/launcher_process.h"
#include "ui/support/wait.h"
#include "support/file_contents.h"

namespace tarvex::uitest {
namespace {

void write(const std::string& path, const std::string& text, int mode = 0644) {
  testing::writeFile(path, text);
  g_chmod(path.c_str(), mode);
}

TEST(UrlLauncherPluginTest, AFileLinkOpensWithTheSystemHandlerAndAnUnknownSchemeIsAnError) {
  TestBundle bundle(BundleImage::testImage);
  // A user set-up of its own: plain text opens with a stub that notes what it got.
  const std::string home = bundle.dir();
  g_mkdir_with_parents((home + "/data/applications").c_str(), 0755);
  g_mkdir_with_parents((home + "/config").c_str(), 0755);
  const std::string opened = home + "/opened";
  write(home + "/stub-opener", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened + "'\n", 0755);
  write(home + "/data/applications/tarvex-test-opener.desktop",
        "[Desktop Entry]\nType=Application\nName=Stub opener\nExec=" + home +
            "/stub-opener %u\nMimeType=text/plain;\nNoDisplay=true\n");
  write(home + "/config/mimeapps.list", "[Default Applications]\ntext/plain=tarvex-test-opener.desktop\n");
  const std::string note = home + "/note.txt";
  write(note, "hello\n");
  g_autofree gchar* uri = g_filename_to_uri(note.c_str(), nullptr, nullptr);

  std::string calls = std::string("url_launcher launch {\"url\":\"") + uri +
                      "\"}\nurl_launcher launch {\"url\":\"tarvex-no-handler:thing\"}\n";
  LauncherProcess process(bundle, {},
                          {{"XDG_DATA_HOME", home + "/data"}, {"XDG_CONFIG_HOME", home + "/config"}, {"TARVEX_TEST_CALLS", calls}});

  auto first = process.waitForReport("reply 1 ");
  ASSERT_TRUE(first) << process.errorOutput();
  EXPECT_EQ(*first, "reply 1 ok true");
  EXPECT_TRUE(pollUntil([&] { return testing::readFile(opened).find("note.txt") != std::string::npos; }))
      << testing::readFile(opened);
  auto second = process.waitForReport("reply 2 ");
  ASSERT_TRUE(second) << process.errorOutput();
  EXPECT_EQ(second->rfind("reply 2 error unavailable ", 0), 0u) << *second;
}

}  // namespace
}  // namespace tarvex::uitest
