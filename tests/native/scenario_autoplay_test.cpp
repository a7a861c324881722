// The autoplay bot plays the campus from an empty store to zone 13 through the joystick and
// taps alone, and `caper play` reports each purchase and a summary.
#include <gtest/gtest.h>

#include "support/scratch_dir.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "native/scenario_play.h"
#include "native/scenario_path.h"

namespace fs = std::filesystem;

namespace {

using testing_support::ScratchDir;

// Runs the bot until zone 13 is bought, then checks the outcome twice: in the printed report and
// in the store file. The scratch folder starts without a store file, which is what makes the store
// empty.
TEST(ScenarioAutoplayTest, ReachesZoneThirteenFromAnEmptyStore) {
  ScratchDir dir;
  native::PlayOptions options;
  options.autoplay = true;
  options.untilZone = 13;
  options.storeFile = dir.path() / "progress.json";
  options.repoRoot = CAPER_SOURCE_DIR;
  std::ostringstream out, err;
  ASSERT_EQ(native::play(options, out, err), 0) << out.str() << err.str();

  // A line per purchase, zones in order; then the summary.
  std::string text = out.str();
  // The time and balance may vary, and the balance may be negative; the captured group is the zone
  // number.
  std::regex zoneLine(R"(t [0-9]+\.[0-9]{2} s: zone ([0-9]+) bought, balance -?[0-9]+)");
  // The first zone to be bought is 2. Each matching line must carry the next number, so twelve
  // purchases leave the counter at 14, and a missing or repeated zone fails.
  int expected = 2;
  // The iterator refers to text and zoneLine instead of copying them, so both must be named
  // variables that outlive the loop.
  for (auto it = std::sregex_iterator(text.begin(), text.end(), zoneLine); it != std::sregex_iterator(); ++it)
    EXPECT_EQ(std::stoi((*it)[1]), expected++) << text;
  EXPECT_EQ(expected, 14) << text;
  for (const char* what : {": speed-up bought", ": bodyguard bought", ": wedgie upgrade bought", ": pants-pull upgrade bought",
                           "zones bought 12 (2 3 4 5 6 7 8 9 10 11 12 13)\n", "\npranks ", "\nframes per wall-clock second "})
    EXPECT_NE(text.find(what), std::string::npos) << what << "\n" << text;

  // What the game saved, flushed to the file as the run ended.
  std::ifstream in(dir.path() / "progress.json");
  native::Json saved = native::Json::parse(in);
  // The default of 0 turns an absent key into a failed comparison that names the zone, not an
  // exception.
  for (int zone = 2; zone <= 13; ++zone) EXPECT_EQ(saved.value("LockedZone" + std::to_string(zone), 0), 1) << zone;
  EXPECT_EQ(saved.value("active", 0), 1);
  EXPECT_EQ(saved.value("pantactive", 0), 1);
  EXPECT_EQ(saved.value("Deraction", 0), 3);
}

// Covers the endings short of success: status 1 when the time runs out before the zone is bought,
// and status 2 when the run cannot start. Two seconds at 60 frames each give the 120 frames in the
// summary.
TEST(ScenarioAutoplayTest, PlainPlayRunsTheClockAndStopsShortOfAnUnboughtZone) {
  native::PlayOptions options;
  options.seconds = 2;
  options.untilZone = 2;
  options.repoRoot = CAPER_SOURCE_DIR;
  std::ostringstream out, err;
  EXPECT_EQ(native::play(options, out, err), 1);
  EXPECT_NE(out.str().find("game time 2.00 s (120 frames)\nbalance 0\nzones bought 0\n"), std::string::npos) << out.str();
  EXPECT_EQ(err.str(), "caper play: zone 2 was not bought within 2 s of game time\n");

  // The same options are reused with one change at a time, while the streams are new so that
  // earlier output cannot satisfy a search.
  options.scene = "no_such_scene";
  std::ostringstream out2, err2;
  EXPECT_EQ(native::play(options, out2, err2), 2);
  EXPECT_NE(err2.str().find("no_such_scene"), std::string::npos) << err2.str();

  // A scene can be given as a file path as well as by name. This one loads, but has no
  // PlayerController for the bot.
  options.scene = std::string(CAPER_SOURCE_DIR) + "/tests/native/fixtures/scenario_yard.json";
  options.autoplay = true;
  std::ostringstream out3, err3;
  EXPECT_EQ(native::play(options, out3, err3), 2);
  EXPECT_NE(err3.str().find("autoplay needs the campus: the scene has no PlayerController"), std::string::npos)
      << err3.str();
}

// Both faults sit in one file and both must be reported by one call, so the check may not stop at
// the first. The index in objects[1] counts from 0 and points at the second object.
TEST(ScenarioAutoplayTest, CheckReportsEachProblemOfASceneFile) {
  ScratchDir dir;
  fs::path bad = dir.path() / "bad.json";
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // checked.
  std::ofstream(bad) << R"({"objects": [{"id": "a", "components": {"Nope": {}}}, {"id": "a"}]})";
  std::ostringstream err;
  EXPECT_EQ(native::checkSceneFile(bad.string(), CAPER_SOURCE_DIR, err), 2);
  EXPECT_NE(err.str().find("bad.json: object \"a\": duplicate id (objects[1])\n"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("bad.json: object \"a\", component Nope: unknown component type\n"), std::string::npos)
      << err.str();

  std::ostringstream fine, missing;
  EXPECT_EQ(native::checkSceneFile("campus", CAPER_SOURCE_DIR, fine), 0) << fine.str();
  EXPECT_EQ(fine.str(), "");
  EXPECT_EQ(native::checkSceneFile("nothing_here", CAPER_SOURCE_DIR, missing), 2);
  EXPECT_NE(missing.str().find("caper check: cannot read"), std::string::npos) << missing.str();
}

TEST(ScenarioAutoplayTest, PlayThatCannotSaveSaysSoOnceAndEndsWithStatusFour) {
  // A plain file where the store's folder should be: every write fails, as on a full disk.
  ScratchDir dir;
  std::ofstream(dir.path() / "blocker") << "x";
  native::PlayOptions options;
  options.autoplay = true;
  options.untilZone = 2;
  options.storeFile = dir.path() / "blocker" / "settings.json";
  options.repoRoot = CAPER_SOURCE_DIR;
  std::ostringstream out, err;
  // Status 4 sets a failed save apart from a missed zone (1) and a run that could not start (2),
  // even though the zone was bought.
  EXPECT_EQ(native::play(options, out, err), 4) << err.str();
  const std::string text = err.str();
  const std::string warning = "caper: progress cannot be saved: " + options.storeFile->string() + ": cannot create folder";
  EXPECT_NE(text.find(warning), std::string::npos) << text;
  // The first and last occurrence coincide when there is just one. Both would also be equal if the
  // text were absent, which the check above rules out.
  EXPECT_EQ(text.find(warning), text.rfind(warning)) << "said more than once:\n" << text;
  EXPECT_NE(text.find("caper play: progress was not saved (Deraction, LockedZone2, Money): "), std::string::npos)
      << text;
  // The run itself went on to buy the zone.
  EXPECT_NE(out.str().find("zones bought 1 (2)"), std::string::npos) << out.str();
}

}  // namespace
