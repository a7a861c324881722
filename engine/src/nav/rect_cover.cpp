#include "nav/rect_cover.h"

#include <algorithm>

namespace engine::nav::detail {

std::vector<int> clearance(const std::vector<std::uint8_t>& free, int w, int d) {
  std::vector<int> c(free.size(), 0);
  if (w <= 0 || d <= 0) return c;
  // The two passes of the usual distance transform, on a copy with a ring of zeros around it so
  // that the neighbours need no bounds checks. Row j of the grid is row j + 1 of the copy.
  const std::size_t pw = static_cast<std::size_t>(w) + 2;
  std::vector<int> p(pw * (static_cast<std::size_t>(d) + 2), 0);
  // Without branches: a square that is not free is 0 in the copy and stays 0 (its minimum with
  // anything is 0), and a free one is 1 (0 or 1 in free) times its neighbours' minimum plus one.
  std::vector<int> above(static_cast<std::size_t>(w));
  for (int j = 0; j < d; ++j) {
    const std::uint8_t* f = free.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(w);
    int* row = p.data() + (static_cast<std::size_t>(j) + 1) * pw + 1;
    const int* up = row - pw;
    for (int i = 0; i < w; ++i) above[static_cast<std::size_t>(i)] = std::min(std::min(up[i - 1], up[i]), up[i + 1]);
    for (int i = 0; i < w; ++i)
      row[i] = (std::min(row[i - 1], above[static_cast<std::size_t>(i)]) + 1) * static_cast<int>(f[i] != 0);
  }
  for (int j = d - 1; j >= 0; --j) {
    int* row = p.data() + (static_cast<std::size_t>(j) + 1) * pw + 1;
    const int* down = row + pw;
    for (int i = 0; i < w; ++i) above[static_cast<std::size_t>(i)] = std::min(std::min(down[i - 1], down[i]), down[i + 1]) + 1;
    for (int i = w - 1; i >= 0; --i) row[i] = std::min(row[i], std::min(row[i + 1] + 1, above[static_cast<std::size_t>(i)]));
    std::copy_n(row, w, c.begin() + static_cast<std::ptrdiff_t>(j) * w);
  }
  return c;
}

void coverWithRectangles(const std::vector<std::uint8_t>& free, int w, int d, std::vector<int>& owner,
                         std::vector<SquareBox>& boxes) {
  owner.assign(free.size(), -1);
  boxes.clear();
  if (free.empty()) return;
  const std::vector<int> c = clearance(free, w, d);
  // Seeds by falling clearance, in grid order within one clearance (a counting sort).
  const int top = *std::max_element(c.begin(), c.end());
  std::vector<int> start(static_cast<std::size_t>(top) + 2, 0);
  for (int v : c)
    if (v > 0) ++start[static_cast<std::size_t>(top - v + 1)];
  for (std::size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
  std::vector<int> order(static_cast<std::size_t>(start.back()));
  // Free squares (clearance above 0) not yet in a rectangle are marked kOpen in owner; every one
  // is taken by the end, which leaves -1 on the squares that are not free.
  constexpr int kOpen = -2;
  for (std::size_t k = 0; k < c.size(); ++k)
    if (c[k] > 0) {
      order[static_cast<std::size_t>(start[static_cast<std::size_t>(top - c[k])]++)] = static_cast<int>(k);
      owner[k] = kOpen;
    }
  auto open = [&](int i, int j) { return owner[static_cast<std::size_t>(j * w + i)] == kOpen; };
  auto columnOpen = [&](int i, int j0, int j1) {
    for (int j = j0; j <= j1; ++j)
      if (!open(i, j)) return false;
    return true;
  };
  auto rowOpen = [&](int j, int i0, int i1) {
    for (int i = i0; i <= i1; ++i)
      if (!open(i, j)) return false;
    return true;
  };
  for (int k : order) {
    const int i = k % w, j = k / w;
    if (!open(i, j)) continue;
    // Grow one square at a time on each side in turn (+x, +z, -x, -z) while the new row or
    // column is all open, which keeps the rectangle about as wide as it is long.
    SquareBox b{i, j, i, j};
    bool grows[4] = {true, true, true, true};
    while (grows[0] || grows[1] || grows[2] || grows[3]) {
      if (grows[0] && (grows[0] = b.i1 + 1 < w && columnOpen(b.i1 + 1, b.j0, b.j1))) ++b.i1;
      if (grows[1] && (grows[1] = b.j1 + 1 < d && rowOpen(b.j1 + 1, b.i0, b.i1))) ++b.j1;
      if (grows[2] && (grows[2] = b.i0 > 0 && columnOpen(b.i0 - 1, b.j0, b.j1))) --b.i0;
      if (grows[3] && (grows[3] = b.j0 > 0 && rowOpen(b.j0 - 1, b.i0, b.i1))) --b.j0;
    }
    const int id = static_cast<int>(boxes.size());
    for (int jj = b.j0; jj <= b.j1; ++jj)
      std::fill_n(owner.begin() + (jj * w + b.i0), b.i1 - b.i0 + 1, id);
    boxes.push_back(b);
  }
}

}  // namespace engine::nav::detail
