// The recording format: what a session writes reads back as the same events, compactly, and a
// damaged file is refused with the byte where it goes wrong.
#include "host/recording.h"

#include <gtest/gtest.h>

namespace {

using host::RecordingEvent;
using host::TouchAction;

// Writes a session that mixes runs of frames, two fingers, an odd frame time, a hash and two
// views, then parses the bytes and compares event by event. The expectations address events by
// index, so a call added in the middle shifts the table and each fixed index after it.
TEST(Recording, WhatIsWrittenReadsBackInOrder) {
  host::RecordingHeader header{0xfedcba9876543210ull, "loading", {{"Money", 250}, {"LockedZone2", 1}}};
  host::RecordingWriter w(header);
  w.view(390, 844);
  const float sixtieth = host::ticksToSeconds(4);
  for (int i = 0; i < 100; ++i) w.frame(sixtieth);  // one run
  w.touch(TouchAction::Down, 123456789012LL, 200, 700);  // a large browser id gets slot 0
  w.frame(sixtieth);
  w.touch(TouchAction::Move, 123456789012LL, 203, 690);
  w.touch(TouchAction::Down, -1, 50, 60);                // a second finger: slot 1
  w.frame(0.0123f);                                      // not whole ticks: kept exactly
  w.touch(TouchAction::Up, 123456789012LL, 203, 690);
  w.touch(TouchAction::Cancel, -1, 51, 61);
  w.touch(TouchAction::Down, 7, 10, 10);                 // slot 0 is free again
  w.frame(sixtieth);
  w.hash(0x0123456789abcdefull);
  w.view(844, 390, {47, 47, 21, 0});  // turned, with a notch at the side
  // 100 frames in the run, then one after the first touch, one of 0.0123 s and one before the hash
  // make 103.
  EXPECT_EQ(w.frameCount(), 103u);

  // The detail is handed over as 64-bit values but reads back as 32-bit ones: the low half stays,
  // so 0x1111111122222222 returns as 0x22222222.
  const host::Recording r = host::parseRecording(w.bytes({0x1111111122222222ull, 5}));
  EXPECT_EQ(r.header.seed, header.seed);
  EXPECT_EQ(r.header.scene, "loading");
  EXPECT_EQ(r.header.store, header.store);

  using K = RecordingEvent::Kind;
  // A Step stands where the frame time changes, not before each run. The single frame after the
  // first touch has none because it still lasts a sixtieth, while 0.0123 s and the return to a
  // sixtieth each bring one.
  struct Want {
    K kind;
    std::uint64_t n;  // frames: count; touch: slot
    int x, y;
  } want[] = {{K::View, 0, 0, 0},          {K::Step, 0, 0, 0},        {K::Frames, 100, 0, 0},
              {K::Touch, 0, 200, 700},     {K::Frames, 1, 0, 0},      {K::Touch, 0, 203, 690},
              {K::Touch, 1, 50, 60},       {K::Step, 0, 0, 0},        {K::Frames, 1, 0, 0},
              {K::Touch, 0, 203, 690},     {K::Touch, 1, 51, 61},     {K::Touch, 0, 10, 10},
              {K::Step, 0, 0, 0},          {K::Frames, 1, 0, 0},      {K::Hash, 0, 0, 0},
              {K::View, 0, 0, 0},          {K::Parts, 0, 0, 0}};
  // Fatal on purpose: the loop indexes want by the position in r.events, so unequal lengths would
  // read past its end.
  ASSERT_EQ(r.events.size(), std::size(want));
  for (std::size_t i = 0; i < r.events.size(); ++i) {
    const RecordingEvent& e = r.events[i];
    ASSERT_EQ(e.kind, want[i].kind) << "event " << i;
    if (e.kind == K::Frames) {
      EXPECT_EQ(e.count, want[i].n) << "event " << i;
    }
    if (e.kind == K::Touch) {
      EXPECT_EQ(e.slot, want[i].n) << "event " << i;
      EXPECT_EQ(e.x, want[i].x) << "event " << i;
      EXPECT_EQ(e.y, want[i].y) << "event " << i;
    }
  }
  EXPECT_EQ(r.events[1].dt, sixtieth);
  EXPECT_EQ(r.events[7].dt, 0.0123f);
  EXPECT_EQ(r.events[9].action, TouchAction::Up);
  EXPECT_EQ(r.events[10].action, TouchAction::Cancel);
  EXPECT_EQ(r.events[14].hash, 0x0123456789abcdefull);
  EXPECT_EQ(r.events[15].width, 844.0f);
  EXPECT_EQ(r.events[15].insets, (host::ViewInsets{47, 47, 21, 0}));
  // The first view was given without insets and must read back with the default ones.
  EXPECT_EQ(r.events[0].insets, host::ViewInsets{});
  EXPECT_EQ(r.events[16].parts, (std::vector<std::uint32_t>{0x22222222u, 5u}));
}

TEST(Recording, IdleFramesAndDragsAreCheap) {
  host::RecordingWriter idle({});
  for (int i = 0; i < 3600; ++i) idle.frame(host::ticksToSeconds(4));
  // The size of a recording without events, taken off below so that the limits measure the events
  // alone.
  const std::size_t base = host::RecordingWriter({}).bytes().size();
  EXPECT_LT(idle.bytes().size() - base, 8u);  // a minute without input

  host::RecordingWriter drag({});
  drag.touch(TouchAction::Down, 0, 100, 100);
  for (int i = 0; i < 3600; ++i) {
    // x climbs from 100 to 139 and y from 100 to 124 before each jumps back, so the drag mixes
    // steps of one pixel with larger ones.
    drag.touch(TouchAction::Move, 0, 100 + i % 40, 100 + i % 25);
    drag.frame(host::ticksToSeconds(4));
  }
  EXPECT_LT(drag.bytes().size() - base, 3600u * 5 / 2);  // a minute of dragging: under 2.5 bytes a frame
  // And it reads back as the same moves and frames.
  const host::Recording r = host::parseRecording(drag.bytes());
  // Counts are summed because one Frames event can stand for many frames.
  std::uint64_t frames = 0;
  const RecordingEvent* lastTouch = nullptr;
  for (const RecordingEvent& e : r.events) {
    if (e.kind == RecordingEvent::Kind::Frames) frames += e.count;
    if (e.kind == RecordingEvent::Kind::Touch) lastTouch = &e;
  }
  EXPECT_EQ(frames, 3600u);
  ASSERT_NE(lastTouch, nullptr);
  EXPECT_EQ(lastTouch->action, TouchAction::Move);
  // The last i is 3599, which gives x = 100 + 39 and y = 100 + 24.
  EXPECT_EQ(lastTouch->x, 100 + 3599 % 40);
  EXPECT_EQ(lastTouch->y, 100 + 3599 % 25);
}

TEST(Recording, DamagedFilesAreRefusedWithWhereAndWhat) {
  host::RecordingWriter w({});
  w.view(390, 844);
  w.touch(TouchAction::Down, 0, 100, 100);
  w.frame(host::ticksToSeconds(4));
  const std::string good = w.bytes();
  // Each input breaks at another stage: the signature, a record cut short, the header cut short, a
  // record code after a good end, and a complete two-byte header "{}" that lacks its seed.
  struct Case {
    std::string bytes;
    const char* message;
  } cases[] = {
      {"hello", "not a Campus Caper recording"},
      {good.substr(0, good.size() - 3), "ends in the middle of a record"},
      {good.substr(0, 12), "ends inside a block"},
      {good + "\x1f", "unknown record"},
      {std::string("CAPERREC\x01\x02{}", 12), "no \"seed\""},
  };
  for (const Case& c : cases) {
    try {
      host::parseRecording(c.bytes);
      // Reached when parsing did not throw; the loop still goes on to the remaining cases.
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const host::RecordingError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("byte "), std::string::npos) << e.what();
    }
  }
}

}  // namespace
