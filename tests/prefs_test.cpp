// The file preference store: batched saves, durability across a killed process, corrupt,
// hostile and oversized files.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "backends/common/file_prefs.h"
#include "engine/engine.h"
#include "platform/app.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/prefs.h"

namespace hh::test {
namespace {

namespace fs = std::filesystem;

// Keeps only the Error lines, so a test can demand exactly one error while the info lines that
// conversions write go uncounted.
std::vector<LogLine> errorsOf(const LogCapture& log) {
  std::vector<LogLine> out;
  for (const LogLine& l : log.lines())
    if (l.level == LogLevel::Error) out.push_back(l);
  return out;
}

// Each test gets a directory of its own, named from the process id and the test name, so tests
// running side by side in separate processes never share a store.
class PrefsTest : public ::testing::Test {
 protected:
  PrefsTest() {
    dir = fs::temp_directory_path() /
          ("hh-prefs-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was killed skips the destructor, so leftovers under the same name are cleared
    // before the test counts on a missing file.
    fs::remove_all(dir);
    fs::create_directories(dir);
    file = dir / "prefs.json";
  }
  ~PrefsTest() override { fs::remove_all(dir); }

  void write(const fs::path& f, const std::string& body) {
    // Binary mode keeps NUL and 0xff bytes exact, and the stream closes on return, so the whole
    // body is in the file before a store opens it.
    std::ofstream out(f, std::ios::binary | std::ios::trunc);
    out << body;
  }
  static std::string read(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The store as the next launch would see it.
  std::map<std::string, int> onDisk() const { return FilePrefs(file).all(); }

  fs::path dir, file;
};

TEST_F(PrefsTest, MissingFileIsEmptyAndValuesRoundTrip) {
  {
    // The inner scope matters: nothing flushes here, so the values can reach the second store only
    // through the destructor of this one.
    FilePrefs p(file);
    EXPECT_EQ(p.getInt("Coins", 0), 0);
    EXPECT_FALSE(p.hasKey("Coins"));
    p.setInt("Coins", 10000);
    p.setInt("house1unlocked", 1);
    // The quotes in this key have to be escaped in JSON, so it checks the key's way out and back
    // as well as its value.
    p.setInt("odd key with spaces \"and quotes\"", -7);
    EXPECT_TRUE(p.hasKey("Coins"));
  }
  FilePrefs again(file);
  EXPECT_EQ(again.getInt("Coins", 0), 10000);
  EXPECT_EQ(again.getInt("odd key with spaces \"and quotes\"", 0), -7);
  EXPECT_EQ(again.all().size(), 3u);
  again.deleteKey("Coins");
  // This store is still alive when the next line opens the file again, so the deletion has to be
  // flushed explicitly.
  again.flush();
  EXPECT_FALSE(FilePrefs(file).hasKey("Coins"));
}

TEST_F(PrefsTest, SetsReachTheFileTogetherAtTheNextFlush) {
  FilePrefs p(file);
  p.setInt("FirstTime", 1);
  p.setInt("house1unlocked", 1);
  EXPECT_TRUE(p.dirty());
  EXPECT_FALSE(fs::exists(file)) << "nothing is written by a set";
  p.flush();
  // onDisk() opens a second store on the same file, so it sees what was saved and none of the
  // changes still pending in p.
  EXPECT_EQ(onDisk(), (std::map<std::string, int>{{"FirstTime", 1}, {"house1unlocked", 1}}));
  p.setInt("FirstTime", 1);
  EXPECT_FALSE(p.dirty()) << "an unchanged value is no change";
  p.deleteKey("FirstTime");
  p.setInt("Coins", 5);
  // The delete and the set are both pending, so the file still holds FirstTime and house1unlocked.
  // After the flush there are two keys again, which is why the whole map is compared then and not
  // just its size.
  EXPECT_EQ(onDisk().size(), 2u);
  p.flush();
  EXPECT_EQ(onDisk(), (std::map<std::string, int>{{"Coins", 5}, {"house1unlocked", 1}}));
}

// A component that writes a key from its update, as game code does.
class Writer : public Component {
 public:
  int value = 0;
  // The value differs on every call, because setting an unchanged one would leave the store clean
  // and give the frame's end nothing to save.
  void update() override { Prefs::setInt("written", ++value); }
};

// The engine lives in an inner scope so that its destruction can be tested as the last occasion to
// save.
TEST_F(PrefsTest, TheEngineFlushesAtFrameEndPauseFocusLossAndQuit) {
  {
    Engine engine;
    engine.setPrefs(std::make_unique<FilePrefs>(file));
    Writer* w = nullptr;
    engine.build([&] { w = createObject("Writer")->addComponent<Writer>(); });
    engine.frame(1.0 / 60.0);
    EXPECT_EQ(onDisk()["written"], w->value) << "saved at the end of the frame";
    struct Event {
      const char* name;
      std::function<void()> fire;
    };
    const Event events[] = {{"pause", [&] { engine.appPause(true); }},
                            {"focus loss", [&] { engine.appFocus(false); }},
                            {"quit", [] { App::quit(); }}};
    for (const Event& e : events) {
      SCOPED_TRACE(e.name);
      // Set outside a frame and checked before the next one runs, so only the fired event can have
      // saved it. With the writer at 1, for example, 10 must be on disk. The distinct factor keeps
      // it apart from the "written" key.
      Prefs::setInt("between frames", w->value * 10);
      e.fire();
      EXPECT_EQ(onDisk()["between frames"], w->value * 10);
      engine.frame(1.0 / 60.0);
    }
    engine.appPause(false);
    engine.appFocus(true);
    // No frame or event follows this set, which leaves the engine's destruction as the only thing
    // that can save it.
    Prefs::setInt("last", 1);
  }
  App::install(nullptr);
  EXPECT_EQ(onDisk()["last"], 1) << "saved when the engine goes";
}

// SIGKILL cannot be caught, so no destructor or exit handler runs in the child and only its
// explicit flush can have saved the values. The rounds reuse one file with new numbers, so stale
// data would show: round 2 must read back 2 and 502.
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
      // The flush must come before the byte on the pipe, since the parent kills the child as soon
      // as that byte arrives.
      p.flush();
      char ok = 'k';
      // _exit ends the child without running the fixture's destructor, which would delete the
      // directory the parent is still using.
      if (::write(fds[1], &ok, 1) != 1) ::_exit(3);
      for (;;) ::pause();
    }
    ::close(fds[1]);
    char c = 0;
    // Blocks until the child has flushed. The parent has closed its own write end, so a child that
    // dies early gives end of file and a failed assertion instead of a hang.
    ASSERT_EQ(::read(fds[0], &c, 1), 1);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(fds[0]);
    // Confirms that the signal ended the child, not an exit of its own such as the _exit(3) above.
    ASSERT_TRUE(WIFSIGNALED(status));
    FilePrefs after(file);
    EXPECT_EQ(after.getInt("round", -1), round);
    EXPECT_EQ(after.getInt("Coins", -1), 500 + round);
    EXPECT_TRUE(after.quarantined().empty());
  }
}

TEST_F(PrefsTest, CorruptFileIsMovedAsideAndLogged) {
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* says;
    // False where the path is no regular file, so there are no bytes to compare with the
    // quarantined entry.
    bool keepsBody;
  };
  // The padding alone is as long as the limit, so the text around it takes the file over. Such a
  // run of zeros is not valid JSON either, so expecting the size message shows that size is judged
  // before content.
  const std::string huge =
      "{\"Coins\": 1, \"pad\": [" + std::string(FilePrefs::kMaxFileBytes, '0') + "]}";
  const Case cases[] = {
      {"truncated", [&] { write(file, "{\"Coins\": 12"); }, "is corrupt", true},
      {"not JSON", [&] { write(file, "not json at all"); }, "is corrupt", true},
      {"an array", [&] { write(file, "[1,2,3]"); }, "is corrupt", true},
      {"binary", [&] { write(file, std::string("\0\xff\xfe", 3)); }, "is corrupt", true},
      {"empty", [&] { write(file, ""); }, "is corrupt", true},
      {"over the size limit", [&] { write(file, huge); }, "is larger than 1048576 bytes", true},
      // A FIFO would block the first frame for ever.
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); }, "is unreadable", false},
      {"a directory", [&] { fs::create_directory(file); }, "is unreadable", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both branches run make() first through the comma operator. Only regular files are read back,
    // because opening a FIFO that has no writer would block the test itself.
    const std::string body = c.keepsBody ? (c.make(), read(file)) : (c.make(), std::string());
    LogCapture log;
    FilePrefs p(file);
    EXPECT_TRUE(p.all().empty());
    ASSERT_FALSE(p.quarantined().empty());
    // symlink_status looks at the entry itself without following a link, so whatever kind of entry
    // was moved aside counts as existing.
    EXPECT_TRUE(fs::exists(fs::symlink_status(p.quarantined()))) << "never deleted";
    EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
    // Counts lines of every level, so a bad file must cause one error and no other message.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_NE(log.lines()[0].text.find(c.says), std::string::npos) << log.lines()[0].text;
    if (c.keepsBody) {
      EXPECT_EQ(read(p.quarantined()), body);
    }
    // The game goes on with a working store.
    p.setInt("Coins", 3);
    p.flush();
    EXPECT_EQ(FilePrefs(file).getInt("Coins", 0), 3);
    // remove_all, because in the last case the quarantined entry is a directory.
    fs::remove_all(p.quarantined());
    fs::remove(file);
    // That clean load kept a copy, which the next case must not find.
    fs::remove(p.lastGood());
  }
}

// Each case starts three stores in turn: the first creates the file, the second loads it cleanly
// and so makes the copy, and the third meets the damage and has to recover from that copy.
TEST_F(PrefsTest, ADamagedStoreFallsBackToTheCopyOfItsLastCleanLoad) {
  const fs::path lastGood = dir / "prefs.json.lastgood";
  struct Case {
    const char* name;
    std::function<void()> damage;
  };
  const Case cases[] = {
      {"truncated", [&] { write(file, "{\"Coins\": 12"); }},
      {"overwritten", [&] { write(file, std::string("\0\xff\xfe", 3)); }},
      {"a directory", [&] { fs::remove(file), fs::create_directory(file); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a real first launch, so the file, the copy and the quarantined entry of the
    // case before must all go.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // A first launch with no file keeps no copy; the next clean load does.
    {
      FilePrefs p(file);
      EXPECT_FALSE(fs::exists(lastGood));
      p.setInt("Coins", 500);
      p.setInt("house2unlocked", 1);
    }
    {
      FilePrefs p(file);
      EXPECT_EQ(p.getInt("Coins", 0), 500);
      // Saved when p goes out of scope, after the copy was taken at load. The file then says 650
      // and the copy 500, so the recovery below can be told apart from a read of the newer file.
      p.setInt("Coins", 650);
    }
    ASSERT_TRUE(fs::exists(lastGood));
    c.damage();
    LogCapture log;
    {
      FilePrefs p(file);
      // The copy is the store as its last clean load read it.
      EXPECT_EQ(p.all(), (std::map<std::string, int>{{"Coins", 500}, {"house2unlocked", 1}}));
      ASSERT_FALSE(p.quarantined().empty());
      EXPECT_TRUE(fs::exists(fs::symlink_status(p.quarantined()))) << "the damaged file stays";
      ASSERT_EQ(errorsOf(log).size(), 1u);
      EXPECT_NE(errorsOf(log)[0].text.find("the last good copy (2 keys) takes its place"),
                std::string::npos)
          << errorsOf(log)[0].text;
    }
    // Written back, so the next launch loads cleanly.
    LogCapture next;
    // Opening the store once more is the test here: it would log an error if the damaged file had
    // not been replaced.
    EXPECT_EQ(onDisk().at("Coins"), 500);
    EXPECT_TRUE(errorsOf(next).empty());
  }

  // A damaged copy is no fallback: the store starts empty, as before there were copies.
  write(file, "{\"Coins\": 12");
  // The copy is cut short too. Its 9 can still be made out in the text, but must not be salvaged.
  write(lastGood, "{\"Coins\": 9");
  LogCapture log;
  FilePrefs p(file);
  EXPECT_TRUE(p.all().empty());
  ASSERT_EQ(errorsOf(log).size(), 1u);
  EXPECT_NE(errorsOf(log)[0].text.find("starting with an empty store"), std::string::npos);
}

TEST_F(PrefsTest, InvalidValuesAreDroppedByNameConvertibleOnesConvertedAndTheRestKept) {
  struct Case {
    const char* body;
    std::map<std::string, int> kept;
    // The dropped keys, as the error names them; null when nothing is dropped.
    const char* named;
    // What the info lines say of each conversion.
    std::vector<std::string> converted;
  };
  // The bounds are those of a 32-bit int: 2147483647 is kept and 2147483648 is dropped. Booleans
  // and floats without a fraction convert if they fit, so 1e3 gives 1000, while 2.5 and
  // 2147483648.0 are dropped. A string is dropped even when it holds a digit, as "7" does.
  const Case cases[] = {
      {R"({"Coins": 18446744073709551615, "FirstTime": 1})", {{"FirstTime", 1}}, "\"Coins\"", {}},
      {R"({"Coins": 2147483648, "Music": -2147483648, "Volume": 2147483647})",
       {{"Music", INT32_MIN}, {"Volume", 2147483647}},
       "\"Coins\"",
       {}},
      {R"({"Coins": -2147483649, "house1unlocked": 1})", {{"house1unlocked", 1}}, "\"Coins\"", {}},
      {R"({"Coins": 1e40, "a": 0.5, "b": "7", "d": null, "e": [1], "f": {}, "g": 3})",
       {{"g", 3}},
       "\"Coins\", \"a\", \"b\", \"d\", \"e\", \"f\"",
       {}},
      {R"({"Coins": "many"})", {}, "\"Coins\"", {}},
      // A switch converts; the file is still moved aside for the bad ones.
      {R"({"c": true, "h": 2.5, "i": 2147483648.0})",
       {{"c", 1}},
       "\"h\", \"i\"",
       {R"("c": true -> 1)"}},
      // Only conversions: nothing is lost, so nothing is moved aside.
      {R"({"Truck2unlockedhouse1": true, "Music": false, "Coins": 200})",
       {{"Truck2unlockedhouse1", 1}, {"Music", 0}, {"Coins", 200}},
       nullptr,
       {R"("Truck2unlockedhouse1": true -> 1)", R"("Music": false -> 0)"}},
      {R"({"house2unlocked": 1.0, "Coins": 8000.0, "work": -3.0})",
       {{"house2unlocked", 1}, {"Coins", 8000}, {"work", -3}},
       nullptr,
       {R"("house2unlocked": 1.0 -> 1)", R"("Coins": 8000.0 -> 8000)", R"("work": -3.0 -> -3)"}},
      {R"({"Coins": 2147483647.0, "Low": -2147483648.0, "e": 1e3})",
       {{"Coins", 2147483647}, {"Low", INT32_MIN}, {"e", 1000}},
       nullptr,
       {R"("Coins": 2147483647.0 -> 2147483647)", R"("e": 1000.0 -> 1000)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    write(file, c.body);
    LogCapture log;
    {
      FilePrefs p(file);
      EXPECT_EQ(p.all(), c.kept);
      if (c.named) {
        ASSERT_FALSE(p.quarantined().empty()) << "the original is kept as a backup";
        EXPECT_EQ(read(p.quarantined()), c.body);
        fs::remove(p.quarantined());
      } else {
        EXPECT_TRUE(p.quarantined().empty()) << "nothing was lost, so nothing is moved aside";
      }
    }
    // One error covers the whole file, however many keys it names, and a file with conversions
    // alone logs none.
    ASSERT_EQ(errorsOf(log).size(), c.named ? 1u : 0u);
    if (c.named) {
      EXPECT_NE(errorsOf(log)[0].text.find(c.named), std::string::npos) << errorsOf(log)[0].text;
    }
    for (const std::string& l : c.converted) {
      bool found = false;
      for (const auto& line : log.lines()) found = found || line.text.find(l) != std::string::npos;
      EXPECT_TRUE(found) << "no log line says " << l;
    }
    // Rewritten with what was kept, as whole numbers, so the next launch loads cleanly.
    LogCapture next;
    EXPECT_EQ(onDisk(), c.kept);
    // No line of any level may appear. A value still stored as true or 8000.0 would be converted,
    // and logged, again on this load.
    EXPECT_TRUE(next.lines().empty());
  }
}

// Links and leftovers are planted under temporary names before the store opens. Opening must sweep
// those with a suffix, and the saves must neither write through a link nor leave new temporaries.
TEST_F(PrefsTest, SavesNeverFollowALinkAndLeaveNoTemporaryBehind) {
  const fs::path outside = dir / "outside.txt";
  write(outside, "not the game's");
  // The name of the old fixed temporary file, and a dangling link beside it.
  fs::create_symlink(outside, dir / "prefs.json.tmp");
  fs::create_symlink(dir / "nowhere", dir / "prefs.json.tmp-AAAAAA");
  write(dir / "prefs.json.tmp-BBBBBB", "left by a killed save");
  {
    FilePrefs p(file);
    // A plain exists() follows the link and reports false for a dangling one even while it is
    // still there, so the link itself is examined.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "prefs.json.tmp-AAAAAA")));
    EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp-BBBBBB"));
    // The value changes each time, so each flush has something to save and goes through the whole
    // save again.
    for (int i = 0; i < 20; ++i) {
      p.setInt("Coins", i);
      p.flush();
    }
  }
  EXPECT_EQ(read(outside), "not the game's");
  // is_regular_file follows links and would accept a link to a regular file, hence the separate
  // check for one.
  EXPECT_TRUE(fs::is_symlink(file) == false && fs::is_regular_file(file));
  EXPECT_EQ(onDisk()["Coins"], 19);
  int temporaries = 0;
  for (const auto& e : fs::directory_iterator(dir))
    temporaries += e.path().filename().string().starts_with("prefs.json.tmp-");
  // The prefix ends in a dash, so the planted link "prefs.json.tmp" is not counted.
  EXPECT_EQ(temporaries, 0);
}

}  // namespace
}  // namespace hh::test
