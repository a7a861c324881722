// Path search. Paths run in the walkable ground shrunk by half a cell, which is the union of the
// free corner squares (squares between four cell centres whose four cells are walkable). The
// free squares are cut into rectangles, a best-first search (A*, each rectangle closed once)
// finds a chain of rectangles from start to goal, and the path is pulled tight (funnel) through
// that chain.
// Every point of the shrunk ground lies at least half a cell from any blocked cell, so no leg
// touches one, and the corners of a pulled path land on cell centres.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/nav/nav_grid.h"
#include "nav/hop_crossings.h"
#include "nav/nav_check.h"
#include "nav/rect_cover.h"
#include "nav/segment_walk.h"

namespace engine::nav {

namespace {

float distance2d(Vec2 a, Vec2 b) { return (a - b).magnitude(); }

// Twice the signed area of triangle a, b, c: positive when c lies to the left of a->b
// (counter-clockwise in the x-z plane).
float cross2d(Vec2 a, Vec2 b, Vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

bool samePoint(Vec2 a, Vec2 b) { return (a - b).sqrMagnitude() < 1e-12f; }

Vec2 join(bool alongZ, float across, float along) { return alongZ ? Vec2{across, along} : Vec2{along, across}; }

}  // namespace

std::size_t NavGrid::rectangleCount() const {
  ensureGraph();
  return graph_.rects.size();
}

void NavGrid::ensureGraph() const {
  Graph& g = graph_;
  if (!g.dirty) return;
  g.dirty = false;
  const int w = std::max(0, width_ - 1), d = std::max(0, depth_ - 1);
  g.width = w;
  g.depth = d;
  g.rectOf.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(d), -1);
  g.rects.clear();
  g.links.clear();
  auto freeSquare = [&](int i, int j) {
    return walkableAt(i, j) && walkableAt(i + 1, j) && walkableAt(i, j + 1) && walkableAt(i + 1, j + 1);
  };
  std::vector<std::uint8_t> free(g.rectOf.size());
  for (int j = 0; j < d; ++j)
    for (int i = 0; i < w; ++i) free[static_cast<std::size_t>(j * w + i)] = freeSquare(i, j);

  std::vector<detail::SquareBox> boxes;
  detail::coverWithRectangles(free, w, d, g.rectOf, boxes);
  for (const detail::SquareBox& b : boxes) g.rects.push_back({b.i0, b.j0, b.i1, b.j1, 0, 0, -1});

  // Links: runs of one neighbour along each side of each rectangle.
  for (std::size_t r = 0; r < g.rects.size(); ++r) {
    Rect& rect = g.rects[r];
    rect.firstLink = static_cast<int>(g.links.size());
    auto scan = [&](int side, int fixed, int from, int to, bool alongX) {
      int runStart = from, runRect = -1;
      for (int k = from; k <= to + 1; ++k) {
        int other = -1;
        if (k <= to) {
          int ix = alongX ? k : fixed, iz = alongX ? fixed : k;
          if (ix >= 0 && iz >= 0 && ix < w && iz < d) other = g.rectOf[static_cast<std::size_t>(iz * w + ix)];
        }
        if (other != runRect) {
          if (runRect >= 0) g.links.push_back({static_cast<int>(r), runRect, side, runStart, k - 1});
          runRect = other;
          runStart = k;
        }
      }
    };
    scan(0, rect.i1 + 1, rect.j0, rect.j1, false);
    scan(1, rect.i0 - 1, rect.j0, rect.j1, false);
    scan(2, rect.j1 + 1, rect.i0, rect.i1, true);
    scan(3, rect.j0 - 1, rect.i0, rect.i1, true);
    // Pinch points: a free square touching this rectangle only at a corner (the two squares
    // beside that corner are not free) is reached through the corner point itself.
    auto squareRect = [&](int i, int j) {
      return i >= 0 && j >= 0 && i < w && j < d ? g.rectOf[static_cast<std::size_t>(j * w + i)] : -1;
    };
    const int cornerI[4] = {rect.i1 + 1, rect.i0 - 1, rect.i1 + 1, rect.i0 - 1};
    const int cornerJ[4] = {rect.j1 + 1, rect.j1 + 1, rect.j0 - 1, rect.j0 - 1};
    for (int c = 0; c < 4; ++c) {
      int i = cornerI[c], j = cornerJ[c];
      int beside1 = squareRect(i, c < 2 ? rect.j1 : rect.j0), beside2 = squareRect(c % 2 == 0 ? rect.i1 : rect.i0, j);
      int other = squareRect(i, j);
      if (other >= 0 && beside1 < 0 && beside2 < 0) g.links.push_back({static_cast<int>(r), other, 4 + c, 0, 0});
    }
    rect.linkCount = static_cast<int>(g.links.size()) - rect.firstLink;
  }

  // Connected components, so that unreachable goals are refused without a search.
  std::vector<int> stack;
  int component = 0;
  for (std::size_t r = 0; r < g.rects.size(); ++r) {
    if (g.rects[r].component >= 0) continue;
    g.rects[r].component = component;
    stack.push_back(static_cast<int>(r));
    while (!stack.empty()) {
      const Rect& cur = g.rects[stack.back()];
      stack.pop_back();
      for (int l = cur.firstLink; l < cur.firstLink + cur.linkCount; ++l) {
        Rect& next = g.rects[g.links[l].to];
        if (next.component < 0) {
          next.component = component;
          stack.push_back(g.links[l].to);
        }
      }
    }
    ++component;
  }
  g.edges.clear();
  g.linkPortals.clear();
  for (const Link& l : g.links) {
    const EdgeLine e = edgeLine(g.rects[l.from], l);
    g.edges.push_back(e);
    const Vec2 lo = join(e.alongZ, e.at, e.lo), hi = join(e.alongZ, e.at, e.hi);
    // Left is counter-clockwise from the direction of travel; a pinch point is both.
    g.linkPortals.push_back(l.side == 0 || l.side == 3 ? Portal{hi, lo} : Portal{lo, hi});
  }
  buildCells();
}

NavGrid::EdgeLine NavGrid::edgeLine(const Rect& from, const Link& link) const {
  // Corner square i spans centre(i)..centre(i + 1).
  if (link.side >= 4) {
    // A pinch point: a line through the point, crossed only at the point.
    int c = link.side - 4;
    float x = c % 2 == 0 ? centerX(from.i1 + 1) : centerX(from.i0);
    float z = c < 2 ? centerZ(from.j1 + 1) : centerZ(from.j0);
    return {true, x, z, z};
  }
  EdgeLine e;
  e.alongZ = link.side < 2;
  e.at = link.side == 0 ? centerX(from.i1 + 1)
         : link.side == 1 ? centerX(from.i0)
         : link.side == 2 ? centerZ(from.j1 + 1)
                          : centerZ(from.j0);
  e.lo = e.alongZ ? centerZ(link.lo) : centerX(link.lo);
  e.hi = e.alongZ ? centerZ(link.hi + 1) : centerX(link.hi + 1);
  return e;
}

int NavGrid::joinCorridor(Vec2 p, int cell, Vec2& q) const {
  const Graph& g = graph_;
  const float cs = cellSize_;
  auto rectAt = [&](int i, int j) {
    return i >= 0 && j >= 0 && i < g.width && j < g.depth ? g.rectOf[static_cast<std::size_t>(j * g.width + i)] : -1;
  };
  auto clampInto = [&](int i, int j) {
    return Vec2{std::clamp(p.x, centerX(i), centerX(i + 1)), std::clamp(p.y, centerZ(j), centerZ(j + 1))};
  };
  // The corner square under p.
  int si = static_cast<int>(std::floor((p.x - originX_) / cs - 0.5f));
  int sj = static_cast<int>(std::floor((p.y - originZ_) / cs - 0.5f));
  if (int r = rectAt(si, sj); r >= 0) {
    q = p;
    return r;
  }
  // The other corner squares overlapping p's cell: the way to them stays inside that cell.
  const int ci = cell % width_, cj = cell / width_;
  int best = -1;
  float bestD = std::numeric_limits<float>::infinity();
  for (int j = cj - 1; j <= cj; ++j)
    for (int i = ci - 1; i <= ci; ++i) {
      int r = rectAt(i, j);
      if (r < 0) continue;
      Vec2 c = clampInto(i, j);
      float dd = distance2d(p, c);
      if (dd < bestD) {
        bestD = dd;
        best = r;
        q = c;
      }
    }
  if (best >= 0) return best;
  // On a narrow spot: the nearest free square a few cells away that a straight step reaches.
  constexpr int kReach = 4;
  for (int j = cj - kReach; j <= cj + kReach - 1; ++j)
    for (int i = ci - kReach; i <= ci + kReach - 1; ++i) {
      int r = rectAt(i, j);
      if (r < 0) continue;
      Vec2 c = clampInto(i, j);
      float dd = distance2d(p, c);
      if (dd < bestD && isClear({p.x, 0, p.y}, {c.x, 0, c.y})) {
        bestD = dd;
        best = r;
        q = c;
      }
    }
  return best;
}

bool NavGrid::shrunkClear(Vec2 a, Vec2 b) const {
  const Graph& g = graph_;
  auto freeAt = [&](int i, int j) {
    return i >= 0 && j >= 0 && i < g.width && j < g.depth && g.rectOf[static_cast<std::size_t>(j * g.width + i)] >= 0;
  };
  // Corner square coordinates: square i spans centre(i)..centre(i + 1).
  return detail::segmentCellsFree((a.x - originX_) / cellSize_ - 0.5f, (a.y - originZ_) / cellSize_ - 0.5f,
                                  (b.x - originX_) / cellSize_ - 0.5f, (b.y - originZ_) / cellSize_ - 0.5f, g.width,
                                  g.depth, freeAt);
}

bool NavGrid::searchCorridor(int startRect, int goalRect, Vec2 start, Vec2 goal) const {
  Graph& g = graph_;
  SearchNodes& nodes = g.nodes;
  const float inf = std::numeric_limits<float>::infinity();
  // Every cell starts unreached: resetting one array of a few hundred keys costs less than
  // asking on every way in whether a cell's node is left over from an earlier search.
  std::fill(nodes.key.begin(), nodes.key.end(), inf);
  float* const key = nodes.key.data();
  int* const heapIndex = nodes.heapIndex.data();
  // The open list: a binary heap of (f, cell), each cell at most once (a better way in moves it
  // up), in a buffer sized for every cell so no push checks its capacity. Keys live in the heap
  // itself so sifting reads one array.
  // One slot more than there are cells: the slot past the last entry holds +inf, so sifting down
  // compares both children without asking whether the second exists.
  if (g.heap.size() < g.cells.size() + 1) g.heap.resize(g.cells.size() + 1);
  OpenEntry* const heap = g.heap.data();
  std::size_t heapSize = 0;
  auto place = [&](std::size_t pos, OpenEntry e) {
    heap[pos] = e;
    heapIndex[static_cast<std::size_t>(e.cell)] = static_cast<int>(pos);
  };
  auto siftUp = [&](std::size_t pos, OpenEntry e) {
    while (pos > 0) {
      std::size_t up = (pos - 1) / 2;
      if (heap[up].f <= e.f) break;
      place(pos, heap[up]);
      pos = up;
    }
    place(pos, e);
  };
  auto popMin = [&]() {
    const int top = heap[0].cell;
    const std::size_t n = --heapSize;
    if (n > 0) {
      const OpenEntry last = heap[n];
      heap[n].f = inf;
      std::size_t pos = 0;
      for (;;) {
        std::size_t child = 2 * pos + 1;
        if (child >= n) break;
        child += heap[child + 1].f < heap[child].f ? 1u : 0u;
        if (heap[child].f >= last.f) break;
        place(pos, heap[child]);
        pos = child;
      }
      place(pos, last);
    }
    return top;
  };
  auto cellOf = [&](int rect) { return g.cellOf[static_cast<std::size_t>(rect)]; };

  const CellHops& hops = g.cellHops;
  HopScratch& scratch = g.hopScratch;
  float* const hopX = scratch.x.data();
  float* const hopZ = scratch.z.data();
  float* const hopG = scratch.g.data();
  float* const hopF = scratch.f.data();
  std::uint64_t* const better = scratch.better.data();
  const int startCell = cellOf(startRect), goalCell = cellOf(goalRect);
  {
    const std::size_t n = static_cast<std::size_t>(startCell);
    nodes.g[n] = 0.0f;
    key[n] = distance2d(start, goal);
    nodes.entry[n] = start;
    nodes.entryRect[n] = startRect;
    nodes.link[n] = -1;
    heap[heapSize++] = {key[n], startCell};
    heapIndex[n] = 0;
  }
  while (heapSize > 0) {
    const int cell = popMin();
    const std::size_t cur = static_cast<std::size_t>(cell);
    key[cur] = -inf;
    if (cell == goalCell) {
      // The links between cells, walking back from the goal; then the corridor forwards, through
      // each chain from the rectangle it was entered at to the one it is left from.
      g.cellLinks.clear();
      for (int l = nodes.link[cur]; l >= 0;
           l = nodes.link[static_cast<std::size_t>(cellOf(g.links[static_cast<std::size_t>(l)].from))])
        g.cellLinks.push_back(l);
      g.chain.clear();
      int at = startRect;
      for (auto it = g.cellLinks.rbegin(); it != g.cellLinks.rend(); ++it) {
        const Link& link = g.links[static_cast<std::size_t>(*it)];
        appendChainLinks(at, link.from, g.chain);
        g.chain.push_back(*it);
        at = link.to;
      }
      appendChainLinks(at, goalRect, g.chain);
      return true;
    }
    const Vec2 entry = nodes.entry[cur];
    const float curG = nodes.g[cur];
    const Cell& c = g.cells[cur];
    const std::size_t first = static_cast<std::size_t>(c.firstHop);
    const int count = c.hopCount;
    // First the crossings of all ways out, closed neighbours included (cheaper than asking):
    // each shared edge is crossed where the way from this cell's entry on to the goal is
    // shortest; the cell is (nearly) convex, so the straight leg to there stays on it.
    detail::crossAll({hops.alongZ.data() + first, hops.at.data() + first, hops.lo.data() + first,
                      hops.hi.data() + first, hops.toCell.data() + first},
                     key, count, entry, goal, curG, {hopX, hopZ, hopG, hopF, better});
    // Then, in order, each way in that beats the neighbour's best so far (never true for a
    // closed neighbour, whose key is -inf). A cell's keys only fall while it is expanded, so
    // the ways that did not beat the keys as they stood before are left out at once; the rest
    // are checked again one by one, as an earlier way may have lowered the same neighbour's key.
    const int* const toCell = hops.toCell.data() + first;
    for (int word = 0; word < detail::betterWords(count); ++word)
      for (std::uint64_t bits = better[word]; bits != 0; bits &= bits - 1) {
        const int k = 64 * word + std::countr_zero(bits);
        const std::size_t nb = static_cast<std::size_t>(toCell[k]);
        const float nf = hopF[k];
        if (!(nf < key[nb])) continue;
        // A cell reached for the first time takes the next slot of the open list (both slots
        // are read first, so the pick is a select rather than a branch).
        const bool reached = key[nb] == inf;
        const std::size_t openSlot = static_cast<std::size_t>(heapIndex[nb]);
        const std::size_t slot = reached ? heapSize : openSlot;
        heapSize += reached ? 1u : 0u;
        key[nb] = nf;
        nodes.g[nb] = hopG[k];
        nodes.entry[nb] = {hopX[k], hopZ[k]};
        nodes.entryRect[nb] = hops.toRect[first + static_cast<std::size_t>(k)];
        nodes.link[nb] = hops.link[first + static_cast<std::size_t>(k)];
        siftUp(slot, {nf, toCell[k]});
      }
  }
  return false;
}

void NavGrid::buildPortals(Vec2 start, Vec2 goal) const {
  Graph& g = graph_;
  g.portals.resize(g.chain.size() + 2);
  Portal* out = g.portals.data();
  *out++ = {start, start};
  for (int l : g.chain) *out++ = g.linkPortals[static_cast<std::size_t>(l)];
  *out = {goal, goal};
}

void NavGrid::pullString(Vec2 start, Vec2 goal) const {
  Graph& g = graph_;
  const std::vector<Portal>& portals = g.portals;
  std::vector<Vec2>& out = g.points;
  out.clear();
  Vec2 apex = start, left = start, right = start;
  std::size_t apexIndex = 0, leftIndex = 0, rightIndex = 0;
  out.push_back(apex);
  for (std::size_t i = 1; i < portals.size(); ++i) {
    Vec2 l = portals[i].left, r = portals[i].right;
    // Try to narrow the funnel from the right.
    if (cross2d(apex, right, r) >= 0.0f) {
      if (samePoint(apex, right) || cross2d(apex, left, r) < 0.0f) {
        right = r;
        rightIndex = i;
      } else {
        // The right side crossed over the left one: the left point is a corner.
        apex = left;
        apexIndex = leftIndex;
        out.push_back(apex);
        left = right = apex;
        leftIndex = rightIndex = apexIndex;
        i = apexIndex;
        continue;
      }
    }
    // Then from the left.
    if (cross2d(apex, left, l) <= 0.0f) {
      if (samePoint(apex, left) || cross2d(apex, right, l) > 0.0f) {
        left = l;
        leftIndex = i;
      } else {
        apex = right;
        apexIndex = rightIndex;
        out.push_back(apex);
        left = right = apex;
        leftIndex = rightIndex = apexIndex;
        i = apexIndex;
        continue;
      }
    }
  }
  if (!samePoint(out.back(), goal)) out.push_back(goal);
}

bool NavGrid::findPath(Vec3 start, Vec3 end, std::vector<Vec3>& path) const {
  detail::requireFinite("NavGrid::findPath", "start", start);
  detail::requireFinite("NavGrid::findPath", "end", end);
  path.clear();
  const float inf = std::numeric_limits<float>::infinity();
  int startCell = 0, endCell = 0;
  Vec3 s, e;
  if (!nearestCell(start, false, inf, ~0u, startCell, s) || !nearestCell(end, false, inf, ~0u, endCell, e))
    return false;
  ensureGraph();
  const Graph& g = graph_;
  const Vec2 s2{s.x, s.z}, e2{e.x, e.z};
  // In one cell, or in plain sight on the shrunk ground: the straight line.
  if (startCell == endCell || shrunkClear(s2, e2)) {
    path = {s, e};
    return true;
  }
  Vec2 fs, fe;
  const int startRect = joinCorridor(s2, startCell, fs), goalRect = joinCorridor(e2, endCell, fe);
  if (startRect < 0 || goalRect < 0 || g.rects[startRect].component != g.rects[goalRect].component) return false;
  if (startRect == goalRect) {
    graph_.points = {fs, fe};
  } else {
    if (!searchCorridor(startRect, goalRect, fs, fe)) return false;
    buildPortals(fs, fe);
    pullString(fs, fe);
  }
  // The pulled points run from where the start joins the shrunk ground to where the end leaves it.
  path.push_back(s);
  for (Vec2 c : g.points) {
    if (samePoint(c, {path.back().x, path.back().z})) continue;
    path.push_back({c.x, height_[cellIndex(cellX(c.x), cellZ(c.y))], c.y});
  }
  if (path.size() > 1 && samePoint({path.back().x, path.back().z}, e2)) path.pop_back();
  path.push_back(e);
  return true;
}

}  // namespace engine::nav
