// The lost wallets, watches and mobiles of the collection tasks, scattered over the plaza and
// the rooms. There are more of each kind than the largest target the player controller can
// draw (wallets up to 79, mobiles up to 119, watches up to 149), so every task can be finished
// by collecting, and each room holds its share, so they come within reach as the zones open.
//
// The spots are drawn from a seeded generator over a grid, after everything else is in the
// scene: an item keeps clear of anything that stands on the ground (furniture, walls, pads,
// trigger areas, buildings, characters, money), so the player can always walk onto it.
import { ROOMS } from './campus_layout.mjs';
import { item } from './campus_parts.mjs';

// How many of each kind lie about: the largest target and a tenth more, to spare the player
// a hunt for the very last one.
export const ITEM_COUNTS = { cw: 88, cm: 132, cwatch: 165 };

const GRID = 1.5; // metres between candidate spots, before jitter
const JITTER = 0.35; // how far a spot may stray from its grid point
const CLEARANCE = 0.75; // from the edge of anything standing on the ground
const WALL_MARGIN = 1.0; // from the room's walls
const SPACING = 1.6; // between two items
const VICTIM_CLEARANCE = 3; // from where a victim starts
const SEED = 13;

// A small seeded generator (mulberry32), so every build scatters the same way.
function random(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function shuffle(list, rand) {
  for (let i = list.length - 1; i > 0; i--) {
    const j = Math.floor(rand() * (i + 1));
    [list[i], list[j]] = [list[j], list[i]];
  }
  return list;
}

// World footprints (x0, x1, z0, z1) of everything that stands on the ground. Parents'
// positions and scales are followed; rotations are ignored, as only characters, the camera
// and doors are turned and nothing under them reaches far from its parent.
function footprints(b) {
  const byId = new Map(b.objects.map((o) => [o.id, o]));
  const world = new Map();
  const place = (o) => {
    if (world.has(o.id)) return world.get(o.id);
    const p = o.position ?? [0, 0, 0];
    const s = typeof o.scale === 'number' ? [o.scale, o.scale, o.scale] : o.scale ?? [1, 1, 1];
    let w = { pos: p, scale: s, screen: false };
    if (o.parent !== undefined) {
      const up = place(byId.get(o.parent));
      w = {
        pos: up.pos.map((v, i) => v + up.scale[i] * p[i]),
        scale: up.scale.map((v, i) => v * s[i]),
        screen: up.screen,
      };
    }
    if (o.components?.Canvas || o.components?.UiRect || o.components?.Camera) w.screen = true;
    world.set(o.id, w);
    return w;
  };
  const out = [];
  const add = (w, centre, size) => {
    const cx = w.pos[0] + w.scale[0] * centre[0], cz = w.pos[2] + w.scale[2] * centre[2];
    const hx = Math.abs(w.scale[0] * size[0]) / 2, hz = Math.abs(w.scale[2] * size[2]) / 2;
    out.push([cx - hx, cx + hx, cz - hz, cz + hz]);
  };
  for (const o of b.objects) {
    const w = place(o);
    if (w.screen || !o.components) continue;
    const { Look: lk, Collider: col } = o.components;
    // A look counts when it stands up from the floor below head height; floors, rugs and
    // markings (a few centimetres thin) and things hung high (tree crowns, lamps) do not.
    if (lk && lk.size[1] >= 0.1) {
      const bottom = w.pos[1] + w.scale[1] * (lk.offset[1] - lk.size[1] / 2);
      if (bottom < 2) add(w, lk.offset, lk.size);
    }
    // A new player meets the victims at their posts. Any other trigger touching a held victim
    // sets its walk animation, so an item there would have it walk on the spot: the floor
    // round each post stays clear.
    if (o.tag === 'ai') add(w, [0, 0, 0], [2 * VICTIM_CLEARANCE, 0, 2 * VICTIM_CLEARANCE]);
    if (col) {
      const centre = col.center ?? [0, 0, 0];
      if (col.shape === 'box') add(w, centre, col.size);
      else add(w, centre, [2 * col.radius, 0, 2 * col.radius]);
    }
  }
  return out;
}

function clearOf(rects, x, z, gap) {
  for (const [x0, x1, z0, z1] of rects) {
    const dx = Math.max(x0 - x, 0, x - x1), dz = Math.max(z0 - z, 0, z - z1);
    if (dx * dx + dz * dz < gap * gap) return false;
  }
  return true;
}

// Free spots of one room, in a shuffled order.
function freeSpots(room, rects, rand) {
  const r = ROOMS[room];
  const spots = [];
  for (let x = r.x0 + WALL_MARGIN; x <= r.x1 - WALL_MARGIN; x += GRID) {
    for (let z = r.z0 + WALL_MARGIN; z <= r.z1 - WALL_MARGIN; z += GRID) {
      const px = Math.min(Math.max(x + (rand() * 2 - 1) * JITTER, r.x0 + WALL_MARGIN), r.x1 - WALL_MARGIN);
      const pz = Math.min(Math.max(z + (rand() * 2 - 1) * JITTER, r.z0 + WALL_MARGIN), r.z1 - WALL_MARGIN);
      if (clearOf(rects, px, pz, CLEARANCE)) spots.push([px, pz]);
    }
  }
  return shuffle(spots, rand);
}

// Shares `total` out over the rooms in proportion to their floor areas (largest remainder).
function shares(total, rooms) {
  const area = (n) => (ROOMS[n].x1 - ROOMS[n].x0) * (ROOMS[n].z1 - ROOMS[n].z0);
  const all = rooms.reduce((s, n) => s + area(n), 0);
  const exact = rooms.map((n) => (total * area(n)) / all);
  const out = exact.map(Math.floor);
  const order = exact.map((e, i) => [e - Math.floor(e), i]).sort((a, b) => b[0] - a[0] || a[1] - b[1]);
  const left = total - out.reduce((s, v) => s + v, 0);
  for (let k = 0; k < left; k++) out[order[k][1]]++;
  return out;
}

// Scatters the items over the plaza (under `plaza`, at the world's origin) and every zone's
// room (under holder(n), which sits at the room's centre). Call it last, once everything
// else stands in the scene.
export function scatterItems(b, plaza, holder) {
  const rooms = Object.keys(ROOMS).map(Number);
  const rects = footprints(b);
  const rand = random(SEED);
  const perKind = Object.fromEntries(Object.entries(ITEM_COUNTS).map(([tag, total]) => [tag, shares(total, rooms)]));
  rooms.forEach((n, i) => {
    const kinds = shuffle(Object.keys(ITEM_COUNTS).flatMap((tag) => Array(perKind[tag][i]).fill(tag)), rand);
    const spots = freeSpots(n, rects, rand);
    const taken = [];
    for (const [x, z] of spots) {
      if (taken.length === kinds.length) break;
      if (taken.some(([tx, tz]) => Math.hypot(tx - x, tz - z) < SPACING)) continue;
      taken.push([x, z]);
    }
    if (taken.length < kinds.length) throw new Error(`campus items: room ${n} (${ROOMS[n].name}) has room for ${taken.length} of its ${kinds.length} items`);
    const [ox, oz] = n === 1 ? [0, 0] : [(ROOMS[n].x0 + ROOMS[n].x1) / 2, (ROOMS[n].z0 + ROOMS[n].z1) / 2];
    const round = (v) => Math.round(v * 100) / 100;
    kinds.forEach((tag, k) => item(b, n === 1 ? plaza : holder(n), tag, [round(taken[k][0] - ox), round(taken[k][1] - oz)]));
  });
}
