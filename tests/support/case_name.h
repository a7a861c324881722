// Names for parameterised test cases, made from a case's description: letters and digits kept,
// every run of anything else one underscore. The names read in `ctest -N` and stay the same from
// build to build (printing a case's bytes gave addresses).
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace testing_support {

inline std::string caseName(std::string_view what) {
  std::string name;
  bool gap = false;
  for (char c : what) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      if (gap && !name.empty()) name += '_';
      name += c;
      gap = false;
    } else {
      gap = true;
    }
  }
  return name;
}

// A name generator for INSTANTIATE_TEST_SUITE_P over cases with a `what` description.
struct NamedByWhat {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return caseName(info.param.what);
  }
};

}  // namespace testing_support
