/*
 * Writes event lines to real files in a scratch folder and reads them back to check that records
 * survive sessions, failures and torn endings. An EventFile is opened on a path, takes lines
 * directly or through the sink it gives to a recorder, and is closed by leaving its block. The
 * tests compare the whole text, so a lost newline or a glued record shows up.
 */
#include <gtest/gtest.h>

#include "support/scratch_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "native/event_file.h"

namespace fs = std::filesystem;

namespace {

using native::EventFile;

class NativeEvents : public ::testing::Test {
 protected:
  // dir is made from scratch, so scratch has to stay declared before it.
  NativeEvents() : scratch("caper-events"), dir(scratch.path()) {}
  // A file that does not exist reads as empty text, which the torn-line test relies on.
  static std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  testing_support::ScratchDir scratch;
  fs::path dir;
};

TEST_F(NativeEvents, RecorderLinesAreAppendedAcrossSessions) {
  const fs::path file = dir / "nested" / "events.jsonl";
  {
    EventFile events(file);  // creates the folder
    engine::EventRecorder recorder;
    recorder.setSink(events.sink());
    recorder.initialize();
    recorder.trackEvent("af_level", {{"af_level", "7"}});
    // Each line is on disk as soon as it is sent, not when the file closes.
    EXPECT_EQ(readText(file),
              "{\"service\":\"analytics\",\"init\":true}\n"
              "{\"service\":\"attribution\",\"name\":\"af_level\",\"params\":{\"af_level\":\"7\"}}\n");
  }
  {
    // Opening the same path again must add to the two lines of the first session, not replace
    // them.
    EventFile events(file);
    EXPECT_TRUE(events.append(R"({"service":"analytics","status":"Complete","name":"1"})"));
    EXPECT_TRUE(events.error().empty());
  }
  const std::string text = readText(file);
  // The search starts before the final newline and so finds the one that ends the second line;
  // what follows is the last record.
  EXPECT_EQ(text.substr(text.rfind('\n', text.size() - 2) + 1),
            "{\"service\":\"analytics\",\"status\":\"Complete\",\"name\":\"1\"}\n");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
}

TEST_F(NativeEvents, BadLinesAndFailuresSayWhereAndWhat) {
  EventFile events(dir / "events.jsonl");
  // A newline inside a record would split it in two, so the line is refused before anything is
  // written.
  EXPECT_THROW(events.append("two\nlines"), std::invalid_argument);
  EXPECT_EQ(readText(dir / "events.jsonl"), "");

  // A full disk: the line is refused, counted, and the first failure kept.
  EventFile full("/dev/full");
  EXPECT_FALSE(full.append("{}"));
  EXPECT_FALSE(full.append("{}"));
  EXPECT_EQ(full.failedLines(), 2);
  EXPECT_NE(full.error().find("/dev/full"), std::string::npos) << full.error();
  EXPECT_NE(full.error().find("No space left"), std::string::npos) << full.error();

  std::ofstream(dir / "plain") << "x";
  try {
    // "plain" is a file, so it cannot serve as a folder. The constructor must throw and name the
    // full path.
    EventFile blocked(dir / "plain" / "events.jsonl");
    ADD_FAILURE() << "opened a file under a plain file";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find((dir / "plain" / "events.jsonl").string()), std::string::npos) << e.what();
  }
}

TEST_F(NativeEvents, ATornLastLineIsMovedAsideAndNoRecordIsGluedOntoIt) {
  struct Case {
    // What the file holds before opening, what must stay in it, and what must move to the ".torn"
    // file, there closed with a newline.
    std::string before, kept, torn;
  };
  const std::string longLine = "{\"service\":\"x\",\"pad\":\"" + std::string(9000, 'p') + "\"}\n";
  const Case cases[] = {
      {"{\"a\":1}\n{\"se", "{\"a\":1}\n", "{\"se\n"},
      {"{\"se", "", "{\"se\n"},                                      // nothing whole at all
      {longLine + "{\"b\":", longLine, "{\"b\":\n"},                 // the newline lies blocks back
      {"{\"a\":1}\n", "{\"a\":1}\n", ""},                           // a clean file is left alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before.substr(0, 40));
    const fs::path file = dir / "events.jsonl";
    fs::remove(file);
    // Cleared for each row, or the last one, which expects no torn text, would read what an
    // earlier row left.
    fs::remove(dir / "events.jsonl.torn");
    std::ofstream(file, std::ios::binary) << c.before;
    {
      EventFile events(file);
      EXPECT_EQ(events.recovered().empty(), c.torn.empty()) << events.recovered();
      EXPECT_TRUE(events.append(R"({"service":"attribution","name":"af_level"})"));
    }
    EXPECT_EQ(readText(file), c.kept + "{\"service\":\"attribution\",\"name\":\"af_level\"}\n");
    EXPECT_EQ(readText(dir / "events.jsonl.torn"), c.torn);
  }
}

TEST_F(NativeEvents, DefaultPathSitsInTheDataFolder) {
  const char* old = std::getenv("XDG_DATA_HOME");
  // Copied, because setenv may invalidate the pointer that getenv returned.
  const std::string saved = old ? old : "";
  ::setenv("XDG_DATA_HOME", "/srv/data", 1);
  EXPECT_EQ(EventFile::defaultPath(), fs::path("/srv/data/campus-caper/events.jsonl"));
  // An unset variable is unset again rather than left empty, so later tests see the environment
  // unchanged.
  if (old) ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
