// The cells the path search runs over: each large rectangle with the small ones around it. A
// turned obstacle's edge leaves one small rectangle per stair step; as separate nodes they make
// most of the search's work, hung on the large rectangle beside them they cost little.
#include <algorithm>
#include <limits>

#include "engine/nav/nav_grid.h"
#include "nav/hop_crossings.h"

namespace engine::nav {

namespace {

// Rectangles at most this many squares across join the cell of a larger neighbour.
constexpr int kSmallWidth = 1;

}  // namespace

void NavGrid::buildCells() const {
  Graph& g = graph_;
  const std::size_t n = g.rects.size();
  g.cellOf.assign(n, -1);
  g.parent.assign(n, -1);
  g.level.assign(n, 0);
  g.upLink.assign(n, -1);
  g.downLink.assign(n, -1);
  g.cells.clear();
  g.members.clear();
  g.cellHops = {};
  auto small = [&](std::size_t r) {
    const Rect& b = g.rects[r];
    return std::min(b.i1 - b.i0, b.j1 - b.j0) + 1 <= kSmallWidth;
  };
  // Every large rectangle roots a cell; a small one joins the first large one (in rectangle
  // order) it shares an edge with. Small ones no large one touches root cells of their own, with
  // the small ones touching them.
  std::vector<int> queue;
  auto grow = [&](std::size_t head) {
    for (; head < queue.size(); ++head) {
      const int at = queue[head];
      // Cells reach one rectangle deep: the search crosses a cell through its root.
      if (g.level[static_cast<std::size_t>(at)] >= 1) continue;
      const Rect& a = g.rects[static_cast<std::size_t>(at)];
      for (int l = a.firstLink; l < a.firstLink + a.linkCount; ++l) {
        const Link& link = g.links[static_cast<std::size_t>(l)];
        const std::size_t to = static_cast<std::size_t>(link.to);
        if (link.side >= 4 || g.cellOf[to] >= 0 || !small(to)) continue;
        g.cellOf[to] = g.cellOf[static_cast<std::size_t>(at)];
        g.parent[to] = at;
        g.level[to] = g.level[static_cast<std::size_t>(at)] + 1;
        g.downLink[to] = l;
        const Rect& b = g.rects[to];
        for (int k = b.firstLink; k < b.firstLink + b.linkCount; ++k)
          if (g.links[static_cast<std::size_t>(k)].to == at && g.links[static_cast<std::size_t>(k)].side < 4) g.upLink[to] = k;
        queue.push_back(link.to);
      }
    }
  };
  int cellCount = 0;
  for (std::size_t r = 0; r < n; ++r)
    if (!small(r)) {
      g.cellOf[r] = cellCount++;
      queue.push_back(static_cast<int>(r));
    }
  grow(0);
  for (std::size_t r = 0; r < n; ++r)
    if (g.cellOf[r] < 0) {
      g.cellOf[r] = cellCount++;
      const std::size_t head = queue.size();
      queue.push_back(static_cast<int>(r));
      grow(head);
    }
  // Members grouped by cell, in rectangle order.
  g.cells.assign(static_cast<std::size_t>(cellCount), Cell{0, 0, 0, 0});
  for (std::size_t r = 0; r < n; ++r) ++g.cells[static_cast<std::size_t>(g.cellOf[r])].memberCount;
  int first = 0;
  for (Cell& c : g.cells) {
    c.firstMember = first;
    first += c.memberCount;
    c.memberCount = 0;
  }
  g.members.assign(n, -1);
  for (std::size_t r = 0; r < n; ++r) {
    Cell& c = g.cells[static_cast<std::size_t>(g.cellOf[r])];
    g.members[static_cast<std::size_t>(c.firstMember + c.memberCount++)] = static_cast<int>(r);
  }
  // The ways out of each cell: every link of its rectangles to another cell.
  CellHops& hops = g.cellHops;
  g.maxHops = 0;
  for (Cell& cell : g.cells) {
    cell.firstHop = static_cast<int>(hops.link.size());
    for (int k = 0; k < cell.memberCount; ++k) {
      const Rect& a = g.rects[static_cast<std::size_t>(g.members[static_cast<std::size_t>(cell.firstMember + k)])];
      for (int l = a.firstLink; l < a.firstLink + a.linkCount; ++l) {
        const Link& link = g.links[static_cast<std::size_t>(l)];
        const int to = g.cellOf[static_cast<std::size_t>(link.to)];
        if (to == g.cellOf[static_cast<std::size_t>(link.from)]) continue;
        const EdgeLine& e = g.edges[static_cast<std::size_t>(l)];
        hops.alongZ.push_back(e.alongZ ? 1 : 0);
        hops.at.push_back(e.at);
        hops.lo.push_back(e.lo);
        hops.hi.push_back(e.hi);
        hops.toCell.push_back(to);
        hops.toRect.push_back(link.to);
        hops.link.push_back(l);
      }
    }
    cell.hopCount = static_cast<int>(hops.link.size()) - cell.firstHop;
    g.maxHops = std::max(g.maxHops, cell.hopCount);
  }
  // Room past the last cell's ways for the crossings worked out four at a time.
  for (int k = 0; k < detail::kHopPadding; ++k) {
    hops.alongZ.push_back(0);
    hops.at.push_back(0.0f);
    hops.lo.push_back(0.0f);
    hops.hi.push_back(0.0f);
    hops.toCell.push_back(0);
  }
  const std::size_t cells = g.cells.size(), maxHops = static_cast<std::size_t>(g.maxHops + detail::kHopPadding);
  SearchNodes& nodes = g.nodes;
  nodes.key.assign(cells, std::numeric_limits<float>::infinity());
  nodes.g.assign(cells, 0.0f);
  nodes.entry.assign(cells, Vec2{});
  nodes.entryRect.assign(cells, -1);
  nodes.link.assign(cells, -1);
  nodes.heapIndex.assign(cells, -1);
  HopScratch& scratch = g.hopScratch;
  scratch.x.assign(maxHops, 0.0f);
  scratch.z.assign(maxHops, 0.0f);
  scratch.g.assign(maxHops, 0.0f);
  scratch.f.assign(maxHops, 0.0f);
  scratch.better.assign(static_cast<std::size_t>(detail::betterWords(g.maxHops)), 0);
}

void NavGrid::appendChainLinks(int from, int to, std::vector<int>& out) const {
  const Graph& g = graph_;
  // A cell is one rectangle deep (buildCells grows it from its root only): a member is the
  // root or a child of it, so the way runs up from `from` to the root and down to `to`, each
  // step left out where that end is the root.
  if (from == to) return;
  if (g.parent[static_cast<std::size_t>(from)] >= 0) out.push_back(g.upLink[static_cast<std::size_t>(from)]);
  if (g.parent[static_cast<std::size_t>(to)] >= 0) out.push_back(g.downLink[static_cast<std::size_t>(to)]);
}

}  // namespace engine::nav
