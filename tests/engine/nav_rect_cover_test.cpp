// Cutting free squares into rectangles: the clearance that orders the seeds, checked against its
// plain definition, and the cover itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "nav/rect_cover.h"

namespace {

using engine::nav::detail::clearance;
using engine::nav::detail::coverWithRectangles;
using engine::nav::detail::SquareBox;

// Chessboard distance to the nearest square that is not free, the outside of the grid counting
// as not free, by looking at every square.
std::vector<int> clearanceByDefinition(const std::vector<std::uint8_t>& free, int w, int d) {
  std::vector<int> c(free.size(), 0);
  for (int j = 0; j < d; ++j)
    for (int i = 0; i < w; ++i) {
      if (free[static_cast<std::size_t>(j * w + i)] == 0) continue;
      int best = std::min({i + 1, j + 1, w - i, d - j});
      for (int jj = 0; jj < d; ++jj)
        for (int ii = 0; ii < w; ++ii)
          if (free[static_cast<std::size_t>(jj * w + ii)] == 0) best = std::min(best, std::max(std::abs(ii - i), std::abs(jj - j)));
      c[static_cast<std::size_t>(j * w + i)] = best;
    }
  return c;
}

// Grids of several shapes and densities: open ground, scattered blocks, one row or column.
std::vector<std::vector<std::uint8_t>> sampleGrids(std::mt19937& rng, int w, int d) {
  std::vector<std::vector<std::uint8_t>> grids;
  for (double blocked : {0.0, 0.02, 0.1, 0.4, 0.9}) {
    std::bernoulli_distribution isBlocked(blocked);
    std::vector<std::uint8_t> f(static_cast<std::size_t>(w * d));
    for (auto& v : f) v = isBlocked(rng) ? 0 : 1;
    grids.push_back(f);
  }
  return grids;
}

TEST(NavRectCover, ClearanceIsTheChessboardDistanceToBlockedSquares) {
  std::mt19937 rng(7);
  const int shapes[][2] = {{1, 1}, {1, 9}, {9, 1}, {2, 3}, {17, 11}, {30, 24}};
  for (const auto& s : shapes)
    for (const auto& f : sampleGrids(rng, s[0], s[1]))
      ASSERT_EQ(clearance(f, s[0], s[1]), clearanceByDefinition(f, s[0], s[1])) << s[0] << " x " << s[1];
}

TEST(NavRectCover, RectanglesCoverEveryFreeSquareOnce) {
  std::mt19937 rng(11);
  const int w = 40, d = 33;
  for (const auto& f : sampleGrids(rng, w, d)) {
    std::vector<int> owner;
    std::vector<SquareBox> boxes;
    coverWithRectangles(f, w, d, owner, boxes);
    std::vector<int> count(f.size(), 0);
    for (std::size_t b = 0; b < boxes.size(); ++b)
      for (int j = boxes[b].j0; j <= boxes[b].j1; ++j)
        for (int i = boxes[b].i0; i <= boxes[b].i1; ++i) {
          const std::size_t k = static_cast<std::size_t>(j * w + i);
          ++count[k];
          EXPECT_EQ(owner[k], static_cast<int>(b));
        }
    for (std::size_t k = 0; k < f.size(); ++k) {
      EXPECT_EQ(count[k], f[k] != 0 ? 1 : 0) << "square " << k;
      if (f[k] == 0) {
        EXPECT_EQ(owner[k], -1);
      }
    }
  }
}

}  // namespace
