// The campus scene's text, read from the source tree, for benchmarks that load it.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace bench {

inline std::string campusText() {
  std::ifstream in(std::string(CAPER_SOURCE_DIR) + "/scenes/campus.json", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace bench
