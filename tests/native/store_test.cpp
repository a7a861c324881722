/*
 * Exercises a store of named integers kept in one JSON file, on a real disk: loading, writing at a
 * limited pace, bad files and sudden death of the writer. A changed value makes the store dirty,
 * and tick(), flush() or the destructor then writes the whole file through a temporary that is
 * renamed into place. The tests therefore check the store's answers, the file's text and the names
 * in the folder together, so that a leftover temporary shows up. The fixture gives each test a
 * scratch folder of its own. The last group runs the writer in a child process, kills it and opens
 * what it left.
 */
#include <gtest/gtest.h>

#include "support/scratch_dir.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "native/file_settings_store.h"

namespace fs = std::filesystem;

namespace {

using native::FileSettingsStore;
using Values = std::map<std::string, int, std::less<>>;

using testing_support::ScratchDir;

// Reads the bytes unchanged, so a file kept aside can be compared exactly. A file that cannot be
// opened gives an empty string.
std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Replaces whatever the file held. The stream closes on return, so the text is in place before a
// store opens the file. The folder has to exist already.
void writeText(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

// Parses the file without going through the store, as an independent check. A missing or broken
// file throws here, so it cannot pass for an empty store.
Values readValues(const fs::path& p) { return nlohmann::json::parse(readText(p)).get<Values>(); }

// Sorted, because a directory is listed in no particular order and the tests compare the whole
// list.
std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Sets an environment variable for the length of a scope, or removes it when the value is null,
// and puts the earlier state back at the end.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied into a string before the variable changes, since the pointer from getenv may not
    // outlive the setenv below.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  // Keeps the pointer and not a copy, so the name must outlive the object; the tests pass string
  // literals.
  const char* name_;
  // Empty when the variable was not set at all, which is different from being set to an empty
  // string; the destructor needs this to choose between setenv and unsetenv.
  std::optional<std::string> old_;
};

class NativeStore : public ::testing::Test {
 protected:
  // Has to be declared before `file`, which is built from its path, because members are
  // initialised in the order they are declared.
  ScratchDir dir;
  fs::path file = dir.path() / "settings.json";
};

TEST_F(NativeStore, MissingFileStartsEmptyAndValuesSurviveARestart) {
  {
    // The inner scope ends the store's life before the file is read, so this checks the write done
    // by the destructor, with no call to flush() or tick().
    FileSettingsStore store(file);
    EXPECT_TRUE(store.loadError().empty());
    EXPECT_TRUE(store.all().empty());
    EXPECT_FALSE(fs::exists(file));  // nothing written until there is something to write
    store.setInt("Money", 1200);
    store.setInt("LockedZone2", 1);
    store.setInt("Deraction", -7);
  }  // the destructor flushes
  EXPECT_EQ(readValues(file), (Values{{"Deraction", -7}, {"LockedZone2", 1}, {"Money", 1200}}));

  FileSettingsStore again(file);
  EXPECT_TRUE(again.loadError().empty());
  EXPECT_EQ(again.getInt("Money"), 1200);
  // A key that was not stored reads as 0; hasKey() is what tells a stored 0 from a missing one.
  EXPECT_EQ(again.getInt("Inst"), 0);
  EXPECT_TRUE(again.hasKey("Deraction"));
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"settings.json"});  // no temporary left behind
}

// Keys are data, never parts of a path: odd text stays inside the one file.
TEST_F(NativeStore, ArbitraryKeysAreEscapedAndRoundTrip) {
  // The length 7 is needed for the key with a NUL inside, since a plain literal would end at
  // "nul". The set also covers the empty key and both ends of the int range.
  const Values odd{{"../../etc/passwd", 1}, {"a/b\\c", 2}, {"quote\"d", 3}, {"line\nbreak", 4},
                   {std::string("nul\0key", 7), 5}, {"\xF0\x9F\x8E\xB8", 6}, {"", 7},
                   {"min", INT_MIN}, {"max", INT_MAX}};
  {
    FileSettingsStore store(file);
    for (const auto& [key, value] : odd) store.setInt(key, value);
    store.flush();
  }
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"settings.json"});
  FileSettingsStore again(file);
  EXPECT_TRUE(again.loadError().empty()) << again.loadError();
  EXPECT_EQ(again.all(), odd);
  // The byte C3 opens a two-byte UTF-8 character and "(" cannot finish it. Such a key is refused
  // when it is set, before it can get in the way of writing the file.
  EXPECT_THROW(again.setInt("\xC3(", 1), std::invalid_argument);
}

TEST_F(NativeStore, TickWritesAtMostOncePerSecondWhileDirty) {
  FileSettingsStore store(file);
  store.tick(10.0);  // clean: nothing to write
  EXPECT_FALSE(fs::exists(file));

  store.setInt("Money", 1);
  store.tick(10.1);  // first change goes out at once
  EXPECT_EQ(readValues(file).at("Money"), 1);

  // One moment in the run: a `set` of 0 means that no value is stored at that step, and `onDisk`
  // is what the file must hold after the tick.
  struct Step { double now; int set; int onDisk; };
  // The last write was at 10.1, so 11.09 is still 0.99 s away and 11.1 is a full second. The 3 set
  // at 11.09 does not reach the disk, because 4 has replaced it by the time a write is due.
  const Step steps[] = {
      {10.5, 2, 1},   // within the second after the last write: held back
      {11.09, 3, 1},  // still within it
      {11.1, 4, 4},   // a second later: written
      {11.2, 0, 4},   // nothing changed since
      {14.0, 0, 4},   // still clean
      {14.1, 5, 5},   // long after the last write: at once
      {5.0, 6, 6},    // the clock went backwards: do not wait for it to catch up
  };
  for (const Step& s : steps) {
    if (s.set != 0) store.setInt("Money", s.set);
    store.tick(s.now);
    EXPECT_EQ(readValues(file).at("Money"), s.onDisk) << "at " << s.now;
  }

  // Writing the value already held changes nothing, so a deleted file is not recreated.
  fs::remove(file);
  // The file already held 6 from the tick at 5.0. At 100.0 a write would long be allowed, so a
  // missing file can only mean that the store did not count this as a change.
  store.setInt("Money", 6);
  store.tick(100.0);
  EXPECT_FALSE(fs::exists(file));

  // flush() writes at once and counts as a write for the next tick.
  store.setInt("Money", 7);
  // This writes 7 at once. The flush that follows is given no time, yet the 9 is held back at
  // 100.9 and goes out at 101.2, one second after this tick.
  store.tick(100.2);
  store.setInt("Money", 8);
  store.flush();
  EXPECT_EQ(readValues(file).at("Money"), 8);
  store.setInt("Money", 9);
  store.tick(100.9);
  EXPECT_EQ(readValues(file).at("Money"), 8);
  store.tick(101.2);
  EXPECT_EQ(readValues(file).at("Money"), 9);

  // Comparisons of order with NaN are false, so such a time could not be placed before or after
  // the last write.
  EXPECT_THROW(store.tick(std::nan("")), std::invalid_argument);
}

TEST_F(NativeStore, CreatesItsFolderAndReportsWriteFailures) {
  const fs::path nested = dir.path() / "a" / "b" / "settings.json";
  {
    FileSettingsStore store(nested);
    store.setInt("Inst", 2);
    store.flush();
    EXPECT_TRUE(store.writeError().empty()) << store.writeError();
  }
  EXPECT_EQ(readValues(nested).at("Inst"), 2);

  // A plain file where the folder should be: the write fails, the change stays pending.
  writeText(dir.path() / "blocker", "x");
  const fs::path blocked = dir.path() / "blocker" / "settings.json";
  FileSettingsStore store(blocked);
  std::vector<std::string> warnings;
  // Collects the warnings, so the test can count them: one for a whole run of failures, and
  // another only after a write has succeeded in between.
  store.setWarningSink([&](const std::string& line) { warnings.push_back(line); });
  store.setInt("Money", 3);
  store.tick(0.0);
  store.setInt("Inst", 4);
  store.tick(1.0);  // fails again: said once for the whole run of failures
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("progress cannot be saved: " + blocked.string() + ": cannot create folder"),
            std::string::npos) << warnings[0];
  // Both keys are listed, though they were set before different attempts: a key stays unsaved
  // until a write that includes it succeeds.
  EXPECT_EQ(store.unsavedKeys(), (std::set<std::string, std::less<>>{"Inst", "Money"}));
  EXPECT_EQ(store.unsavedReason(), store.writeError());
  EXPECT_TRUE(store.dirty());
  EXPECT_NE(store.writeError().find(blocked.string()), std::string::npos) << store.writeError();
  EXPECT_NE(store.writeError().find("cannot create folder"), std::string::npos) << store.writeError();

  // Once the way is clear the next attempt, a second later, succeeds.
  fs::remove(dir.path() / "blocker");
  // Failed attempts count for the pace as well. The last one was at 1.0, so 1.5 is too early even
  // though the way is clear, and 2.0 is the next try.
  store.tick(1.5);
  EXPECT_FALSE(fs::exists(blocked));
  store.tick(2.0);
  EXPECT_FALSE(store.dirty());
  EXPECT_TRUE(store.writeError().empty());
  EXPECT_EQ(store.unsavedReason(), "");
  EXPECT_TRUE(store.unsavedKeys().empty());
  EXPECT_EQ(readValues(blocked).at("Money"), 3);
  EXPECT_EQ(readValues(blocked).at("Inst"), 4);

  // A later failure, after a success, is said again.
  fs::remove(blocked);
  fs::create_directories(blocked);  // a folder where the file goes: the rename fails
  // The folder for the file exists this time, so the attempt gets as far as the rename, which
  // cannot put a file in the place of a folder.
  store.setInt("Money", 5);
  store.flush();
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_NE(warnings[1].find("cannot rename"), std::string::npos) << warnings[1];
}

TEST_F(NativeStore, CorruptFilesAreReportedKeptAsideAndNeverOverwritten) {
  struct Case { std::string content; const char* problem; };
  // The object is level 1 and the first bracket, at column 10, is level 2, so level 65, the first
  // beyond the limit, is at column 73. Text this deep is meant to be stopped by the limit and not
  // by running out of stack.
  const std::string deep = "{\"Money\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
  // Valid JSON with a value of one mebibyte, there to show that the message quotes just the start
  // of it.
  const std::string huge = "{\"Money\":\"" + std::string(1 << 20, 'x') + "\"}";
  // Numbers written as 3.0 or 1e3 are refused although they are whole, because JSON reads them as
  // floating point. The range cases lie one step outside what 32 bits hold. 18446744073709551616
  // is 2 to the 64th, too large for the parser's integers, so it is reported as not an integer and
  // not as out of range.
  const Case cases[] = {
      {deep, "not valid JSON: line 1, column 73: nested deeper than 64 levels"},
      {"{\"Money\": 1e400}", "not valid JSON: line 1, column 11: the number 1e400 is too large for a double (at Money)"},
      {huge, "key \"Money\" holds \"xxxx"},
      // The parser's own message quotes what it read last: only its start is kept.
      {"{\"Money\": \"" + std::string(10000, 'x') + "\\q\"}", "not valid JSON: parse error"},
      {"{\"Money\": 12", "not valid JSON: parse error at line 1, column 13"},
      {"", "not valid JSON"},
      {"{\"Money\": 1}\n{\"Inst\": 2}", "not valid JSON"},
      {"[1, 2]", "holds a JSON array, not an object of integers"},
      {"7", "holds a JSON number, not an object of integers"},
      {"{\"Money\": \"12\"}", "key \"Money\" holds \"12\", not an integer"},
      {"{\"Money\": 1.5}", "key \"Money\" holds 1.5, not an integer"},
      {"{\"Money\": 3.0}", "key \"Money\" holds 3.0, not an integer"},
      {"{\"Money\": 1e3}", "key \"Money\" holds 1000.0, not an integer"},
      {"{\"Money\": true}", "key \"Money\" holds true, not an integer"},
      {"{\"Money\": null}", "key \"Money\" holds null, not an integer"},
      {"{\"Money\": {\"a\": 1}}", "not an integer"},
      {"{\"Money\": 2147483648}", "key \"Money\" holds 2147483648, outside the 32-bit range"},
      {"{\"Money\": -2147483649}", "key \"Money\" holds -2147483649, outside the 32-bit range"},
      {"{\"Money\": 18446744073709551616}", "not an integer"},
      {"{\"Money\": 1, \"Money\": 2}", "key \"Money\" appears more than once"},
      {"{\"\xFF\": 1}", "not valid JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content.substr(0, 80));
    // Clears the files of the case before, so that the bad file is kept aside as number 1 each
    // time.
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
    writeText(file, c.content);
    const fs::path aside = dir.path() / "settings.json.corrupt-1";
    {
      FileSettingsStore store(file);
      EXPECT_NE(store.loadError().find(file.string() + ": "), std::string::npos) << store.loadError();
      EXPECT_NE(store.loadError().find(c.problem), std::string::npos) << store.loadError();
      EXPECT_NE(store.loadError().find("kept aside as " + aside.string()), std::string::npos) << store.loadError();
      // The message quotes the start of the value, never the whole of a huge one.
      EXPECT_LT(store.loadError().size(), 400u) << store.loadError().substr(0, 400);
      EXPECT_EQ(store.keptAsidePath(), aside);
      EXPECT_TRUE(store.all().empty());
      // The store stays usable after a bad load: it starts empty, and the path is free again
      // because the bad file was moved away, so this value goes into a new file.
      store.setInt("Money", 50);
      store.flush();
    }
    // The file kept aside must match byte for byte, so that whatever can be rescued from it is
    // still there.
    EXPECT_EQ(readText(aside), c.content);
    EXPECT_EQ(readValues(file), (Values{{"Money", 50}}));
  }
}

TEST_F(NativeStore, ASymlinkedFileStaysALinkAndItsTargetIsUpdated) {
  fs::create_directories(dir.path() / "elsewhere");
  writeText(dir.path() / "elsewhere" / "real.json", "{\"Money\": 1}");
  // A relative link is resolved from the folder that holds the link, not from the current one.
  fs::create_symlink(fs::path("elsewhere") / "real.json", file);
  {
    FileSettingsStore store(file);
    EXPECT_EQ(store.getInt("Money"), 1);
    store.setInt("Money", 2);
    store.flush();
    EXPECT_EQ(store.writeError(), "");
  }
  // Renaming a temporary onto the link's own path would put a plain file in its place.
  // symlink_status looks at the link itself, where status would follow it to the target.
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file)));
  EXPECT_EQ(readValues(dir.path() / "elsewhere" / "real.json").at("Money"), 2);
  // The temporary used for the write must be gone from the target's folder as well.
  EXPECT_EQ(namesIn(dir.path() / "elsewhere"), std::vector<std::string>{"real.json"});
}

// Opening a store is enough to move a bad file away. Numbers 1 and 2 go to the first two. With 4
// already taken by another file, the third gets the gap at 3 and the fourth has to skip to 5, so
// existing files are not overwritten.
TEST_F(NativeStore, EachCorruptFileTakesTheLowestFreeNumber) {
  writeText(file, "first bad");
  { FileSettingsStore store(file); }
  writeText(file, "second bad");
  { FileSettingsStore store(file); }
  writeText(dir.path() / "settings.json.corrupt-4", "someone else's");
  writeText(file, "third bad");
  { FileSettingsStore store(file); }
  writeText(file, "fourth bad");
  FileSettingsStore store(file);
  EXPECT_EQ(store.keptAsidePath(), dir.path() / "settings.json.corrupt-5");

  EXPECT_EQ(readText(dir.path() / "settings.json.corrupt-1"), "first bad");
  EXPECT_EQ(readText(dir.path() / "settings.json.corrupt-2"), "second bad");
  EXPECT_EQ(readText(dir.path() / "settings.json.corrupt-3"), "third bad");
  EXPECT_EQ(readText(dir.path() / "settings.json.corrupt-4"), "someone else's");
  EXPECT_EQ(readText(dir.path() / "settings.json.corrupt-5"), "fourth bad");
}

TEST_F(NativeStore, UnreadableFileIsKeptAside) {
  // The folder is moved aside with its contents, which the check for "inner" shows, and that frees
  // the path for a real file.
  fs::create_directories(file / "inner");  // a folder where the file should be
  FileSettingsStore store(file);
  EXPECT_NE(store.loadError().find("cannot be read"), std::string::npos) << store.loadError();
  EXPECT_TRUE(fs::is_directory(dir.path() / "settings.json.corrupt-1" / "inner"));
  store.setInt("Money", 1);
  store.flush();
  EXPECT_EQ(readValues(file).at("Money"), 1);
}

TEST_F(NativeStore, CorruptFileThatCannotBeMovedIsLeftAloneAndNothingIsSaved) {
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  writeText(file, "{broken");
  // Without write permission on the folder the file can still be read but not renamed, so the
  // store sees that it is broken and cannot move it away.
  fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
  {
    FileSettingsStore store(file);
    EXPECT_FALSE(store.writable());
    EXPECT_NE(store.loadError().find("could not be kept aside"), std::string::npos) << store.loadError();
    store.setInt("Money", 9);
    // With the permission back a write would now succeed. That the file stays as it was therefore
    // shows the store holding back by itself, through flush(), tick() and the destructor. It also
    // lets the scratch folder be cleaned up.
    fs::permissions(dir.path(), fs::perms::owner_all);
    store.flush();
    store.tick(50.0);
  }
  EXPECT_EQ(readText(file), "{broken");
}

TEST_F(NativeStore, TemporaryFilesOfDeadWritersAreRemoved) {
  // Makes a process id that belongs to no running process. The child has to be waited for, since
  // until then it still counts as an existing process.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // Leaves without running exit handlers or flushing buffers copied from the parent, which would
  // otherwise repeat the test program's output.
  if (child == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);

  const fs::path dead = dir.path() / ("settings.json.tmp-" + std::to_string(child));
  // The parent of the test process is running, so its file could belong to a writer still at work
  // and has to stay.
  const fs::path alive = dir.path() / ("settings.json.tmp-" + std::to_string(::getppid()));
  // The process is dead, but the temporary belongs to another file's store, which this one must
  // leave alone.
  const fs::path other = dir.path() / ("other.json.tmp-" + std::to_string(child));
  for (const fs::path& p : {dead, alive, other}) writeText(p, "{\"Mon");
  // Opening the store is what removes leftovers; no write is needed.
  FileSettingsStore store(file);
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(alive));
  EXPECT_TRUE(fs::exists(other));
}

// An XDG_DATA_HOME that is empty or relative counts as not set, so the path falls back to
// .local/share under HOME. With neither variable set there is nowhere to put the file, and the
// call throws.
TEST_F(NativeStore, DefaultPathFollowsXdgThenHome) {
  struct Case { const char* xdg; const char* home; const char* expected; };
  const Case cases[] = {
      {"/data", "/home/u", "/data/campus-caper/settings.json"},
      {nullptr, "/home/u", "/home/u/.local/share/campus-caper/settings.json"},
      {"", "/home/u", "/home/u/.local/share/campus-caper/settings.json"},
      {"relative/dir", "/home/u", "/home/u/.local/share/campus-caper/settings.json"},
  };
  for (const Case& c : cases) {
    // Made anew for each case and undone at the end of it, so no case sees the variables of the
    // one before.
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(FileSettingsStore::defaultPath(), fs::path(c.expected)) << (c.xdg ? c.xdg : "(unset)");
  }
  ScopedEnv xdg("XDG_DATA_HOME", nullptr);
  ScopedEnv home("HOME", nullptr);
  EXPECT_THROW(FileSettingsStore::defaultPath(), std::runtime_error);
}

// A writer killed at any moment leaves either the older or the newer complete
// file. The child writes states 1, 2, 3, ... (each a flush of 300 keys all holding
// the state number) and reports through a pipe; the parent kills it with SIGKILL.
class NativeStoreKill : public NativeStore {
 protected:
  // With many keys that all hold the same number, a file that is cut short or mixes two writes
  // shows up as a missing key or an odd value.
  static constexpr int kKeys = 300;
  using Stage = FileSettingsStore::WriteStage;

  // Runs the writer in a child. With `stopAt`, the child reports once when write
  // number `stopAt->first` reaches the stage and waits there to be killed;
  // otherwise it reports every finished write and the kill comes after `reports`.
  // Returns the last state the child reported as finished.
  int writeAndKill(std::optional<std::pair<int, Stage>> stopAt, int reports) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
      ::close(fds[0]);
      FileSettingsStore store(file);
      int state = 0;
      if (stopAt) {
        // The probe refers to `state` itself, so on each call it sees the number of the write in
        // progress.
        store.setWriteProbe([&](Stage stage) {
          if (state != stopAt->first || stage != stopAt->second) return;
          // At every stage, even after the rename, this write has not yet returned from flush(),
          // so the last finished one is the state before it.
          const int finished = state - 1;
          if (::write(fds[1], &finished, sizeof finished) != sizeof finished) ::_exit(3);
          // Waits at exactly this stage, so the kill cannot land earlier or later. The loop is
          // there because pause() returns after a handled signal.
          for (;;) ::pause();
        });
      }
      // Uses the outer variable and does not declare a new one, which would leave the probe
      // looking at 0.
      for (state = 1;; ++state) {
        for (int k = 0; k < kKeys; ++k) store.setInt("key" + std::to_string(k), state);
        store.flush();
        if (!store.writeError().empty()) ::_exit(4);
        // Reports after flush() has returned without an error, so a number the parent reads stands
        // for a state already on disk.
        if (!stopAt && ::write(fds[1], &state, sizeof state) != sizeof state) ::_exit(3);
      }
    }
    ::close(fds[1]);
    int reported = 0;
    for (int i = 0; i < reports; ++i) {
      // The parent has closed its own writing end above, so if the child dies early this read
      // returns 0 bytes and the loop ends, where it would otherwise wait for good.
      if (::read(fds[0], &reported, sizeof reported) != static_cast<ssize_t>(sizeof reported)) break;
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(fds[0]);
    // An exit by itself means the child gave up: status 3 when it could not report through the
    // pipe, 4 when the store could not write.
    EXPECT_TRUE(WIFSIGNALED(status)) << "the writer exited by itself with " << WEXITSTATUS(status);
    return reported;
  }

  // The file on disk after the kill: absent (nothing finished yet) or complete,
  // and reopening it is clean and leaves no temporary behind. Returns its state.
  int checkSurvivor() {
    // 0 stands for no file at all. The later check of key0 holds for that case too, since a
    // missing key reads as 0.
    int state = 0;
    if (fs::exists(file)) {
      const Values onDisk = readValues(file);
      EXPECT_EQ(onDisk.size(), static_cast<std::size_t>(kKeys));
      state = onDisk.begin()->second;
      for (const auto& [key, value] : onDisk) EXPECT_EQ(value, state) << key;
    }
    // The killed child may have left its temporary behind. It has been waited for and counts as
    // dead, so opening the store removes the file, and the folder is listed after that.
    FileSettingsStore reopened(file);
    EXPECT_TRUE(reopened.loadError().empty()) << reopened.loadError();
    EXPECT_EQ(reopened.getInt("key0"), state);
    const std::vector<std::string> expected =
        state == 0 ? std::vector<std::string>{} : std::vector<std::string>{"settings.json"};
    EXPECT_EQ(namesIn(dir.path()), expected);
    return state;
  }

  // One test kills several writers in the same folder, so each has to start without the files of
  // the one before.
  void reset() {
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
  }
};

TEST_F(NativeStoreKill, KillAtEachStageOfAWriteLeavesTheOldOrTheNewFile) {
  struct Case { int write; Stage stage; bool newFile; };
  // Up to the rename the old file must survive, and from the rename on the new one. For write 1
  // the old state is no file at all; for write 3 it is state 2.
  const Case cases[] = {
      {1, Stage::TemporaryOpened, false},  {1, Stage::TemporaryWritten, false},
      {1, Stage::TemporarySynced, false},  {1, Stage::Renamed, true},
      {3, Stage::TemporaryOpened, false},  {3, Stage::TemporaryWritten, false},
      {3, Stage::TemporarySynced, false},  {3, Stage::Renamed, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("write " + std::to_string(c.write) + " stage " + std::to_string(static_cast<int>(c.stage)));
    reset();
    const int finished = writeAndKill(std::make_pair(c.write, c.stage), 1);
    EXPECT_EQ(finished, c.write - 1);
    // Killed in write 3 after the rename, the child reports 2 as finished but the file holds 3. At
    // the three stages before it the file still holds 2.
    EXPECT_EQ(checkSurvivor(), c.newFile ? c.write : c.write - 1);
  }
}

TEST_F(NativeStoreKill, KillWhileWritingFreelyLeavesACompleteRecentFile) {
  for (int reports : {1, 2, 5, 13, 40}) {
    SCOPED_TRACE(reports);
    reset();
    // The child does not wait to be killed here and may finish more writes after the last report
    // read. The file can therefore be newer than the reported state, which is why the check below
    // allows more.
    const int finished = writeAndKill(std::nullopt, reports);
    EXPECT_EQ(finished, reports);
    EXPECT_GE(checkSurvivor(), finished);  // a finished write is never lost
  }
}

}  // namespace
