// A seeded campus run, pinned by its state hash: a change of behaviour anywhere in the game or
// the engine shows as a changed hash. When the change is intended, write the new pin with
//   CAPER_UPDATE_PIN=1 build/ci/caper_tests --gtest_filter='PinnedHash.*'
// and commit tests/native/fixtures/campus_pinned_run.hash with the change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "native/scenario.h"
#include "native/scenario_path.h"

namespace {

const std::string kDir = std::string(CAPER_SOURCE_DIR) + "/tests/native/fixtures/";

TEST(PinnedHash, SeededCampusRunEndsInThePinnedState) {
  native::RunOptions options;
  options.repoRoot = CAPER_SOURCE_DIR;
  std::ostringstream out, err;
  ASSERT_EQ(native::runScenarioFile(kDir + "campus_pinned_run.json", options, out, err), 0) << err.str();
  const std::string hash = native::Json::parse(out.str())["values"]["hash"].get<std::string>();

  const std::string pinFile = kDir + "campus_pinned_run.hash";
  if (const char* update = std::getenv("CAPER_UPDATE_PIN"); update && std::string(update) == "1") {
    std::ofstream(pinFile) << hash << "\n";
    std::cout << "pinned " << hash << " in " << pinFile << "\n";
    return;
  }
  std::ifstream in(pinFile);
  std::string pinned;
  in >> pinned;
  EXPECT_EQ(hash, pinned) << "the seeded campus run ends in another state; if that is intended, run with "
                             "CAPER_UPDATE_PIN=1 to pin the new hash";
}

}  // namespace
