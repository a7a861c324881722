// caper replay on a recorded campus session: the hashes it checks, where it stops, what it says
// when the state differs, and the scenario it writes out.
#include "native/replay.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "host/recording.h"
#include "native/scenario.h"
#include "support/scratch_dir.h"

namespace {

using host::TouchAction;

// A phone-sized view, a few idle frames, a drag across the lower screen (the joystick's area)
// and a rest; `endHash` is written after the last frame, `parts` as its detail.
std::string campusRecording(std::uint64_t endHash, const std::vector<std::uint64_t>& parts = {}) {
  host::RecordingWriter w({5, "campus", {{"Money", 40}}});
  w.view(390, 844);
  const float dt = host::ticksToSeconds(4);
  for (int i = 0; i < 20; ++i) w.frame(dt);
  w.touch(TouchAction::Down, 11, 195, 650);
  w.frame(dt);
  for (int i = 1; i <= 90; ++i) {
    w.touch(TouchAction::Move, 11, 195 + (i < 45 ? i : 45), 650 - i / 2);
    w.frame(dt);
  }
  w.touch(TouchAction::Up, 11, 240, 605);
  for (int i = 0; i < 30; ++i) w.frame(dt);
  w.hash(endHash);
  return w.bytes(parts);
}

struct Outcome {
  int status;
  std::string out, err;
};

Outcome replay(const std::string& bytes, native::ReplayOptions options = {}) {
  options.repoRoot = CAPER_SOURCE_DIR;
  std::ostringstream out, err;
  int status = native::replayBytes(bytes, "session.rec", options, out, err);
  return {status, out.str(), err.str()};
}

native::Json firstLine(const std::string& text) { return native::Json::parse(text.substr(0, text.find('\n'))); }

TEST(Replay, ChecksTheRecordedHashAndStopsWhereItDiffers) {
  // A wrong hash: the replay stops there, with the frame and both hashes.
  Outcome wrong = replay(campusRecording(0, std::vector<std::uint64_t>(3, 0)));
  ASSERT_EQ(wrong.status, 1) << wrong.err;
  native::Json line = firstLine(wrong.out);
  EXPECT_EQ(line["frame"], 141);
  EXPECT_EQ(line["differs"]["recorded"], "0000000000000000");
  EXPECT_NE(wrong.err.find("session.rec: frame 141"), std::string::npos) << wrong.err;
  // The detail names the parts that differ, in state order.
  EXPECT_EQ(line["differs"]["parts"][0].get<std::string>().rfind("object 0 ", 0), 0u) << line;
  EXPECT_NE(wrong.err.find("it differs in: object 0"), std::string::npos) << wrong.err;

  // With the hash the game reaches, the replay runs to the end and says so.
  const std::string replayed = line["differs"]["replayed"];
  Outcome right = replay(campusRecording(std::stoull(replayed, nullptr, 16)));
  ASSERT_EQ(right.status, 0) << right.err;
  native::Json summary = firstLine(right.out);
  EXPECT_EQ(summary["frames"], 141);
  EXPECT_EQ(summary["checkpoints"], 1);
  EXPECT_EQ(summary["hash"], replayed);
}

TEST(Replay, AnEarlierDifferenceIsNamedByTheDetailWhereTheRecordingWasSaved) {
  // A wrong hash half way, the right one and its detail at the end (all zeros: every part differs).
  host::RecordingWriter w({5, "campus", {}});
  w.view(390, 844);
  for (int i = 0; i < 30; ++i) w.frame(host::ticksToSeconds(4));
  w.hash(42);
  for (int i = 0; i < 30; ++i) w.frame(host::ticksToSeconds(4));
  Outcome o = replay(w.bytes(std::vector<std::uint64_t>(2, 0)));
  ASSERT_EQ(o.status, 1) << o.err;
  native::Json line = firstLine(o.out);
  EXPECT_EQ(line["frame"], 30);
  EXPECT_EQ(line["detail"]["frame"], 60);
  // The recording's two parts differ, and the replay has more.
  ASSERT_EQ(line["detail"]["parts"].size(), 3u);
  EXPECT_EQ(line["detail"]["parts"][2].get<std::string>().rfind("the replay has more parts", 0), 0u);
  EXPECT_NE(o.err.find("session.rec: frame 30"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("at frame 60, where the recording holds the detail, it differs in: object 0 "),
            std::string::npos) << o.err;
}

TEST(Replay, UntilStopsAtTheTimeAndPrintsThere) {
  native::ReplayOptions options;
  options.until = 0.5;
  options.prints = {native::parseExpr("store.Money"), native::parseExpr("scene")};
  Outcome o = replay(campusRecording(0), options);
  ASSERT_EQ(o.status, 0) << o.err;  // the wrong hash lies beyond the stop
  native::Json at = firstLine(o.out);
  EXPECT_EQ(at["frame"], 30);
  EXPECT_EQ(at["values"]["store.Money"], 40);
  EXPECT_EQ(at["values"]["scene"], "campus");
}

TEST(Replay, WritesAScenarioThatReachesTheSameHashes) {
  Outcome first = replay(campusRecording(0));
  const std::string replayed = firstLine(first.out)["differs"]["replayed"];
  testing_support::ScratchDir dir;
  native::ReplayOptions options;
  options.scenarioOut = dir.path() / "session.json";
  Outcome o = replay(campusRecording(std::stoull(replayed, nullptr, 16)), options);
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");  // a steady frame time and one screen: no caveats

  native::RunOptions run;
  run.repoRoot = CAPER_SOURCE_DIR;
  std::ostringstream out, err;
  EXPECT_EQ(native::runScenarioFile(*options.scenarioOut, run, out, err), 0) << err.str() << out.str();
  EXPECT_NE(out.str().find(replayed), std::string::npos) << out.str();
}

TEST(Replay, BadFilesAreRefused) {
  Outcome o = replay("not a recording");
  EXPECT_EQ(o.status, 2);
  EXPECT_NE(o.err.find("session.rec: recording, byte 0"), std::string::npos) << o.err;
  host::RecordingWriter w({1, "no_such_scene", {}});
  Outcome missing = replay(w.bytes());
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("no_such_scene"), std::string::npos) << missing.err;
}

}  // namespace
