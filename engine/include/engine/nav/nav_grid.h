// Navigation: a walkable grid over the ground and a mover that walks one agent along a path.
//
// The grid knows nothing of scene objects. It is built from walkable rectangles and obstacle
// footprints on the ground plane (x, z); each walkable cell keeps the height and area index of
// its region. Paths run on the walkable ground shrunk by half a cell (so every leg keeps half a
// cell away from blocked cells): that ground is cut into rectangles, A* runs over the
// rectangles and their shared edges, and the path is pulled tight through the rectangles it
// crosses, its corners on cell centres. Passages narrower than two cells are therefore not used
// by paths.
//
// All queries are deterministic. The grid is meant for one thread: queries reuse scratch
// buffers held by the grid.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/math.h"

namespace engine::nav {

// A footprint on the ground plane: a rectangle of half extents (hx, hz) around centre (x, z),
// turned by yawDegrees about the vertical axis (heading 0 = +z, heading 90 = +x). hz runs
// along the heading, hx across it.
struct Footprint {
  float x = 0, z = 0, hx = 0.5f, hz = 0.5f, yawDegrees = 0;
};

// A walkable rectangle at height y in area areaIndex (0..31).
struct WalkableRegion {
  Footprint area;
  float y = 0;
  int areaIndex = 0;
};

using CarverId = std::uint32_t;

// Walkable grid. A cell belongs to a region when its centre lies inside the region's footprint
// (where regions overlap, the later one in the list gives the cell its height and area). A cell
// is blocked when its square overlaps an obstacle or a carver grown by the agent radius.
// Region borders are not shrunk: regions describe where an agent's centre may stand.
//
// Invalid arguments (a cell size outside (0, 0.25], negative extents, non-finite numbers, an
// area index outside 0..31, an unknown carver) throw std::invalid_argument naming the call,
// the item and the value.
class NavGrid {
 public:
  static constexpr float kMaxCellSize = 0.25f;
  static constexpr int kAreaCount = 32;
  static constexpr long long kMaxCells = 4LL * 1024 * 1024;
  static constexpr int kAllAreas = -1;

  NavGrid();

  // Cells of cellSize covering the union of the regions; cells under obstacles are blocked.
  // Carvers added earlier stay in force (with the same ids) on the new grid.
  void build(const std::vector<WalkableRegion>& regions, const std::vector<Footprint>& obstacles,
             float cellSize = kMaxCellSize, float agentRadius = 0.0f);

  // Blocks the cells under the footprint while the carver exists (a zone border).
  CarverId addCarver(const Footprint& footprint);
  // Frees them again, unless another carver or a static obstacle covers them.
  void removeCarver(CarverId id);
  bool hasCarver(CarverId id) const;

  // Nearest walkable point within maxDistance of p, measured in 3D (p.y against the region's
  // height), in an area of areaMask (bit i = area i; -1 = all areas), at the region's height:
  // straight below or above p when p is over such a cell, else just inside the nearest one.
  // False when nothing is within maxDistance.
  bool samplePosition(Vec3 p, float maxDistance, int areaMask, Vec3& out) const;

  // A path from start to end, both first moved to the nearest walkable point (heights ignored);
  // each point carries the height of its cell's region. path[0] is the moved start, path.back()
  // the moved end. An end within half a cell of a blocked cell joins the shrunk ground by a short
  // straight step. False, with path empty, when the grid has no walkable cell, when the end
  // cannot be reached from the start, or when either lies on a spot narrower than two cells
  // without a clear step (within 4 cells) to wider ground. No partial paths are returned.
  bool findPath(Vec3 start, Vec3 end, std::vector<Vec3>& path) const;

  // Whether the cell under p is walkable (p.y is ignored).
  bool isWalkable(Vec3 p) const {
    const int c = cellUnder("NavGrid::isWalkable", p);
    return c >= 0 && walkable_[static_cast<std::size_t>(c)] != 0;
  }
  // Whether every cell touched by the straight segment a-b on the ground is walkable (a segment
  // passing exactly through a cell corner needs both cells beside the corner walkable).
  bool isClear(Vec3 a, Vec3 b) const;
  // Nearest walkable point to p on the ground in any area, heights ignored. False only when
  // the grid has no walkable cell.
  bool nearestWalkable(Vec3 p, Vec3& out) const;
  // The region height of the cell under p, or fallback when that cell is not in a region.
  float heightAt(Vec3 p, float fallback) const {
    const int c = cellUnder("NavGrid::heightAt", p);
    return c < 0 || area_[static_cast<std::size_t>(c)] == kNoArea ? fallback : height_[static_cast<std::size_t>(c)];
  }
  // isWalkable and heightAt in one look: whether the cell under p is walkable, and if so its
  // region height written to height (left as it is when that cell is in no region).
  bool walkableHeight(Vec3 p, float& height) const;

  // For the renderer and debug views. Cell (ix, iz) spans
  // [origin.x + ix * cellSize, origin.x + (ix + 1) * cellSize] in x, likewise in z.
  int width() const { return width_; }
  int depth() const { return depth_; }
  float cellSize() const { return cellSize_; }
  float agentRadius() const { return agentRadius_; }
  Vec3 origin() const { return {originX_, 0.0f, originZ_}; }
  bool cellWalkable(int ix, int iz) const;
  int cellArea(int ix, int iz) const;      // -1 when the cell is in no region
  float cellHeight(int ix, int iz) const;  // 0 when the cell is in no region
  std::size_t walkableCellCount() const;
  // Number of walkable rectangles in the path graph (rebuilt on demand after carving).
  std::size_t rectangleCount() const;
  // Changes on every build and carver change; unique across all grids of the process, so a
  // mover can tell whether the grid it planned on is still the same.
  std::uint64_t version() const { return version_; }

 private:
  static constexpr std::uint8_t kNoArea = 0xFF;

  // Paths run in the walkable ground shrunk by half a cell: the union of the squares between
  // four cell centres whose four cells are all walkable ("corner squares"; corner square (i, j)
  // spans centre(i)..centre(i + 1) in x, likewise in z). A Rect is a block of free corner squares
  // [i0, i1] x [j0, j1] (inclusive); the rectangles cut the free squares into disjoint pieces.
  struct Rect {
    int i0, j0, i1, j1;
    int firstLink, linkCount;
    int component;
  };
  // A shared edge from one rectangle to a neighbour: side 0 = +x, 1 = -x, 2 = +z, 3 = -z;
  // [lo, hi] are the corner squares along the edge that both rectangles touch. Sides 4 to 7
  // are pinch points, where the neighbour touches only a corner: (+x, +z), (-x, +z), (+x, -z),
  // (-x, -z).
  struct Link {
    int from, to;
    int side;
    int lo, hi;
  };
  // The line of a link's shared edge: x = at (alongZ) or z = at, from lo to hi along it.
  struct EdgeLine {
    bool alongZ;
    float at;
    float lo, hi;
  };
  // The search runs over cells: a cell is a large rectangle (its root) together with the small
  // ones touching it (the stair steps a turned obstacle leaves), or a small rectangle no large
  // one touches. The search takes a cell as one node; the way across it runs from the rectangle
  // it was entered at through the root to the one it is left from, over the shared edges.
  struct Cell {
    int firstMember, memberCount;  // in Graph::members
    int firstHop, hopCount;        // in Graph::cellHops
  };
  // The ways out of every cell, one array per field (a cell's ways side by side, a few unused
  // ones past the last), so the search works out the crossings of all of a cell's ways in one
  // pass, four at a time where the processor allows: the shared edge, the cell and the
  // rectangle beyond, and the link it is.
  struct CellHops {
    std::vector<int> alongZ;  // 1 when the edge runs along z
    std::vector<float> at, lo, hi;
    std::vector<int> toCell, toRect, link;
  };
  // The cells' places in one search (A*, each cell closed once), one array per field: `key` is
  // f = g plus the straight distance on to the goal while the cell is open, -inf once it is
  // closed and +inf before the search reaches it, so one comparison tells whether a way in is
  // better; the cost g of the best way in found so far, entering at `entry` into rectangle
  // `entryRect` through `link` (-1 for the start); the cell's slot in the open list.
  struct SearchNodes {
    std::vector<float> key, g;
    std::vector<Vec2> entry;
    std::vector<int> entryRect, link, heapIndex;
  };
  // Per way out of the cell being expanded: where it is crossed, g and f there, and (a bit per
  // way) whether f beats the neighbour's best so far.
  struct HopScratch {
    std::vector<float> x, z, g, f;
    std::vector<std::uint64_t> better;
  };
  struct OpenEntry {
    float f;
    int cell;
  };
  // A shared edge as the string pulling meets it: its ends on the left and right of the way on.
  struct Portal {
    Vec2 left, right;
  };
  struct Carver {
    CarverId id;
    Footprint footprint;
  };
  struct Graph {
    bool dirty = true;
    int width = 0, depth = 0;  // corner squares: one fewer than cells each way
    std::vector<int> rectOf;   // per corner square, -1 when not free
    std::vector<Rect> rects;
    std::vector<Link> links;
    std::vector<EdgeLine> edges;  // per link
    std::vector<Portal> linkPortals;  // per link, as the string pulling reads it
    std::vector<Cell> cells;
    std::vector<int> members;    // rectangles of the cells
    CellHops cellHops;
    int maxHops = 0;  // most ways out of one cell
    // Per rectangle: its cell, the cell's root (-1 for the root itself), how deep (0 or 1), and
    // the links up to the root and down from it.
    std::vector<int> cellOf, parent, level, upLink, downLink;
    // Scratch for searches.
    SearchNodes nodes;
    HopScratch hopScratch;
    std::vector<OpenEntry> heap;
    std::vector<int> cellLinks;  // links between the cells of the found way, goal first
    std::vector<int> chain;      // links along the found corridor
    std::vector<Portal> portals;
    std::vector<Vec2> points;
  };

  int cellIndex(int ix, int iz) const { return iz * width_ + ix; }
  bool inGrid(int ix, int iz) const { return ix >= 0 && iz >= 0 && ix < width_ && iz < depth_; }
  bool walkableAt(int ix, int iz) const { return inGrid(ix, iz) && walkable_[cellIndex(ix, iz)] != 0; }
  // The index of the cell under p (finite, or std::invalid_argument naming `where`), -1 off the grid.
  // Asked for every moving agent every frame, so kept inline; the named check (which builds the
  // message) only for a bad point.
  int cellUnder(const char* where, Vec3 p) const {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) badPoint(where, p);
    // The cell of cellX and cellZ without their clamping: floor(v) lies in [0, n) exactly when v
    // does, and there truncating gives the same cell.
    const float vx = (p.x - originX_) / cellSize_, vz = (p.z - originZ_) / cellSize_;
    if (!(vx >= 0.0f && vx < static_cast<float>(width_) && vz >= 0.0f && vz < static_cast<float>(depth_))) return -1;
    return cellIndex(static_cast<int>(vx), static_cast<int>(vz));
  }
  [[noreturn]] static void badPoint(const char* where, Vec3 p);
  int cellX(float x) const;  // cell column of x, may lie outside [0, width)
  int cellZ(float z) const;
  float centerX(int ix) const { return originX_ + (static_cast<float>(ix) + 0.5f) * cellSize_; }
  float centerZ(int iz) const { return originZ_ + (static_cast<float>(iz) + 0.5f) * cellSize_; }
  void checkCell(const char* where, int ix, int iz) const;

  template <class Fn>
  void forEachCoveredCell(const Footprint& f, float grow, Fn&& fn) const;
  void applyCarver(const Footprint& f, int delta);
  void refreshWalkable(int i0, int j0, int i1, int j1);
  void touch();

  // Nearest cell in mask to (px, pz) within maxDistance; with useHeight the distance also counts
  // py against the cell's height. Writes the cell and the point just inside it.
  bool nearestCell(Vec3 p, bool useHeight, float maxDistance, std::uint32_t mask, int& cell, Vec3& out) const;
  void ensureGraph() const;
  EdgeLine edgeLine(const Rect& from, const Link& link) const;
  // The rectangle to start (or end) a path at p, on walkable cell `cell`, and the point q of
  // the shrunk ground where the path joins it (p itself when p lies on it); -1 when p is on a
  // spot narrower than two cells with no clear way to wider ground nearby.
  int joinCorridor(Vec2 p, int cell, Vec2& q) const;
  // Whether the segment a-b lies on the shrunk ground (every corner square it touches is free).
  bool shrunkClear(Vec2 a, Vec2 b) const;
  void buildCells() const;
  // Appends the links from rectangle `from` to rectangle `to` of the same cell, along its tree.
  void appendChainLinks(int from, int to, std::vector<int>& out) const;
  bool searchCorridor(int startRect, int goalRect, Vec2 start, Vec2 goal) const;
  void buildPortals(Vec2 start, Vec2 goal) const;
  void pullString(Vec2 start, Vec2 goal) const;

  float cellSize_ = kMaxCellSize;
  float agentRadius_ = 0.0f;
  float originX_ = 0.0f, originZ_ = 0.0f;
  int width_ = 0, depth_ = 0;
  std::vector<float> height_;
  // The lowest and highest region height: no cell lies nearer in height to a point than these.
  float heightMin_ = 0.0f, heightMax_ = 0.0f;
  std::vector<std::uint8_t> area_;
  std::vector<std::uint8_t> staticBlocked_;
  std::vector<std::uint16_t> carverCover_;
  std::vector<std::uint8_t> walkable_;
  std::vector<Carver> carvers_;  // sorted by id
  CarverId nextCarverId_ = 1;
  std::uint64_t version_ = 0;
  mutable std::uint64_t countedVersion_ = ~std::uint64_t{0};
  mutable std::size_t walkableCount_ = 0;
  // Counts of cells that are not walkable, summed over every block from the corner: entry
  // (i + 2, j + 2) of a table (width + 3) wide counts cells (i', j') with -1 <= i' <= i and
  // -1 <= j' <= j, the ring just outside the grid counting as not walkable. Built for
  // blockedVersion_ when a segment test first needs it.
  mutable std::vector<int> blockedSums_;
  mutable std::uint64_t blockedVersion_ = 0;
  // Whether every cell in [i0, i1] x [j0, j1] (each within -1 .. width or depth) is walkable.
  bool blockWalkable(int i0, int j0, int i1, int j1) const;
  mutable Graph graph_;
};

struct AgentSettings {
  float speed = 3.5f;
  float acceleration = 8.0f;
  float angularSpeed = 120.0f;  // degrees per second
  float stoppingDistance = 0.0f;
};

// Moves one agent along a path. The owner calls setDestination, then advance() once per frame.
//
// Re-planning rule, which keeps a destination set on every frame cheap: a new destination
// within kRepathDistance (on the ground) of the one the last full search ended at only moves
// the end of the current path, provided the straight last leg to it is clear; otherwise, or
// when the agent stands more than kRepathDistance from where the mover last left it, or the
// grid changed and the rest of the path is no longer clear, the path is searched again. The
// path always ends at the latest destination.
class AgentMover {
 public:
  static constexpr float kRepathDistance = 0.5f;
  // Whether a ground distance whose square is `squared` exceeds kRepathDistance, as
  // std::sqrt(squared) > kRepathDistance decides it, without the root: the root of 0.25 + 2^-25
  // rounds down to 0.5 and that of the next float, 0.25 + 2^-24, up past it.
  static bool beyondRepathDistance(float squared) { return squared >= 0.25f + 0x1p-24f; }

  // Computes the path at once, so hasPath() answers in the same frame. False (and no path)
  // when the destination cannot be reached.
  bool setDestination(const NavGrid& grid, Vec3 from, Vec3 to);
  // True from a successful setDestination until the agent arrives: within stoppingDistance of
  // the end along the path, or at the end itself.
  bool hasPath() const { return hasPath_; }
  // Drops the path and stops the agent at once.
  void resetPath();
  // The destination of the current or last path (moved onto the grid), or the point asked for
  // when no path could be found for it.
  Vec3 destination() const { return destination_; }
  Vec3 velocity() const { return velocity_; }
  // Remaining distance along the path from the agent's last position; 0 without a path.
  float remainingDistance() const;
  // The corners still ahead, ending with the destination.
  std::vector<Vec3> corners() const;
  // Number of full path searches done so far (the cheap end moves are not counted).
  std::uint64_t searchCount() const { return searches_; }

  // Moves pos along the path, speeding up at acceleration to at most speed and braking so as to
  // stop at stoppingDistance from the end; turns headingDegrees toward the motion at
  // angularSpeed; pos.y follows the walkable region's height.
  void advance(const NavGrid& grid, float dt, const AgentSettings& settings, Vec3& pos, float& headingDegrees);

 private:
  bool search(const NavGrid& grid, Vec3 from, Vec3 to);
  bool restIsClear(const NavGrid& grid, Vec3 pos) const;
  void stop();

  // Measures every leg of path_ again into legs_.
  void measureLegs();

  std::vector<Vec3> path_;
  // legs_[k]: the ground length from path_[k] to path_[k + 1], kept with the path so that the
  // distance still to go is a sum, not a square root per leg every frame.
  std::vector<float> legs_;
  std::size_t next_ = 0;  // index of the corner the agent is heading for
  bool hasPath_ = false;
  bool planned_ = false;  // path_ and searchedEnd_ describe a search on gridVersion_
  Vec3 destination_{};
  Vec3 searchedEnd_{};
  Vec3 lastPos_{};
  Vec3 velocity_{};
  float speed_ = 0.0f;
  // The heading of the last direction of motion: along a leg parallel to an axis the direction
  // repeats bit for bit, and its heading is not worked out again.
  bool headingKnown_ = false;
  float headingDirX_ = 0.0f, headingDirZ_ = 0.0f, headingWant_ = 0.0f;
  std::uint64_t gridVersion_ = 0;
  std::uint64_t searches_ = 0;
  // The last answers of the two grid queries behind a cheap destination change, kept with the
  // grid version and the exact points they were asked for: a followed target that stands still
  // asks the same questions every frame, and a grid of the same version answers them the same.
  struct NearestAsked {
    std::uint64_t gridVersion = 0;  // 0: nothing asked yet (versions start at 1)
    Vec3 to{}, end{};
    bool found = false;
  };
  struct ClearAsked {
    std::uint64_t gridVersion = 0;
    Vec3 a{}, b{};
    bool clear = false;
  };
  NearestAsked nearestAsked_;
  ClearAsked clearAsked_;
  bool nearestWalkable(const NavGrid& grid, Vec3 to, Vec3& end);
  bool isClear(const NavGrid& grid, Vec3 a, Vec3 b);
};

}  // namespace engine::nav
