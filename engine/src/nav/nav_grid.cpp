// The walkable grid: building it from regions and obstacles, carving, and point queries.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <string>

#include "engine/nav/nav_grid.h"
#include "nav/nav_check.h"
#include "nav/segment_walk.h"

namespace engine::nav {

using detail::fail;
using detail::formatNumber;

namespace {

// The counter is shared by every grid in the process, so two calls never return the same number,
// not even for different grids. Counting starts at 1, which leaves 0 free to mean a version no
// grid has had.
std::uint64_t nextVersion() {
  static std::atomic<std::uint64_t> counter{0};
  return ++counter;
}

// A footprint's axes on the ground as (x, z) pairs: local x across the heading, local z along it.
struct Axes {
  float ax, az;  // local x axis
  float zx, zz;  // local z axis
  float extentX, extentZ;  // half size of the world-aligned box around the footprint
};

// Growing both half sizes by the agent radius keeps the footprint a rectangle with square corners.
// The extents add up each half size's share along a world axis: at a yaw of 90 degrees, hx 2 and
// hz 1 grown by 0.5 give an extentX of about 1.5 and an extentZ of about 2.5.
Axes axesOf(const Footprint& f, float grow) {
  float yaw = f.yawDegrees * kDegToRad;
  float s = portable::sin(yaw), c = portable::cos(yaw);
  float hx = f.hx + grow, hz = f.hz + grow;
  return {c, -s, s, c, hx * std::fabs(c) + hz * std::fabs(s), hx * std::fabs(s) + hz * std::fabs(c)};
}

// Tolerance that keeps edges lying exactly on cell borders from catching the neighbouring cells.
constexpr float kEdgeTolerance = 1e-4f;

}  // namespace

NavGrid::NavGrid() : version_(nextVersion()) {}

// Has to follow every change to the cells. The blocked sums and the walkable count compare their
// stored version with this one and rebuild when next asked for, while the search graph goes by its
// dirty flag.
void NavGrid::touch() {
  version_ = nextVersion();
  graph_.dirty = true;
}

// Points off the grid give -1 or width_, one step past the border, so callers can tell them from
// real cells and must clamp before indexing. The clamp is done while the value is still a float,
// because converting a float too large for an int is undefined.
int NavGrid::cellX(float x) const {
  float v = std::floor((x - originX_) / cellSize_);
  return static_cast<int>(std::clamp(v, -1.0f, static_cast<float>(width_)));
}

int NavGrid::cellZ(float z) const {
  float v = std::floor((z - originZ_) / cellSize_);
  return static_cast<int>(std::clamp(v, -1.0f, static_cast<float>(depth_)));
}

void NavGrid::checkCell(const char* where, int ix, int iz) const {
  if (!inGrid(ix, iz))
    fail(where, "cell (" + std::to_string(ix) + ", " + std::to_string(iz) + ") is outside the grid of " +
                    std::to_string(width_) + " x " + std::to_string(depth_) + " cells");
}

// Calls fn once for each cell whose square overlaps the grown footprint, found by a separating
// axis test: a cell is skipped as soon as one axis shows a gap. Mere contact is no overlap. With
// cells of 1 m and an unturned obstacle from x = 2 to 4, cell 4 is inside the index range but has
// |dx| = 1.5, not below 1.4999, so it is left out.
template <class Fn>
void NavGrid::forEachCoveredCell(const Footprint& f, float grow, Fn&& fn) const {
  // Before a build there are no cells to visit, which lets carvers be added to an empty grid;
  // build applies them later.
  if (width_ == 0) return;
  Axes a = axesOf(f, grow);
  float hx = f.hx + grow, hz = f.hz + grow;
  float half = cellSize_ * 0.5f;
  float tol = kEdgeTolerance * cellSize_;
  // Half size of a cell projected on the footprint's axes (the same for both axes).
  float cellOnAxis = half * (std::fabs(a.ax) + std::fabs(a.az));
  int i0 = std::max(0, cellX(f.x - a.extentX)), i1 = std::min(width_ - 1, cellX(f.x + a.extentX));
  int j0 = std::max(0, cellZ(f.z - a.extentZ)), j1 = std::min(depth_ - 1, cellZ(f.z + a.extentZ));
  for (int j = j0; j <= j1; ++j) {
    float dz = f.z - centerZ(j);
    if (std::fabs(dz) >= half + a.extentZ - tol) continue;
    for (int i = i0; i <= i1; ++i) {
      float dx = f.x - centerX(i);
      // Separating axes: world x, world z, then the footprint's own two axes.
      if (std::fabs(dx) >= half + a.extentX - tol) continue;
      if (std::fabs(dx * a.ax + dz * a.az) >= hx + cellOnAxis - tol) continue;
      if (std::fabs(dx * a.zx + dz * a.zz) >= hz + cellOnAxis - tol) continue;
      fn(cellIndex(i, j));
    }
  }
}

// Derives walkable_ from the three layers below it, over an inclusive block that may reach past
// the grid. It must run after area_, staticBlocked_ or carverCover_ changes, since the queries
// here read only the derived result.
void NavGrid::refreshWalkable(int i0, int j0, int i1, int j1) {
  for (int j = std::max(0, j0); j <= std::min(depth_ - 1, j1); ++j)
    for (int i = std::max(0, i0); i <= std::min(width_ - 1, i1); ++i) {
      int c = cellIndex(i, j);
      walkable_[c] = area_[c] != kNoArea && staticBlocked_[c] == 0 && carverCover_[c] == 0;
    }
}

// Replaces the whole grid but keeps the carvers, which are applied again to the new cells. The
// arguments are checked before any member changes, so a rejected one leaves the previous grid in
// place.
void NavGrid::build(const std::vector<WalkableRegion>& regions, const std::vector<Footprint>& obstacles,
                    float cellSize, float agentRadius) {
  const char* where = "NavGrid::build";
  // Written as a negated range so that NaN, for which every comparison is false, is rejected too.
  if (!(cellSize > 0.0f && cellSize <= kMaxCellSize))
    fail(where, "cellSize is " + formatNumber(cellSize) + ", expected more than 0 and at most " +
                    formatNumber(kMaxCellSize));
  detail::requireNonNegative(where, "agentRadius", agentRadius);
  for (std::size_t i = 0; i < regions.size(); ++i) {
    std::string item = "region " + std::to_string(i);
    detail::requireFootprint(where, item, regions[i].area);
    detail::requireFinite(where, item + " y", regions[i].y);
    if (regions[i].areaIndex < 0 || regions[i].areaIndex >= kAreaCount)
      fail(where, item + " areaIndex is " + std::to_string(regions[i].areaIndex) + ", expected 0 to " +
                      std::to_string(kAreaCount - 1));
  }
  for (std::size_t i = 0; i < obstacles.size(); ++i)
    detail::requireFootprint(where, "obstacle " + std::to_string(i), obstacles[i]);

  cellSize_ = cellSize;
  agentRadius_ = agentRadius;
  width_ = depth_ = 0;
  originX_ = originZ_ = 0.0f;
  height_.clear();
  area_.clear();
  staticBlocked_.clear();
  carverCover_.clear();
  walkable_.clear();
  // Comes before the early return so that building from no regions also invalidates what was
  // cached for the old grid.
  touch();
  if (regions.empty()) return;

  // The grid covers the union of the regions' boxes, its origin on a multiple of the cell size.
  double minX = std::numeric_limits<double>::infinity(), minZ = minX;
  double maxX = -minX, maxZ = -minX;
  for (const WalkableRegion& r : regions) {
    Axes a = axesOf(r.area, 0.0f);
    minX = std::min(minX, static_cast<double>(r.area.x) - a.extentX);
    maxX = std::max(maxX, static_cast<double>(r.area.x) + a.extentX);
    minZ = std::min(minZ, static_cast<double>(r.area.z) - a.extentZ);
    maxZ = std::max(maxZ, static_cast<double>(r.area.z) + a.extentZ);
  }
  double cs = cellSize;
  // With cells of 0.5 and regions from -0.3 to 1.2, the origin becomes floor(-0.6) * 0.5 = -0.5
  // and the width ceil(1.7 / 0.5) = 4 cells. The lower limit of 1 gives a region of no size a cell
  // to lie in.
  double ox = std::floor(minX / cs) * cs, oz = std::floor(minZ / cs) * cs;
  double w = std::max(1.0, std::ceil((maxX - ox) / cs)), d = std::max(1.0, std::ceil((maxZ - oz) / cs));
  // The product is compared as a double, before the casts below, so a huge span cannot overflow an
  // int first.
  if (w * d > static_cast<double>(kMaxCells))
    fail(where, "the regions span " + formatNumber(w) + " x " + formatNumber(d) + " cells of " +
                    formatNumber(cellSize) + " m, more than the limit of " + std::to_string(kMaxCells) + " cells");
  width_ = static_cast<int>(w);
  depth_ = static_cast<int>(d);
  originX_ = static_cast<float>(ox);
  originZ_ = static_cast<float>(oz);
  std::size_t n = static_cast<std::size_t>(width_) * static_cast<std::size_t>(depth_);
  height_.assign(n, 0.0f);
  area_.assign(n, kNoArea);
  staticBlocked_.assign(n, 0);
  carverCover_.assign(n, 0);
  walkable_.assign(n, 0);

  float tol = kEdgeTolerance * cellSize_;
  heightMin_ = heightMax_ = 0.0f;
  if (!regions.empty()) {
    auto [low, high] = std::minmax_element(regions.begin(), regions.end(),
                                           [](const WalkableRegion& a, const WalkableRegion& b) { return a.y < b.y; });
    heightMin_ = low->y;
    heightMax_ = high->y;
  }
  std::vector<std::uint8_t> columnInside;
  // Regions are painted in order, so where two overlap the later one sets both area and height. A
  // cell belongs to a region when its centre is inside, the edge included, whereas an obstacle
  // blocks every cell it overlaps.
  for (const WalkableRegion& r : regions) {
    Axes a = axesOf(r.area, 0.0f);
    const Footprint& f = r.area;
    int i0 = std::max(0, cellX(f.x - a.extentX)), i1 = std::min(width_ - 1, cellX(f.x + a.extentX));
    int j0 = std::max(0, cellZ(f.z - a.extentZ)), j1 = std::min(depth_ - 1, cellZ(f.z + a.extentZ));
    if (a.ax == 1.0f && a.az == 0.0f && a.zx == 0.0f && a.zz == 1.0f) {
      // Unturned: the axes are the world's, the products below are dx and dz exactly (a zero
      // term adds nothing), so the test splits into one per column and one per row.
      columnInside.assign(static_cast<std::size_t>(std::max(0, i1 - i0 + 1)), 0);
      for (int i = i0; i <= i1; ++i)
        columnInside[static_cast<std::size_t>(i - i0)] = !(std::fabs(centerX(i) - f.x) > f.hx + tol);
      for (int j = j0; j <= j1; ++j) {
        if (std::fabs(centerZ(j) - f.z) > f.hz + tol) continue;
        for (int i = i0; i <= i1; ++i) {
          if (!columnInside[static_cast<std::size_t>(i - i0)]) continue;
          int c = cellIndex(i, j);
          area_[c] = static_cast<std::uint8_t>(r.areaIndex);
          height_[c] = r.y;
        }
      }
      continue;
    }
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i) {
        float dx = centerX(i) - f.x, dz = centerZ(j) - f.z;
        if (std::fabs(dx * a.ax + dz * a.az) > f.hx + tol || std::fabs(dx * a.zx + dz * a.zz) > f.hz + tol) continue;
        int c = cellIndex(i, j);
        area_[c] = static_cast<std::uint8_t>(r.areaIndex);
        height_[c] = r.y;
      }
  }
  // A flag is enough here because obstacles are never taken away one by one; carvers are, so their
  // cells hold counts.
  for (const Footprint& o : obstacles) forEachCoveredCell(o, agentRadius_, [&](int c) { staticBlocked_[c] = 1; });
  // The counts were just reset to zero, so each kept carver is added exactly once, with the new
  // agent radius and cell size.
  for (const Carver& c : carvers_) applyCarver(c.footprint, +1);
  // The carvers refreshed only the cells around themselves; this pass covers the rest of the grid.
  refreshWalkable(0, 0, width_ - 1, depth_ - 1);
}

// Each cell counts the carvers over it, so removing one of two overlapping carvers takes the count
// from 2 to 1 and the cell stays blocked. A removal has to visit the same cells as its addition;
// that holds because the radius and the grid change only in build, which counts all carvers anew.
void NavGrid::applyCarver(const Footprint& f, int delta) {
  forEachCoveredCell(f, agentRadius_, [&](int c) {
    int v = carverCover_[c] + delta;
    if (v > std::numeric_limits<std::uint16_t>::max())
      fail("NavGrid::addCarver", "more than 65535 carvers cover one cell");
    carverCover_[c] = static_cast<std::uint16_t>(std::max(0, v));
  });
  if (width_ == 0) return;
  Axes a = axesOf(f, agentRadius_);
  // The same box that forEachCoveredCell searched, so every cell whose count changed is refreshed.
  // Its ends may be -1 or one past the last cell, which refreshWalkable clamps.
  refreshWalkable(cellX(f.x - a.extentX), cellZ(f.z - a.extentZ), cellX(f.x + a.extentX), cellZ(f.z + a.extentZ));
}

CarverId NavGrid::addCarver(const Footprint& footprint) {
  detail::requireFootprint("NavGrid::addCarver", "footprint", footprint);
  CarverId id = nextCarverId_++;
  applyCarver(footprint, +1);
  // Ids only grow and new carvers go at the end, so carvers_ stays sorted by id. The binary
  // searches in removeCarver and hasCarver depend on that order.
  carvers_.push_back({id, footprint});
  touch();
  return id;
}

void NavGrid::removeCarver(CarverId id) {
  auto it = std::lower_bound(carvers_.begin(), carvers_.end(), id,
                             [](const Carver& c, CarverId v) { return c.id < v; });
  if (it == carvers_.end() || it->id != id)
    fail("NavGrid::removeCarver", "no carver with id " + std::to_string(id) + " (never added, or removed already)");
  // Copied out first, because erasing invalidates the iterator and the footprint is still needed
  // to lower the counts.
  Footprint f = it->footprint;
  carvers_.erase(it);
  applyCarver(f, -1);
  touch();
}

bool NavGrid::hasCarver(CarverId id) const {
  // The probe's footprint is left empty since the comparison looks at the id alone.
  return std::binary_search(carvers_.begin(), carvers_.end(), Carver{id, {}},
                            [](const Carver& a, const Carver& b) { return a.id < b.id; });
}

// Searches square rings of cells outward from the point's cell and stops once no further ring can
// hold a nearer one. The distance runs to the nearest point of a cell's square, plus the height
// difference if useHeight is set; bit n of mask admits area n. On false, cell and out are left
// untouched.
bool NavGrid::nearestCell(Vec3 p, bool useHeight, float maxDistance, std::uint32_t mask, int& cell,
                          Vec3& out) const {
  if (width_ == 0 || mask == 0) return false;
  const float cs = cellSize_;
  const float gridMaxX = originX_ + static_cast<float>(width_) * cs;
  const float gridMaxZ = originZ_ + static_cast<float>(depth_) * cs;
  // Nothing can be nearer than the grid's own box.
  float gx = std::max({originX_ - p.x, 0.0f, p.x - gridMaxX});
  float gz = std::max({originZ_ - p.z, 0.0f, p.z - gridMaxZ});
  float best = maxDistance * maxDistance;
  if (gx * gx + gz * gz > best) return false;
  // Nor nearer in height than the range of region heights: a cell's squared distance is at
  // least that of its height difference, so with this bound past the best nothing is found, and
  // once the best reaches it no other cell can be strictly nearer.
  float floorD2 = 0.0f;
  if (useHeight) {
    float dyMin = std::max({heightMin_ - p.y, 0.0f, p.y - heightMax_});
    floorD2 = dyMin * dyMin;
    if (floorD2 > best) return false;
  }

  const int ci = std::clamp(cellX(p.x), 0, width_ - 1);
  const int cj = std::clamp(cellZ(p.z), 0, depth_ - 1);
  // Not clamped, unlike the start cell above: a point off the grid then matches no cell, so it is
  // always moved onto the one found.
  const int pi = cellX(p.x), pj = cellZ(p.z);
  // Without this a moved point could land exactly on a border and be counted to the neighbouring
  // cell, which may be blocked. With cells of 1 m, a point at x = 2.7 moved to cell 3 gets x =
  // 3.001.
  const float inset = cs * 1e-3f;
  bool found = false;
  auto consider = [&](int i, int j) {
    int c = cellIndex(i, j);
    if (!walkable_[c] || ((mask >> area_[c]) & 1u) == 0) return;
    float x0 = originX_ + static_cast<float>(i) * cs, z0 = originZ_ + static_cast<float>(j) * cs;
    float qx = std::clamp(p.x, x0, x0 + cs), qz = std::clamp(p.z, z0, z0 + cs);
    float dy = useHeight ? p.y - height_[c] : 0.0f;
    float d2 = (qx - p.x) * (qx - p.x) + (qz - p.z) * (qz - p.z) + dy * dy;
    // A cell at exactly maxDistance still counts as long as nothing has been found; after that
    // only a strictly nearer one replaces it, so the first cell visited wins a tie.
    if (d2 < best || (!found && d2 <= best)) {
      best = d2;
      found = true;
      cell = c;
      // A point on a walkable cell stays where it is; one moved onto a cell lands just inside it.
      if (i == pi && j == pj)
        out = {p.x, height_[c], p.z};
      else
        out = {std::clamp(p.x, x0 + inset, x0 + cs - inset), height_[c], std::clamp(p.z, z0 + inset, z0 + cs - inset)};
    }
  };
  for (int r = 0;; ++r) {
    if (r > 0) {
      // Every cell of ring r lies outside the block of rings 0..r-1 and at least r-1 cells away.
      float inner = std::min({p.x - (originX_ + static_cast<float>(ci - r + 1) * cs),
                              originX_ + static_cast<float>(ci + r) * cs - p.x,
                              p.z - (originZ_ + static_cast<float>(cj - r + 1) * cs),
                              originZ_ + static_cast<float>(cj + r) * cs - p.z});
      float bound = std::max(inner, static_cast<float>(r - 1) * cs);
      if (bound > 0 && bound * bound > best) break;
      if (found && best <= floorD2) break;
    }
    int i0 = ci - r, i1 = ci + r, j0 = cj - r, j1 = cj + r;
    if (r == 0) {
      consider(ci, cj);
    } else {
      for (int i = std::max(0, i0); i <= std::min(width_ - 1, i1); ++i) {
        if (j0 >= 0) consider(i, j0);
        if (j1 < depth_) consider(i, j1);
      }
      // The corners were visited with the rows above, so the columns leave them out.
      for (int j = std::max(0, j0 + 1); j <= std::min(depth_ - 1, j1 - 1); ++j) {
        if (i0 >= 0) consider(i0, j);
        if (i1 < width_) consider(i1, j);
      }
    }
    // The ring has reached or passed all four borders, so every cell has been considered. This
    // ends the search when nothing matches.
    if (i0 <= 0 && j0 <= 0 && i1 >= width_ - 1 && j1 >= depth_ - 1) break;
  }
  return found;
}

// Measures in three dimensions, so on stepped ground a cell at the point's own height can win over
// one closer on the plane. An infinite maxDistance is accepted.
bool NavGrid::samplePosition(Vec3 p, float maxDistance, int areaMask, Vec3& out) const {
  const char* where = "NavGrid::samplePosition";
  detail::requireFinite(where, "point", p);
  if (std::isnan(maxDistance) || maxDistance < 0)
    fail(where, "maxDistance is " + formatNumber(maxDistance) + ", expected 0 or more");
  int cell = 0;
  return nearestCell(p, true, maxDistance, static_cast<std::uint32_t>(areaMask), cell, out);
}

// Ignores height and admits all areas, with no limit on the distance.
bool NavGrid::nearestWalkable(Vec3 p, Vec3& out) const {
  detail::requireFinite("NavGrid::nearestWalkable", "point", p);
  int cell = 0;
  return nearestCell(p, false, std::numeric_limits<float>::infinity(), ~0u, cell, out);
}

void NavGrid::badPoint(const char* where, Vec3 p) {
  detail::requireFinite(where, "point", p);
  // Only called for a point that is not finite, which the check above rejects.
  detail::fail(where, "point is not finite");
}

// Tells whether an inclusive block holds no blocked cell, using four lookups in a table of running
// sums. The table also covers the ring of cells just outside the grid, so the arguments may run
// from -1 to width_ or depth_, with i0 <= i1 and j0 <= j1.
bool NavGrid::blockWalkable(int i0, int j0, int i1, int j1) const {
  // Columns -1 to width_ make width_ + 2, and one more column of zeros at -2 lets the lookup at i0
  // - 1 work when i0 is -1. Rows are padded in the same way.
  const int w = width_ + 3;
  if (blockedVersion_ != version_) {
    blockedVersion_ = version_;
    blockedSums_.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(depth_ + 3), 0);
    for (int j = -1; j <= depth_; ++j) {
      int row = 0;
      for (int i = -1; i <= width_; ++i) {
        row += walkableAt(i, j) ? 0 : 1;
        const std::size_t at = static_cast<std::size_t>(j + 2) * static_cast<std::size_t>(w) + static_cast<std::size_t>(i + 2);
        // Each entry is the count of blocked cells in its row so far plus the entry above, hence
        // the blocked cells in the whole rectangle from the corner to here.
        blockedSums_[at] = blockedSums_[at - static_cast<std::size_t>(w)] + row;
      }
    }
  }
  auto sum = [&](int i, int j) {
    return blockedSums_[static_cast<std::size_t>(j + 2) * static_cast<std::size_t>(w) + static_cast<std::size_t>(i + 2)];
  };
  // Takes the strips left of and above the block off the large rectangle, then adds back their
  // shared corner, which was subtracted twice. For the block (2, 1) to (3, 1) that is sum(3, 1) -
  // sum(1, 1) - sum(3, 0) + sum(1, 0).
  return sum(i1, j1) - sum(i0 - 1, j1) - sum(i1, j0 - 1) + sum(i0 - 1, j0 - 1) == 0;
}

// Leaves height as it was when the result is false.
bool NavGrid::walkableHeight(Vec3 p, float& height) const {
  const int c = cellUnder("NavGrid::isWalkable", p);
  if (c < 0 || walkable_[c] == 0) return false;
  if (area_[c] != kNoArea) height = height_[c];
  return true;
}

bool NavGrid::isClear(Vec3 a, Vec3 b) const {
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(a.z)) detail::requireFinite("NavGrid::isClear", "start", a);
  if (!std::isfinite(b.x) || !std::isfinite(b.y) || !std::isfinite(b.z)) detail::requireFinite("NavGrid::isClear", "end", b);
  // The walk works in units of cells from the grid's origin: x = 3.2 with origin -0.5 and cells of
  // 0.5 becomes 7.4, inside column 7. Heights are only checked for being finite and play no part
  // in the result.
  const float ax = (a.x - originX_) / cellSize_, az = (a.z - originZ_) / cellSize_;
  const float bx = (b.x - originX_) / cellSize_, bz = (b.z - originZ_) / cellSize_;
  // Every cell the walk below looks at lies in the block spanned by the cells of the two ends
  // (it only ever steps from one end's cell toward the other's): when that whole block is
  // walkable, so is the segment.
  const int i = detail::segmentCell(ax, width_), j = detail::segmentCell(az, depth_);
  const int ie = detail::segmentCell(bx, width_), je = detail::segmentCell(bz, depth_);
  // A blocked cell in the block does not settle the matter, as the segment may pass beside it;
  // only then is the cell by cell walk needed.
  if (blockWalkable(std::min(i, ie), std::min(j, je), std::max(i, ie), std::max(j, je))) return true;
  return detail::segmentCellsFree(ax, az, bx, bz, width_, depth_, [this](int ci, int cj) { return walkableAt(ci, cj); });
}

bool NavGrid::cellWalkable(int ix, int iz) const {
  checkCell("NavGrid::cellWalkable", ix, iz);
  return walkable_[cellIndex(ix, iz)] != 0;
}

// Returns -1 for a cell no region covers. Obstacles and carvers do not change the area, so a
// blocked cell still reports its own.
int NavGrid::cellArea(int ix, int iz) const {
  checkCell("NavGrid::cellArea", ix, iz);
  std::uint8_t a = area_[cellIndex(ix, iz)];
  return a == kNoArea ? -1 : a;
}

// A cell that no region covers reports the 0 it was given in build.
float NavGrid::cellHeight(int ix, int iz) const {
  checkCell("NavGrid::cellHeight", ix, iz);
  return height_[cellIndex(ix, iz)];
}

std::size_t NavGrid::walkableCellCount() const {
  // Counted again only after the grid changed.
  if (countedVersion_ != version_) {
    walkableCount_ = static_cast<std::size_t>(std::count(walkable_.begin(), walkable_.end(), std::uint8_t{1}));
    countedVersion_ = version_;
  }
  return walkableCount_;
}

}  // namespace engine::nav
