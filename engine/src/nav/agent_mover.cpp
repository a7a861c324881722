// Moving one agent along its path: re-planning, speed, braking, turning and height.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/nav/nav_grid.h"
#include "nav/nav_check.h"

namespace engine::nav {

using detail::flatDistance;

namespace {
// Closer than this to the stopping point counts as arrived.
constexpr float kArriveDistance = 1e-4f;
}  // namespace

void AgentMover::stop() {
  hasPath_ = false;
  speed_ = 0.0f;
  velocity_ = {};
}

void AgentMover::resetPath() {
  stop();
  planned_ = false;
  path_.clear();
  legs_.clear();
  next_ = 0;
}

void AgentMover::measureLegs() {
  legs_.resize(path_.empty() ? 0 : path_.size() - 1);
  for (std::size_t k = 0; k < legs_.size(); ++k) legs_[k] = flatDistance(path_[k], path_[k + 1]);
}

bool AgentMover::search(const NavGrid& grid, Vec3 from, Vec3 to) {
  ++searches_;
  gridVersion_ = grid.version();
  if (!grid.findPath(from, to, path_)) {
    planned_ = false;
    path_.clear();
    legs_.clear();
    next_ = 0;
    return false;
  }
  measureLegs();
  // Off the walkable cells (pushed into an obstacle's margin), walk to the moved start first.
  next_ = flatDistance(from, path_.front()) > kArriveDistance ? 0 : 1;
  planned_ = true;
  hasPath_ = true;
  searchedEnd_ = destination_ = path_.back();
  return true;
}

namespace {
bool samePoint(Vec3 a, Vec3 b) {
  return detail::sameBits(a.x, b.x) && detail::sameBits(a.y, b.y) && detail::sameBits(a.z, b.z);
}
}  // namespace

bool AgentMover::nearestWalkable(const NavGrid& grid, Vec3 to, Vec3& end) {
  NearestAsked& n = nearestAsked_;
  if (n.gridVersion != grid.version() || !samePoint(n.to, to)) {
    n.found = grid.nearestWalkable(to, n.end);
    n.gridVersion = grid.version();
    n.to = to;
  }
  end = n.end;
  return n.found;
}

bool AgentMover::isClear(const NavGrid& grid, Vec3 a, Vec3 b) {
  ClearAsked& c = clearAsked_;
  if (c.gridVersion != grid.version() || !samePoint(c.a, a) || !samePoint(c.b, b)) {
    c.clear = grid.isClear(a, b);
    c.gridVersion = grid.version();
    c.a = a;
    c.b = b;
  }
  return c.clear;
}

bool AgentMover::setDestination(const NavGrid& grid, Vec3 from, Vec3 to) {
  detail::requireFinite("AgentMover::setDestination", "from", from);
  detail::requireFinite("AgentMover::setDestination", "to", to);
  Vec3 end;
  bool cheap = planned_ && gridVersion_ == grid.version() && flatDistance(from, lastPos_) <= kRepathDistance &&
               nearestWalkable(grid, to, end) && flatDistance(end, searchedEnd_) <= kRepathDistance;
  if (cheap) {
    // Keep the corners ahead and move only the end, if the last leg to the new end is clear.
    bool keepCorners = hasPath_ && next_ + 1 < path_.size();
    Vec3 legStart = keepCorners ? path_[path_.size() - 2] : from;
    if (isClear(grid, legStart, end)) {
      if (keepCorners) {
        path_.back() = end;
        legs_.back() = flatDistance(legStart, end);
      } else {
        path_.assign({from, end});
        legs_.assign({flatDistance(from, end)});
        next_ = 1;
      }
      hasPath_ = true;
      destination_ = end;
      lastPos_ = from;
      return true;
    }
  }
  lastPos_ = from;
  float speed = hasPath_ ? speed_ : 0.0f;
  if (!search(grid, from, to)) {
    stop();
    destination_ = to;
    return false;
  }
  speed_ = speed;
  return true;
}

bool AgentMover::restIsClear(const NavGrid& grid, Vec3 pos) const {
  if (!grid.isClear(pos, path_[next_])) return false;
  for (std::size_t k = next_; k + 1 < path_.size(); ++k)
    if (!grid.isClear(path_[k], path_[k + 1])) return false;
  return true;
}

float AgentMover::remainingDistance() const {
  if (!hasPath_ || next_ >= path_.size()) return 0.0f;
  float d = flatDistance(lastPos_, path_[next_]);
  for (std::size_t k = next_; k < legs_.size(); ++k) d += legs_[k];
  return d;
}

std::vector<Vec3> AgentMover::corners() const {
  if (!hasPath_ || next_ >= path_.size()) return {};
  return {path_.begin() + static_cast<std::ptrdiff_t>(next_), path_.end()};
}

void AgentMover::advance(const NavGrid& grid, float dt, const AgentSettings& settings, Vec3& pos,
                         float& headingDegrees) {
  // This runs for every agent every frame: one cheap test on the bits, and the named checks
  // (which build the message) only when it fails. Read as unsigned, the bits of a float that is
  // finite and not negative lie below those of +infinity, and with the sign bit cleared so do
  // those of any finite float. -0 fails the test and passes the named checks.
  auto bits = [](float v) {
    std::uint32_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
  };
  constexpr std::uint32_t kInfinity = 0x7f800000u, kMagnitude = 0x7fffffffu;
  const std::uint32_t settingsBits = std::max({bits(dt), bits(settings.speed), bits(settings.acceleration),
                                               bits(settings.angularSpeed), bits(settings.stoppingDistance)});
  const std::uint32_t placeBits = std::max({bits(pos.x) & kMagnitude, bits(pos.y) & kMagnitude,
                                            bits(pos.z) & kMagnitude, bits(headingDegrees) & kMagnitude});
  if (settingsBits >= kInfinity || placeBits >= kInfinity) {
    const char* where = "AgentMover::advance";
    detail::requireNonNegative(where, "dt", dt);
    detail::requireNonNegative(where, "speed", settings.speed);
    detail::requireNonNegative(where, "acceleration", settings.acceleration);
    detail::requireNonNegative(where, "angularSpeed", settings.angularSpeed);
    detail::requireNonNegative(where, "stoppingDistance", settings.stoppingDistance);
    detail::requireFinite(where, "position", pos);
    detail::requireFinite(where, "heading", headingDegrees);
  }
  if (!hasPath_) {
    stop();
    lastPos_ = pos;
    return;
  }

  // Moved by someone else (a push, a snap): plan again from where the agent now stands. A changed
  // grid only forces a new search when the rest of the path is no longer clear.
  static_assert(kRepathDistance == 0.5f, "beyondRepathDistance's bound is worked out for 0.5");
  const float movedX = pos.x - lastPos_.x, movedZ = pos.z - lastPos_.z;
  if (beyondRepathDistance(movedX * movedX + movedZ * movedZ)) {
    lastPos_ = pos;
    if (!search(grid, pos, destination_)) {
      stop();
      return;
    }
  } else if (gridVersion_ != grid.version()) {
    if (restIsClear(grid, pos)) {
      gridVersion_ = grid.version();
    } else if (!search(grid, pos, destination_)) {
      stop();
      lastPos_ = pos;
      return;
    }
  }
  lastPos_ = pos;

  float remaining = remainingDistance();
  const float stopAt = settings.stoppingDistance;
  if (remaining <= stopAt + kArriveDistance) {
    stop();
    return;
  }
  float toGo = remaining - stopAt;
  // Brake so as to come to rest exactly at the stopping point.
  float target = std::min(settings.speed, std::sqrt(2.0f * settings.acceleration * toGo));
  speed_ = target > speed_ ? std::min(target, speed_ + settings.acceleration * dt) : target;
  float step = std::min(speed_ * dt, toGo);
  float moved = 0.0f;
  Vec3 dir{};
  while (step > 0.0f && next_ < path_.size()) {
    Vec3 corner = path_[next_];
    float dx = corner.x - pos.x, dz = corner.z - pos.z;
    float d = std::sqrt(dx * dx + dz * dz);
    if (d > 1e-6f) dir = {dx / d, 0.0f, dz / d};
    if (d <= step) {
      pos.x = corner.x;
      pos.z = corner.z;
      step -= d;
      moved += d;
      ++next_;
    } else {
      pos.x += dir.x * step;
      pos.z += dir.z * step;
      moved += step;
      step = 0.0f;
    }
  }
  pos.y = grid.heightAt(pos, path_[std::min(next_, path_.size() - 1)].y);
  velocity_ = dir * speed_;
  if (dir.sqrMagnitude() > 0.0f) {
    if (!headingKnown_ || !detail::sameBits(dir.x, headingDirX_) || !detail::sameBits(dir.z, headingDirZ_)) {
      headingKnown_ = true;
      headingDirX_ = dir.x;
      headingDirZ_ = dir.z;
      headingWant_ = portable::atan2(dir.x, dir.z) * kRadToDeg;
    }
    const float want = headingWant_;
    float turn = std::clamp(deltaAngle(headingDegrees, want), -settings.angularSpeed * dt, settings.angularSpeed * dt);
    headingDegrees = wrapDegrees(headingDegrees + turn);
  }
  lastPos_ = pos;
  if (remaining - moved <= stopAt + kArriveDistance || next_ >= path_.size()) stop();
}

}  // namespace engine::nav
