// Navigation side by side: the same campus layout built and queried in our walkable grid and in
// Recast/Detour/DetourCrowd, timed in one run. Every figure is measured in rounds; each round
// times ours and theirs back to back (alternating which goes first), and the table gives the
// median time of each and the median of the per-round ratios (ours / theirs) with its spread
// (lowest and highest round), so machine noise shows instead of hiding in one number.
//
// Figures: building the walkable data; nearest walkable point within 1 m; 1,000 path queries
// with the path length ratio beside the timing; one frame of 15 (the campus crowd) / 100 /
// 1,000 / 5,000 agents walking to seeded destinations.
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/nav/local_avoidance.h"
#include "engine/nav/nav_grid.h"
#include "nav_campus.h"

namespace {

using engine::Vec3;
using engine::nav::AgentMover;
using engine::nav::AgentSettings;
using namespace bench_campus;

constexpr float kCellSize = 0.25f;
constexpr float kCellHeight = 0.1f;
constexpr float kAgentHeight = 2.0f;
constexpr float kClimb = 0.7f;  // the stage stands 0.6 m above the ground
constexpr int kRounds = 9;

volatile double gSink = 0;  // keeps results alive

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Row {
  std::string figure;
  double ours = 0, theirs = 0;  // median seconds per run
  double ratio = 0, low = 0, high = 0;
  std::string note;
};

// Times ours() and theirs() over kRounds rounds (each call is one run of the figure).
Row compare(const std::string& figure, const std::function<void()>& ours, const std::function<void()>& theirs) {
  std::fprintf(stderr, "timing: %s\n", figure.c_str());
  std::vector<double> a, b, r;
  ours();  // warm caches and scratch buffers on both sides
  theirs();
  for (int round = 0; round < kRounds; ++round) {
    double ta = 0, tb = 0;
    for (int side = 0; side < 2; ++side) {
      bool oursNow = (side == 0) == (round % 2 == 0);
      auto t0 = std::chrono::steady_clock::now();
      (oursNow ? ours : theirs)();
      auto t1 = std::chrono::steady_clock::now();
      (oursNow ? ta : tb) = seconds(t0, t1);
    }
    a.push_back(ta);
    b.push_back(tb);
    r.push_back(ta / tb);
  }
  Row row;
  row.figure = figure;
  row.ours = median(a);
  row.theirs = median(b);
  row.ratio = median(r);
  row.low = *std::min_element(r.begin(), r.end());
  row.high = *std::max_element(r.begin(), r.end());
  return row;
}

std::string formatTime(double s) {
  char buf[32];
  if (s >= 1e-3)
    std::snprintf(buf, sizeof buf, "%.2f ms", s * 1e3);
  else
    std::snprintf(buf, sizeof buf, "%.1f us", s * 1e6);
  return buf;
}

// ---- Recast / Detour side ----

struct DetourWorld {
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  int polyCount = 0;
  ~DetourWorld() {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
  }
};

void require(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("Recast/Detour: ") + what + " failed");
}

// Corners of a footprint grown by `grow`, counter-clockwise seen from above, at height y.
std::vector<float> corners(const Footprint& f, float grow, float y) {
  float yaw = f.yawDegrees * 3.14159265f / 180.0f;
  float s = std::sin(yaw), c = std::cos(yaw);
  float hx = f.hx + grow, hz = f.hz + grow;
  // Local x runs across the heading (cos, -sin), local z along it (sin, cos).
  const float lx[4] = {-hx, hx, hx, -hx}, lz[4] = {-hz, -hz, hz, hz};
  std::vector<float> v;
  for (int k = 0; k < 4; ++k) {
    v.push_back(f.x + lx[k] * c + lz[k] * s);
    v.push_back(y);
    v.push_back(f.z - lx[k] * s + lz[k] * c);
  }
  return v;
}

// The whole Recast pipeline on the campus: regions as ground triangles, obstacles (grown by the
// agent radius, as our grid grows them) marked unwalkable, one tile.
void buildDetour(const Campus& campus, DetourWorld& out) {
  rcContext ctx(false);
  std::vector<float> verts;
  std::vector<int> tris;
  float bmin[3] = {1e9f, -1.0f, 1e9f}, bmax[3] = {-1e9f, 3.0f, -1e9f};
  for (const WalkableRegion& r : campus.regions) {
    std::vector<float> q = corners(r.area, 0.0f, r.y);
    int base = static_cast<int>(verts.size() / 3);
    verts.insert(verts.end(), q.begin(), q.end());
    // Counter-clockwise from above is clockwise in Recast's y-up, x-z frame: wind for an up normal.
    int t[6] = {base, base + 2, base + 1, base, base + 3, base + 2};
    tris.insert(tris.end(), t, t + 6);
    for (int k = 0; k < 4; ++k) {
      bmin[0] = std::min(bmin[0], q[3 * k]);
      bmax[0] = std::max(bmax[0], q[3 * k]);
      bmin[2] = std::min(bmin[2], q[3 * k + 2]);
      bmax[2] = std::max(bmax[2], q[3 * k + 2]);
    }
  }
  rcConfig cfg{};
  cfg.cs = kCellSize;
  cfg.ch = kCellHeight;
  cfg.walkableSlopeAngle = 45.0f;
  cfg.walkableHeight = static_cast<int>(std::ceil(kAgentHeight / kCellHeight));
  cfg.walkableClimb = static_cast<int>(std::floor(kClimb / kCellHeight));
  cfg.walkableRadius = 0;  // obstacles are grown when marked; region borders stay, as in ours
  cfg.maxEdgeLen = static_cast<int>(12.0f / kCellSize);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = kCellSize * 6.0f;
  cfg.detailSampleMaxError = kCellHeight;
  rcVcopy(cfg.bmin, bmin);
  rcVcopy(cfg.bmax, bmax);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

  rcHeightfield* solid = rcAllocHeightfield();
  require(rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch),
          "rcCreateHeightfield");
  const int ntris = static_cast<int>(tris.size() / 3);
  std::vector<unsigned char> areas(static_cast<std::size_t>(ntris), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), static_cast<int>(verts.size() / 3),
                          tris.data(), ntris, areas.data());
  require(rcRasterizeTriangles(&ctx, verts.data(), static_cast<int>(verts.size() / 3), tris.data(), areas.data(),
                               ntris, *solid, cfg.walkableClimb),
          "rcRasterizeTriangles");
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
  rcCompactHeightfield* chf = rcAllocCompactHeightfield();
  require(rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf),
          "rcBuildCompactHeightfield");
  rcFreeHeightField(solid);
  for (const Footprint& o : campus.obstacles) {
    std::vector<float> q = corners(o, kAgentRadius, 0.0f);
    rcMarkConvexPolyArea(&ctx, q.data(), 4, -1.0f, 3.0f, RC_NULL_AREA, *chf);
  }
  require(rcBuildDistanceField(&ctx, *chf), "rcBuildDistanceField");
  require(rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea), "rcBuildRegions");
  rcContourSet* cset = rcAllocContourSet();
  require(rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset), "rcBuildContours");
  rcPolyMesh* pmesh = rcAllocPolyMesh();
  require(rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh), "rcBuildPolyMesh");
  rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
  require(rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh),
          "rcBuildPolyMeshDetail");
  rcFreeCompactHeightfield(chf);
  rcFreeContourSet(cset);
  for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = 1;

  dtNavMeshCreateParams params{};
  params.verts = pmesh->verts;
  params.vertCount = pmesh->nverts;
  params.polys = pmesh->polys;
  params.polyAreas = pmesh->areas;
  params.polyFlags = pmesh->flags;
  params.polyCount = pmesh->npolys;
  params.nvp = pmesh->nvp;
  params.detailMeshes = dmesh->meshes;
  params.detailVerts = dmesh->verts;
  params.detailVertsCount = dmesh->nverts;
  params.detailTris = dmesh->tris;
  params.detailTriCount = dmesh->ntris;
  params.walkableHeight = kAgentHeight;
  params.walkableRadius = kAgentRadius;
  params.walkableClimb = kClimb;
  rcVcopy(params.bmin, pmesh->bmin);
  rcVcopy(params.bmax, pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int dataSize = 0;
  require(dtCreateNavMeshData(&params, &data, &dataSize), "dtCreateNavMeshData");
  out.polyCount = pmesh->npolys;
  rcFreePolyMesh(pmesh);
  rcFreePolyMeshDetail(dmesh);

  dtFreeNavMeshQuery(out.query);
  dtFreeNavMesh(out.mesh);
  out.mesh = dtAllocNavMesh();
  require(dtStatusSucceed(out.mesh->init(data, dataSize, DT_TILE_FREE_DATA)), "dtNavMesh::init");
  out.query = dtAllocNavMeshQuery();
  require(dtStatusSucceed(out.query->init(out.mesh, 4096)), "dtNavMeshQuery::init");
}

// Nearest polygon and point within 1 m across and `up` up and down.
bool detourNearest(const DetourWorld& w, const dtQueryFilter& filter, Vec3 p, float up, dtPolyRef& ref,
                   float* nearest) {
  const float center[3] = {p.x, p.y, p.z};
  const float ext[3] = {1.0f, up, 1.0f};
  ref = 0;
  return dtStatusSucceed(w.query->findNearestPoly(center, ext, &filter, &ref, nearest)) && ref != 0;
}

// A path query as a game makes it: nearest polygons of both ends, the corridor, the corners.
// Returns the ground length of the path, or -1.
float detourPath(const DetourWorld& w, const dtQueryFilter& filter, Vec3 a, Vec3 b) {
  dtPolyRef ra = 0, rb = 0;
  float pa[3], pb[3];
  if (!detourNearest(w, filter, a, 2.0f, ra, pa) || !detourNearest(w, filter, b, 2.0f, rb, pb)) return -1.0f;
  constexpr int kMaxPolys = 512;
  dtPolyRef polys[kMaxPolys];
  int npolys = 0;
  dtStatus status = w.query->findPath(ra, rb, pa, pb, &filter, polys, &npolys, kMaxPolys);
  // A partial path (the end not reached) counts as none, as ours would answer.
  if (!dtStatusSucceed(status) || npolys == 0 || polys[npolys - 1] != rb) return -1.0f;
  float straight[kMaxPolys * 3];
  int nstraight = 0;
  w.query->findStraightPath(pa, pb, polys, npolys, straight, nullptr, nullptr, &nstraight, kMaxPolys);
  float len = 0;
  for (int i = 1; i < nstraight; ++i)
    len += std::hypot(straight[3 * i] - straight[3 * i - 3], straight[3 * i + 2] - straight[3 * i - 1]);
  return len;
}

float pathLength(const std::vector<Vec3>& path) {
  float len = 0;
  for (std::size_t i = 1; i < path.size(); ++i) len += std::hypot(path[i].x - path[i - 1].x, path[i].z - path[i - 1].z);
  return len;
}

// ---- agents ----

// Our side: one AgentMover per agent; an agent that arrives is sent to the next seeded goal.
struct OurAgents {
  const NavGrid& grid;
  std::vector<AgentMover> movers;
  std::vector<Vec3> pos;
  std::vector<float> heading;
  const std::vector<Vec3>& goals;
  std::size_t nextGoal = 0;
  AgentSettings settings;
  bool avoid = false;
  engine::nav::LocalAvoidance avoidance;
  std::vector<engine::nav::AvoidanceBody> bodies;
  std::vector<Vec3> pushes;

  OurAgents(const NavGrid& g, const std::vector<Vec3>& starts, const std::vector<Vec3>& goalList, bool avoidOthers)
      : grid(g), movers(starts.size()), pos(starts), heading(starts.size(), 0.0f), goals(goalList),
        avoid(avoidOthers) {
    for (std::size_t i = 0; i < movers.size(); ++i) movers[i].setDestination(grid, pos[i], nextTarget());
  }
  Vec3 nextTarget() { return goals[nextGoal++ % goals.size()]; }
  void frame(float dt) {
    for (std::size_t i = 0; i < movers.size(); ++i) {
      if (!movers[i].hasPath()) movers[i].setDestination(grid, pos[i], nextTarget());
      movers[i].advance(grid, dt, settings, pos[i], heading[i]);
    }
    if (!avoid) return;
    // As the engine's navigation bridge does it: push out of overlaps, never off the ground.
    bodies.clear();
    for (std::size_t i = 0; i < movers.size(); ++i) bodies.push_back({pos[i], kAgentRadius, true, movers[i].velocity()});
    avoidance.solve(bodies, pushes);
    for (std::size_t i = 0; i < movers.size(); ++i) {
      Vec3 p = pos[i] + pushes[i];
      if ((pushes[i].x != 0.0f || pushes[i].z != 0.0f) && grid.isWalkable(p)) pos[i] = {p.x, grid.heightAt(p, p.y), p.z};
    }
  }
};

// Their side: a DetourCrowd with the same agents and goals.
struct TheirAgents {
  const DetourWorld& world;
  dtCrowd* crowd = dtAllocCrowd();
  const std::vector<Vec3>& goals;
  std::vector<dtPolyRef> goalRefs;
  std::vector<Vec3> goalPos;
  std::size_t nextGoal = 0;
  int count = 0;

  TheirAgents(const DetourWorld& w, const std::vector<Vec3>& starts, const std::vector<Vec3>& goalList,
              unsigned char updateFlags)
      : world(w), goals(goalList) {
    count = static_cast<int>(starts.size());
    require(crowd->init(count, kAgentRadius, w.mesh), "dtCrowd::init");
    const dtQueryFilter* filter = crowd->getFilter(0);
    for (const Vec3& g : goals) {
      dtPolyRef ref = 0;
      float p[3] = {g.x, g.y, g.z};
      detourNearest(w, *filter, g, 2.0f, ref, p);
      goalRefs.push_back(ref);
      goalPos.push_back({p[0], p[1], p[2]});
    }
    dtCrowdAgentParams ap{};
    ap.radius = kAgentRadius;
    ap.height = kAgentHeight;
    ap.maxAcceleration = AgentSettings{}.acceleration;
    ap.maxSpeed = AgentSettings{}.speed;
    ap.collisionQueryRange = ap.radius * 12.0f;
    ap.pathOptimizationRange = ap.radius * 30.0f;
    ap.separationWeight = 2.0f;
    ap.updateFlags = updateFlags;
    ap.obstacleAvoidanceType = 3;
    for (const Vec3& s : starts) {
      float p[3] = {s.x, s.y, s.z};
      int idx = crowd->addAgent(p, &ap);
      require(idx >= 0, "dtCrowd::addAgent");
      sendOn(idx);
    }
  }
  ~TheirAgents() { dtFreeCrowd(crowd); }
  void sendOn(int idx) {
    std::size_t k = nextGoal++ % goals.size();
    float p[3] = {goalPos[k].x, goalPos[k].y, goalPos[k].z};
    crowd->requestMoveTarget(idx, goalRefs[k], p);
  }
  void frame(float dt) {
    for (int i = 0; i < count; ++i) {
      const dtCrowdAgent* a = crowd->getAgent(i);
      if (a->targetState == DT_CROWDAGENT_TARGET_VALID && a->ncorners > 0) {
        const float* end = &a->cornerVerts[(a->ncorners - 1) * 3];
        bool last = (a->cornerFlags[a->ncorners - 1] & DT_STRAIGHTPATH_END) != 0;
        if (last && std::hypot(end[0] - a->npos[0], end[2] - a->npos[2]) < 0.2f) sendOn(i);
      } else if (a->targetState == DT_CROWDAGENT_TARGET_FAILED || a->targetState == DT_CROWDAGENT_TARGET_NONE) {
        sendOn(i);
      }
    }
    crowd->update(dt, nullptr);
  }
};

}  // namespace

int main() {
  const Campus campus = makeCampus();
  NavGrid grid;
  grid.build(campus.regions, campus.obstacles, kCellSize, kAgentRadius);
  grid.rectangleCount();
  DetourWorld detour;
  buildDetour(campus, detour);
  dtQueryFilter filter;
  filter.setIncludeFlags(0xffff);
  filter.setExcludeFlags(0);

  std::vector<Row> rows;

  // Building the walkable data from the layout.
  rows.push_back(compare(
      "build the campus",
      [&] {
        NavGrid g;
        g.build(campus.regions, campus.obstacles, kCellSize, kAgentRadius);
        gSink = gSink + static_cast<double>(g.rectangleCount());
      },
      [&] {
        DetourWorld w;
        buildDetour(campus, w);
        gSink = gSink + w.polyCount;
      }));
  rows.back().note = std::to_string(grid.rectangleCount()) + " rectangles / " + std::to_string(detour.polyCount) +
                     " polygons";

  // Nearest walkable point within 1 m, like a wanderer's pick: 4,096 points up to 10 m from
  // walkable spots.
  std::vector<Vec3> samples;
  {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-10, 10);
    for (const Vec3& p : walkablePoints(grid, 4096, 9)) samples.push_back({p.x + u(rng), u(rng) * 0.1f, p.z + u(rng)});
  }
  int oursHits = 0, theirsHits = 0;
  rows.push_back(compare(
      "nearest point x4096",
      [&] {
        Vec3 out;
        oursHits = 0;
        for (const Vec3& p : samples) oursHits += grid.samplePosition(p, 1.0f, -1, out);
        gSink = gSink + out.x;
      },
      [&] {
        dtPolyRef ref;
        float out[3] = {};
        theirsHits = 0;
        for (const Vec3& p : samples) theirsHits += detourNearest(detour, filter, p, 1.0f, ref, out);
        gSink = gSink + out[0];
      }));
  rows.back().note = "hits " + std::to_string(oursHits) + " / " + std::to_string(theirsHits);

  // 1,000 path queries between seeded walkable points, with the length ratio.
  const std::vector<Vec3> pts = walkablePoints(grid, 2000, 5);
  std::vector<float> oursLen(1000), theirsLen(1000);
  std::vector<Vec3> path;
  rows.push_back(compare(
      "1,000 path queries",
      [&] {
        for (std::size_t k = 0; k < 1000; ++k)
          oursLen[k] = grid.findPath(pts[2 * k], pts[2 * k + 1], path) ? pathLength(path) : -1.0f;
      },
      [&] {
        for (std::size_t k = 0; k < 1000; ++k) theirsLen[k] = detourPath(detour, filter, pts[2 * k], pts[2 * k + 1]);
      }));
  {
    double so = 0, st = 0;
    std::vector<double> per;
    int both = 0;
    for (std::size_t k = 0; k < 1000; ++k)
      if (oursLen[k] >= 0 && theirsLen[k] >= 0) {
        ++both;
        so += oursLen[k];
        st += theirsLen[k];
        if (theirsLen[k] > 0.5f) per.push_back(oursLen[k] / theirsLen[k]);
      }
    char buf[160];
    std::snprintf(buf, sizeof buf, "both found %d; length ours/theirs total %.4f, median %.4f", both, so / st,
                  per.empty() ? 0.0 : median(per));
    rows.back().note = buf;
  }

  // Agents walking: one frame, timed over 30 frames per run after the agents got going; first
  // path following alone, then with avoidance on both sides (theirs: separation and obstacle
  // avoidance between agents). 15 is the campus's own crowd.
  const std::vector<Vec3> goals = walkablePoints(grid, 4096, 22);
  for (bool avoid : {false, true})
    for (int n : {15, 100, 1000, 5000}) {
      const std::vector<Vec3> starts = walkablePoints(grid, static_cast<std::size_t>(n), 21);
      OurAgents ours(grid, starts, goals, avoid);
      const unsigned char flags = avoid ? DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION
                                        : DT_CROWD_ANTICIPATE_TURNS;
      TheirAgents theirs(detour, starts, goals, flags);
      constexpr float dt = 1.0f / 60.0f;
      for (int f = 0; f < 30; ++f) {
        ours.frame(dt);
        theirs.frame(dt);
      }
      constexpr int kFrames = 30;
      Row row = compare(
          std::to_string(n) + (avoid ? " agents avoiding, one frame" : " agents, one frame"),
          [&] {
            for (int f = 0; f < kFrames; ++f) ours.frame(dt);
          },
          [&] {
            for (int f = 0; f < kFrames; ++f) theirs.frame(dt);
          });
      row.ours /= kFrames;
      row.theirs /= kFrames;
      char buf[120];
      std::snprintf(buf, sizeof buf, "ours %.2f us per agent%s", row.ours * 1e6 / n,
                    avoid ? "; theirs: separation + obstacle avoidance" : "; path following only");
      row.note = buf;
      rows.push_back(row);
    }

  std::printf("Navigation, ours vs Recast/Detour/DetourCrowd, %d rounds (ratio = ours / theirs, median of the rounds,"
              " [lowest, highest])\n\n",
              kRounds);
  std::printf("| figure | ours | theirs | ratio | spread | note |\n|---|---|---|---|---|---|\n");
  for (const Row& r : rows)
    std::printf("| %s | %s | %s | %.3fx | [%.3f, %.3f] | %s |\n", r.figure.c_str(), formatTime(r.ours).c_str(),
                formatTime(r.theirs).c_str(), r.ratio, r.low, r.high, r.note.c_str());
  return gSink == -1.0 ? 1 : 0;
}
