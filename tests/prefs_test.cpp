// The file preference store: durability across a killed process, and corrupt files.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "backends/common/file_prefs.h"
#include "platform/log.h"

namespace hh::test {
namespace {

namespace fs = std::filesystem;

class PrefsTest : public ::testing::Test {
 protected:
  PrefsTest() {
    dir = fs::temp_directory_path() /
          ("hh-prefs-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    file = dir / "prefs.json";
  }
  ~PrefsTest() override { fs::remove_all(dir); }
  fs::path dir, file;
};

TEST_F(PrefsTest, MissingFileIsEmptyAndValuesRoundTrip) {
  {
    FilePrefs p(file);
    EXPECT_EQ(p.getInt("Coins", 0), 0);
    EXPECT_FALSE(p.hasKey("Coins"));
    p.setInt("Coins", 10000);
    p.setInt("house1unlocked", 1);
    p.setInt("odd key with spaces \"and quotes\"", -7);
    EXPECT_TRUE(p.hasKey("Coins"));
  }
  FilePrefs again(file);
  EXPECT_EQ(again.getInt("Coins", 0), 10000);
  EXPECT_EQ(again.getInt("odd key with spaces \"and quotes\"", 0), -7);
  EXPECT_EQ(again.all().size(), 3u);
  again.deleteKey("Coins");
  EXPECT_FALSE(FilePrefs(file).hasKey("Coins"));
}

TEST_F(PrefsTest, ValueSurvivesSigkillRightAfterSetReturns) {
  for (int round = 0; round < 5; ++round) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      FilePrefs p(file);
      p.setInt("round", round);
      p.setInt("Coins", 500 + round);
      char ok = 'k';
      if (::write(fds[1], &ok, 1) != 1) ::_exit(3);
      for (;;) ::pause();
    }
    ::close(fds[1]);
    char c = 0;
    ASSERT_EQ(::read(fds[0], &c, 1), 1);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status));
    FilePrefs after(file);
    EXPECT_EQ(after.getInt("round", -1), round);
    EXPECT_EQ(after.getInt("Coins", -1), 500 + round);
    EXPECT_TRUE(after.quarantined().empty());
  }
}

TEST_F(PrefsTest, CorruptFileIsMovedAsideAndLogged) {
  const std::vector<std::string> bodies = {"{\"Coins\": 12",    "not json at all",
                                           "[1,2,3]",           "{\"Coins\": \"many\"}",
                                           "{\"Coins\": 1e40}", std::string("\0\xff\xfe", 3)};
  for (const std::string& body : bodies) {
    SCOPED_TRACE(body);
    {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out << body;
    }
    LogCapture log;
    FilePrefs p(file);
    EXPECT_TRUE(p.all().empty());
    ASSERT_FALSE(p.quarantined().empty());
    EXPECT_TRUE(fs::exists(p.quarantined())) << "never deleted";
    EXPECT_FALSE(fs::exists(file));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    std::ifstream kept(p.quarantined(), std::ios::binary);
    std::string read((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(read, body);
    // The game goes on with a working store.
    p.setInt("Coins", 3);
    EXPECT_EQ(FilePrefs(file).getInt("Coins", 0), 3);
    fs::remove(p.quarantined());
    fs::remove(file);
  }
}

}  // namespace
}  // namespace hh::test
