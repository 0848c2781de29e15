// Which cheers each construction-site job plays, heard through a recording audio device while a
// child plays the job to its hand-over: jobs 0 to 3 end with one random cheer, job 4 with none,
// and job 5 cheers once, with cheer 5, when the house truck leaves.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/driver.h"
#include "backends/headless/headless_app.h"
#include "core/game_manager.h"
#include "engine/audio.h"
#include "platform/app.h"
#include "platform/collider.h"
#include "platform/render.h"
#include "recording_audio.h"
#include "scenes/build_list.h"
#include "test_util.h"

namespace hh::test {
namespace {

using json = nlohmann::json;

class SiteCheersTest : public EngineTest {
 protected:
  SiteCheersTest() : driver(engine) {
    GameManager::ResetForTests();
    Screen::setSize(1920, 1080);
    AudioClips::loadManifest(HH_SOURCE_ASSET_DIR);
    Sprites::loadManifest(HH_SOURCE_ASSET_DIR);
    App::install(std::make_unique<HeadlessAppServices>());
    engine.setBuildList(gameBuildList());
    AudioSystem::current()->setDevice(std::make_unique<RecordingDevice>(clips));
  }
  ~SiteCheersTest() override {
    App::install(nullptr);
    GameManager::ResetForTests();
  }

  json ask(const json& cmd) { return json::parse(driver.handle(cmd.dump())); }
  static bool usable(const char* name) {
    GameObject* o = findObject(name);
    auto* c = o ? o->getComponent<Collider2D>() : nullptr;
    return o && o->activeInHierarchy() && c && c->enabled();
  }

  // Plays the job of `truck` as a child would (loads onto the truck, the main work button whenever
  // it shows) until the scene hands over; returns the cheers heard on the way.
  std::vector<std::string> playJob(int truck) {
    GameManager::ResetForTests();
    GameManager::Instance()->TruckChoosed = truck;
    engine.loadNow(5);
    clips->clear();
    const std::string target = "Truck" + std::to_string(truck + 1);
    for (int step = 0; step < 800 && engine.activeScene() == 5; ++step) {
      frames(15);
      for (const char* load : {"sand", "stones", "Cement"})
        if (usable(load)) {
          ask({{"cmd", "drag"}, {"object", load}, {"to", target}, {"seconds", 0.6}});
          break;
        }
      GameObject* btn = findObject("MainBtn");
      if (btn && btn->activeInHierarchy()) ask({{"cmd", "tap"}, {"object", "MainBtn"}});
    }
    EXPECT_NE(engine.activeScene(), 5) << "job " << truck << " never handed over";
    std::vector<std::string> cheers;
    for (const std::string& c : *clips)
      if (c.rfind("cheer_", 0) == 0) cheers.push_back(c);
    return cheers;
  }

  std::shared_ptr<std::vector<std::string>> clips = std::make_shared<std::vector<std::string>>();
  WiredServices services;
  Driver driver;
};

TEST_F(SiteCheersTest, JobsZeroToThreeCheerOnceJobFourNeverAndJobFiveWithCheerFive) {
  for (int truck = 0; truck <= 3; ++truck)
    EXPECT_EQ(playJob(truck).size(), 1u) << "job " << truck << " ends with one random cheer";
  EXPECT_TRUE(playJob(4).empty()) << "the bar truck's job ends without a cheer";
  EXPECT_EQ(playJob(5), std::vector<std::string>{"cheer_05"})
      << "only cheer 5, when the house truck leaves";
}

}  // namespace
}  // namespace hh::test
