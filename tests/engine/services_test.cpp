/*
 * Exercises the in-memory settings store, the UTF-8 check, the event recorder, the debug log and
 * the bundle of pointers that hands them to other code, without loading a scene. Each test builds
 * its own objects, so nothing passes from one test to the next. Text goes in through the setters
 * and event calls, which throw on malformed UTF-8, and is read back through getters, kept lists
 * and a sink callback. The bundle test then writes through the pointers and reads from the owning
 * object to show that both reach the same members.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/services/services.h"
#include "engine/services/utf8.h"

namespace {

using engine::EventRecorder;
using engine::MemorySettingsStore;
using engine::ProgressionStatus;

// A missing key and a stored 0 both read as 0 from getInt, so hasKey is what tells them apart.
TEST(ServicesStore, AbsentKeysReadZeroAndWritesReplace) {
  MemorySettingsStore store;
  EXPECT_EQ(store.getInt("Money"), 0);
  EXPECT_FALSE(store.hasKey("Money"));

  store.setInt("Money", -40);
  store.setInt("Money", 1200);
  store.setInt("LockedZone2", 0);
  EXPECT_EQ(store.getInt("Money"), 1200);
  EXPECT_TRUE(store.hasKey("LockedZone2"));  // a stored 0 is still a key
  EXPECT_EQ(store.getInt("money"), 0);       // keys are case sensitive
  // The count is of setInt calls, not of keys: two writes to Money and one to LockedZone2 make 3,
  // though two keys are held.
  EXPECT_EQ(store.writeCount(), 3);
  const std::map<std::string, int, std::less<>> expected{{"LockedZone2", 0}, {"Money", 1200}};
  EXPECT_EQ(store.all(), expected);

  // Values given to the constructor are starting state and do not count as writes.
  MemorySettingsStore seeded({{"Inst", 3}});
  EXPECT_EQ(seeded.getInt("Inst"), 3);
  EXPECT_EQ(seeded.writeCount(), 0);
}

// Many keys that look alike to the lookup (same length, same first, middle and last letters)
// and more of them than the table first holds: each still reads back its own value, misses
// read 0, and the sorted view holds every key once.
TEST(ServicesStore, LookalikeKeysAndGrowthKeepEveryValue) {
  MemorySettingsStore store;
  std::map<std::string, int, std::less<>> expected;
  for (int i = 0; i < 200; ++i) {
    // Starting at 100000 keeps the number at six digits, so the lengths stay equal; a bare i would
    // give "k9k" and "k10k".
    const std::string key = "k" + std::to_string(100000 + i) + "k";  // "k100000k" to "k100199k"
    // Values run from -300 to 1093 and differ for each key, so finding the wrong entry shows. None
    // is 0, since 300 is not a multiple of 7, so a lost key shows too.
    store.setInt(key, i * 7 - 300);
    expected[key] = i * 7 - 300;
  }
  for (const std::string& key : {std::string("LockedZone2"), std::string("LockedZone12"), std::string("")}) {
    store.setInt(key, 1);
    expected[key] = 1;
  }
  // The sixth key held 5 * 7 - 300 = -265 until now; the new value must replace it without adding
  // an entry.
  store.setInt("k100005k", 42);  // rewriting one moves nothing
  expected["k100005k"] = 42;
  for (const auto& [key, value] : expected) EXPECT_EQ(store.getInt(key), value) << key;
  // This key has the same shape as the stored ones but lies past "k100199k", so it must miss among
  // its lookalikes.
  EXPECT_EQ(store.getInt("k100999k"), 0);
  EXPECT_FALSE(store.hasKey("LockedZone13"));
  EXPECT_EQ(store.all(), expected);
}

TEST(ServicesStore, KeysMustBeUtf8) {
  // Covers sequences of one to four bytes, up to U+10FFFF, the highest code point. The length 10
  // is spelled out because a string built from the bare literal would stop at the embedded null.
  const std::vector<std::string> good{"", "Money", "caf\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
                                      std::string("nul\0inside", 10), "\xF4\x8F\xBF\xBF"};
  // In order: a lead byte alone, overlong forms of two and three bytes, a surrogate, a value above
  // U+10FFFF, a five-byte form, a stray continuation byte and a cut-off sequence.
  const std::vector<std::string> bad{"\xC3", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                                     "\xF8\x88\x80\x80\x80", "ab\x80", "\xE2\x82"};
  MemorySettingsStore store;
  for (const std::string& key : good) {
    EXPECT_TRUE(engine::isValidUtf8(key)) << key;
    EXPECT_NO_THROW(store.setInt(key, 1));
  }
  for (const std::string& key : bad) {
    EXPECT_FALSE(engine::isValidUtf8(key)) << key;
    EXPECT_THROW(store.setInt(key, 1), std::invalid_argument);
  }
  // The result is a byte offset: 'a' and 'b' take 0 and 1, so the stray byte is at 2.
  EXPECT_EQ(engine::firstInvalidUtf8("ab\x80"), 2u);
  // Equal sizes show that the refused keys left no entry behind.
  EXPECT_EQ(store.all().size(), good.size());
  EXPECT_THROW(MemorySettingsStore({{"\xFF", 1}}), std::invalid_argument);
}

TEST(ServicesEvents, RecordsAndLinesHaveTheDocumentedForms) {
  EventRecorder recorder;
  std::vector<std::string> lines;
  recorder.setSink([&](const std::string& line) { lines.push_back(line); });

  recorder.initialize();
  recorder.progressionEvent(ProgressionStatus::Complete, "1");
  recorder.progressionEvent(ProgressionStatus::Start, "0");
  recorder.trackEvent("af_level", {{"af_level", "2"}});
  recorder.trackEvent("odd \"name\"", {});

  // The lines are compared as text, so key order, spacing and escaping matter here; the records
  // below are compared as parsed JSON values.
  const std::vector<std::string> expectedLines{
      R"({"service":"analytics","init":true})",
      R"({"service":"analytics","status":"Complete","name":"1"})",
      R"({"service":"analytics","status":"Start","name":"0"})",
      R"({"service":"attribution","name":"af_level","params":{"af_level":"2"}})",
      R"({"service":"attribution","name":"odd \"name\"","params":{}})",
  };
  EXPECT_EQ(lines, expectedLines);

  ASSERT_EQ(recorder.records().size(), expectedLines.size());
  for (std::size_t i = 0; i < expectedLines.size(); ++i) {
    EXPECT_EQ(recorder.records()[i], nlohmann::json::parse(expectedLines[i])) << i;
  }

  recorder.clear();
  EXPECT_TRUE(recorder.records().empty());
  recorder.setSink({});
  recorder.initialize();  // no sink: recorded only
  EXPECT_EQ(recorder.records().size(), 1u);
  EXPECT_EQ(lines.size(), expectedLines.size());
}

// The bad bytes are tried as a progression name, an event name, a parameter value and a parameter
// key. Neither the record list nor the sink may see an event that was refused.
TEST(ServicesEvents, NonUtf8TextIsRejectedBeforeRecording) {
  EventRecorder recorder;
  int sinkCalls = 0;
  recorder.setSink([&](const std::string&) { ++sinkCalls; });
  EXPECT_THROW(recorder.progressionEvent(ProgressionStatus::Start, "\xFF"), std::invalid_argument);
  EXPECT_THROW(recorder.trackEvent("\xC3", {}), std::invalid_argument);
  EXPECT_THROW(recorder.trackEvent("af_level", {{"af_level", "\xE2\x82"}}), std::invalid_argument);
  EXPECT_THROW(recorder.trackEvent("af_level", {{"\x80", "2"}}), std::invalid_argument);
  EXPECT_TRUE(recorder.records().empty());
  EXPECT_EQ(sinkCalls, 0);
}

TEST(ServicesLog, KeepsLinesInOrderAndFeedsTheSink) {
  engine::DebugLog log;
  log.log("before the sink");
  std::vector<std::string> seen;
  // "echoed" does not equal "echo", so the nested call goes one level deep and stops. The outer
  // line must already be stored when the sink runs, or "echoed" would come before "echo" in the
  // log.
  log.setSink([&](const std::string& line) {
    seen.push_back(line);
    if (line == "echo") log.log("echoed");  // a sink may log in turn
  });
  log.log("Your Current Money is1200");
  log.log("echo");
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"before the sink", "Your Current Money is1200", "echo", "echoed"}));
  // Setting a sink does not replay earlier lines, so "before the sink" is missing here.
  EXPECT_EQ(seen, (std::vector<std::string>{"Your Current Money is1200", "echo", "echoed"}));
  log.clear();
  EXPECT_TRUE(log.lines().empty());
}

TEST(ServicesBundle, MemoryServicesWiresItsOwnMembers) {
  engine::MemoryServices owned(77);
  // The bundle holds pointers into owned, so owned has to outlive it.
  const engine::Services s = owned.services();
  EXPECT_EQ(s.store, &owned.store);
  EXPECT_EQ(s.analytics, &owned.events);
  EXPECT_EQ(s.attribution, &owned.events);
  EXPECT_EQ(s.log, &owned.log);
  EXPECT_EQ(s.random, &owned.random);

  s.store->setInt("Money", 5);
  s.analytics->initialize();
  s.attribution->trackEvent("af_level", {{"af_level", "13"}});
  EXPECT_EQ(owned.store.getInt("Money"), 5);
  // One recorder serves both the analytics and the attribution pointer, so a call through each
  // makes two records.
  EXPECT_EQ(owned.events.records().size(), 2u);

  // A second generator with the same seed must give the same first number, which also shows that
  // the calls above drew nothing from the bundle's generator.
  engine::Random reference(77);
  EXPECT_EQ(s.random->nextU32(), reference.nextU32());

  const engine::Services empty{};
  EXPECT_EQ(empty.store, nullptr);
  EXPECT_EQ(empty.random, nullptr);
}

}  // namespace
