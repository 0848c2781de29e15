// The asset file API: whole files through the installed reader, and every loader of shipped files
// going through it, failing soundly (logged, defaults kept) when a file is missing.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/services.h"
#include "platform/assets.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/render.h"
#include "popups/store_links.h"
#include "services/http_remote_config.h"

namespace hh::test {
namespace {

namespace fs = std::filesystem;

// Reads through the plain reader, or fails every read, and notes each path asked for.
class RecordingReader : public AssetReader {
 public:
  explicit RecordingReader(bool fail) : fail_(fail) {}
  std::optional<std::string> read(const std::string& path, std::string& why) override {
    // The path is noted before the fail check, so refused reads are recorded too; the
    // missing-files test counts on that.
    paths.push_back(path);
    if (fail_) {
      why = "refused by the test";
      return std::nullopt;
    }
    return plain_->read(path, why);
  }
  // Existence checks are not recorded, so paths holds reads only.
  bool exists(const std::string& path) override { return !fail_ && plain_->exists(path); }
  std::vector<std::string> paths;

 private:
  bool fail_;
  // The recorder keeps a plain reader of its own, since calling Assets::read from here would come
  // straight back to the installed recorder.
  std::unique_ptr<AssetReader> plain_ = makeFileAssetReader();
};

class AssetsTest : public ::testing::Test {
 protected:
  // The reference is taken before ownership moves into Assets, so a test may look at the recorded
  // paths afterwards, but not once another reader has been installed.
  RecordingReader& install(bool fail) {
    auto r = std::make_unique<RecordingReader>(fail);
    RecordingReader& raw = *r;
    Assets::install(std::move(r));
    return raw;
  }
  // Takes the recorder out after each test, so later tests are neither recorded nor refused.
  ~AssetsTest() override { Assets::install(nullptr); }

  // The process id keeps two runs at the same time out of each other's files. This is only a path;
  // the test that needs the folder creates and removes it.
  fs::path dir = fs::temp_directory_path() / ("hh_assets_" + std::to_string(::getpid()));
};

TEST_F(AssetsTest, PlainReaderGivesTheWholeFileOrSaysWhy) {
  fs::create_directories(dir);
  // Bytes past a NUL and past one read buffer, as a font or a clip has.
  std::string bytes(200 * 1024, 'x');
  bytes[10] = '\0';
  // As a signed char 0xff equals the usual EOF value, so a reader that tested chars for EOF would
  // lose this last byte.
  bytes.back() = '\xff';
  { std::ofstream(dir / "blob.bin", std::ios::binary) << bytes; }
  { std::ofstream(dir / "empty.json", std::ios::binary); }

  std::string why;
  const auto got = Assets::read((dir / "blob.bin").string(), &why);
  ASSERT_TRUE(got.has_value()) << why;
  EXPECT_EQ(*got, bytes);
  // An empty file is a success holding an empty string, not a failed read; a nullopt would not
  // compare equal here.
  EXPECT_EQ(Assets::read((dir / "empty.json").string()), std::string());
  EXPECT_TRUE(Assets::exists((dir / "blob.bin").string()));

  // A folder exists but has no content to read, so it must fail with a reason just as a missing
  // file does. The reason is cleared each round so that the first one cannot pass for the second.
  for (const fs::path& bad : {dir / "missing.json", dir}) {
    why.clear();
    EXPECT_FALSE(Assets::read(bad.string(), &why).has_value()) << bad;
    EXPECT_FALSE(why.empty()) << bad;
  }
  EXPECT_FALSE(Assets::exists((dir / "missing.json").string()));
  EXPECT_FALSE(Assets::read("").has_value());
  fs::remove_all(dir);
}

TEST_F(AssetsTest, TheShippedFilesAreReadThroughTheInstalledReader) {
  RecordingReader& reader = install(false);
  const std::string assets = HH_SOURCE_ASSET_DIR;
  ASSERT_TRUE(Sprites::loadManifest(assets));
  ASSERT_TRUE(AudioClips::loadManifest(assets));
  const ServiceSettings s = loadServiceSettings(assets);
  // Constructing the object is enough to have its defaults document read; no other call is made on
  // it here.
  HttpRemoteConfig remote(s.remoteConfig);
  StoreLinks::load(assets + "/config/links.json");

  // A set, because neither the order of the reads nor a repeated read matters, only that each file
  // was asked for by its exact path.
  const std::set<std::string> read(reader.paths.begin(), reader.paths.end());
  for (const char* file : {"/sprites/manifest.json", "/audio/clips.json", "/config/ads.json",
                           "/config/remote_defaults.json", "/config/links.json"})
    EXPECT_TRUE(read.count(assets + file)) << file << " was not read through the reader";
  EXPECT_FALSE(Sprites::all().empty());
}

TEST_F(AssetsTest, MissingFilesAreLoggedAndTheDefaultsKept) {
  RecordingReader& reader = install(true);
  LogCapture log;
  const std::string assets = HH_SOURCE_ASSET_DIR;
  EXPECT_FALSE(Sprites::loadManifest(assets));
  EXPECT_FALSE(AudioClips::loadManifest(assets));
  ServiceSettings s;
  readAdSettings(assets + "/config/ads.json", s);
  EXPECT_EQ(s.ads.interstitialid_High, testAdServiceSettings().interstitialid_High);
  HttpRemoteConfig remote({.url = "", .defaultsPath = assets + "/config/remote_defaults.json"});
  const StoreLinks links = StoreLinks::load(assets + "/config/links.json");
  EXPECT_EQ(links.privacyPolicy, StoreLinks{}.privacyPolicy);

  // One read for each of the five loaders: none skips the installed reader, and none tries again
  // after the refusal.
  EXPECT_EQ(reader.paths.size(), 5u);
  for (const char* line : {"sprites: cannot open", "audio: cannot read", "Ad settings: ",
                           "Remote config: no defaults document", "Store links: cannot read"})
    EXPECT_TRUE(log.contains(line)) << line;
  // Each line names the file and the reader's reason.
  int withReason = 0;
  for (const LogLine& l : log.lines())
    withReason += l.text.find("refused by the test") != std::string::npos ? 1 : 0;
  EXPECT_EQ(withReason, 5);
}

TEST_F(AssetsTest, SettingsFollowTheAppsAssetFolder) {
  // The browser's files sit under /assets, not under the source tree the build saw.
  Assets::setDirectory("/assets");
  EXPECT_EQ(StoreLinks::settingsPath(), "/assets/config/links.json");
  // An empty folder ends the override. The fallback is then the source tree, unless HH_ASSET_DIR
  // is set in the environment, in which case the path cannot be foretold and is not checked.
  Assets::setDirectory("");
  if (!std::getenv("HH_ASSET_DIR")) {
    EXPECT_EQ(StoreLinks::settingsPath(), std::string(HH_SOURCE_ASSET_DIR) + "/config/links.json");
  }
}

TEST(StoreLinksTest, BadValuesKeepTheirDefaults) {
  const auto path = std::filesystem::temp_directory_path() / "hh_links_test.json";
  {
    // The inner scope closes the stream, which flushes it, before load opens the file.
    std::ofstream f(path);
    f << R"j({"appDetails": "javascript:alert(1)", "moreGames": "https://example.org/dev",
             "privacyPolicy": 7, "packageId": "com.x;rm -rf"})j";
  }
  const StoreLinks defaults;
  // Values are judged one by one: the good moreGames is taken although its three neighbours (a
  // script address, a number, an id with stray characters) are dropped.
  const StoreLinks l = StoreLinks::load(path.string());
  EXPECT_EQ(l.appDetails, defaults.appDetails);
  EXPECT_EQ(l.moreGames, "https://example.org/dev");
  EXPECT_EQ(l.privacyPolicy, defaults.privacyPolicy);
  EXPECT_EQ(l.packageId, defaults.packageId);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace hh::test
