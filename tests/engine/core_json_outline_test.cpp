// A JSON object read piece by piece along its outline is the document read whole; what the
// outline cannot cut is left to be read whole.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/json_text.h"

namespace {

using Json = nlohmann::ordered_json;

// The document put together from the pieces the outline names.
Json fromPieces(const std::string& text, const engine::JsonOutline& outline) {
  Json root = Json::object();
  auto piece = [&](std::size_t b, std::size_t e) { return Json::parse(text.substr(b, e - b)); };
  for (const auto& m : outline.members) {
    if (!m.isArray) {
      root[m.key] = piece(m.begin, m.end);
      continue;
    }
    Json& list = root[m.key] = Json::array();
    for (auto [b, e] : m.elements) list.push_back(piece(b, e));
  }
  return root;
}

TEST(JsonOutline, PiecesMakeTheWholeDocument) {
  std::ifstream in(std::string(CAPER_SOURCE_DIR) + "/scenes/campus.json", std::ios::binary);
  std::ostringstream campus;
  campus << in.rdbuf();
  for (const std::string& text : {
           campus.str(),
           std::string("{}"),
           std::string(" \r\n\t{ \"a\" : [ ] , \"b\":[[1,[2]],{\"]\":\"[\\\"\"}] ,\"c\":-1.5e3,\"d\":null}\n"),
           std::string(R"({"k\u00e9y":"v","objects":[{"id":"x"},"s",true,3]})"),
       }) {
    SCOPED_TRACE(text.substr(0, 60));
    auto outline = engine::outlineJsonObject(text);
    ASSERT_TRUE(outline);
    EXPECT_EQ(fromPieces(text, *outline), Json::parse(text));
  }
}

TEST(JsonOutline, LeavesToTheParserWhatItCannotCut) {
  for (const char* text : {
           "", "[1,2]", "\xEF\xBB\xBF{}", R"({"a":1} x)", R"({"a":1,"a":2})", R"({"a":1 "b":2})", R"({"a":[1 2]})",
           R"({"a":[1,]})", R"({"a":)", R"({"a":"open)", R"({"a":[1,2)", R"({a:1})",
       }) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(engine::outlineJsonObject(text));
  }
}

}  // namespace
