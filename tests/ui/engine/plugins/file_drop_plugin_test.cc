// SPDX-License-Identifier: MIT
#include <glib.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "ui/support/launcher_process.h"
#include "ui/support/x_display.h"

namespace tarvex::uitest {
namespace {

using Json = nlohmann::ordered_json;

TEST(FileDropPluginTest, FilesDroppedOnTheWindowReachTheImageAsPaths) {
  TestBundle bundle(BundleImage::testImage);
  const std::vector<std::string> files{bundle.dir() + "/logo.png", bundle.dir() + "/two words.jpg"};
  std::string uriList;
  for (const auto& file : files) {
    std::ofstream(file) << "x";
    g_autofree gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
    uriList += std::string(uri) + "\r\n";
  }
  // Not a local file, and a name that is not UTF-8 (JSON text cannot carry
  // it): left out of the paths.
  uriList += "https://example.org/picture.png\r\n";
  const std::string latin1 = bundle.dir() + "/caf\xe9.png";
  std::ofstream(latin1) << "x";
  g_autofree gchar* latin1Uri = g_filename_to_uri(latin1.c_str(), nullptr, nullptr);
  uriList += std::string(latin1Uri) + "\r\n";

  LauncherProcess process(bundle, {});
  ASSERT_TRUE(process.waitForReport("mapped")) << process.errorOutput();
  XDisplay display;
  auto windows = display.viewableWindowsOf(process.pid());
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_TRUE(display.dropUris(windows[0], 200, 150, uriList));

  auto dropped = process.waitForReport("event file_drop dropped ");
  ASSERT_TRUE(dropped) << process.errorOutput();
  Json payload = Json::parse(dropped->substr(std::string("event file_drop dropped ").size()));
  EXPECT_EQ(payload["paths"], Json(files));
  EXPECT_EQ(payload["x"], 200);
  EXPECT_EQ(payload["y"], 150);
  auto entered = process.waitForReport("event file_drop entered ", 0ms);
  ASSERT_TRUE(entered);
  EXPECT_EQ(Json::parse(entered->substr(std::string("event file_drop entered ").size())),
            (Json{{"x", 200}, {"y", 150}}));
}

}  // namespace
}  // namespace tarvex::uitest
