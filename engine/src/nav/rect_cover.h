// Cutting the free squares of a grid into rectangles for the path search.
#pragma once

#include <cstdint>
#include <vector>

namespace engine::nav::detail {

// Squares [i0, i1] x [j0, j1], inclusive.
struct SquareBox {
  int i0, j0, i1, j1;
};

// Chessboard distance from every free square of a w x d grid to the nearest square that is not
// free (or to outside the grid): 0 on squares that are not free, 1 next to them. The rectangles
// are grown from the highest values first.
std::vector<int> clearance(const std::vector<std::uint8_t>& free, int w, int d);

// Covers the free squares of a w x d grid (free[j * w + i] != 0) with disjoint rectangles and
// writes the rectangle of every square into owner (-1 where not free). Rectangles are grown
// from the squares farthest from anything blocked first, so open ground gets a few large ones
// and the small pieces stay next to the obstacles; a path across open ground then crosses few
// rectangles. Deterministic for a given grid.
void coverWithRectangles(const std::vector<std::uint8_t>& free, int w, int d, std::vector<int>& owner,
                         std::vector<SquareBox>& boxes);

}  // namespace engine::nav::detail
