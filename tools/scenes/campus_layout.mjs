// The campus plan: rooms, the walls between them, the doorways that zone borders close, and
// the prices the player controller sets for each zone. World units are metres, y up, +z is
// "north" (the way the follow camera looks), ground at y = 0.
//
//          x: -50        -24    -9      6          31
//   z 74   +-------------+-------+------+-----------+
//          |  8 Garden   |7 Music|6 Lab | 5 Gym     |
//   z 56   +----||-------+-------+------+----||-----+
//          |  9 Pool     =  10 Auditorium | 4 Cafeteria
//   z 38   +-------------+------||-------+----||-----+
//          | 12 Art      =  11 Computers | 3 Library |
//   z 20   +----||-------+---------------+----||-----+
//          | 13 Sports   |  1 Entrance   = 2 Courtyard
//   z -6   +-------------+---------------+-----------+
//
// Zone N is entered from zone N-1 (room 1, the entrance plaza, is open from the start):
// 1 -> 2 -> 3 -> 4 -> 5 -> 6 -> 7 -> 8 -> 9 -> 10 -> 11 -> 12 -> 13.

export const ROOMS = {
  1: { name: 'Entrance Plaza', x0: -24, x1: 6, z0: -6, z1: 20, floor: '#d9d0bf' },
  2: { name: 'Courtyard', x0: 6, x1: 31, z0: -6, z1: 20, floor: '#cdbf9f' },
  3: { name: 'Library', x0: 6, x1: 31, z0: 20, z1: 38, floor: '#c4a882' },
  4: { name: 'Cafeteria', x0: 6, x1: 31, z0: 38, z1: 56, floor: '#eadbb0' },
  5: { name: 'Gym', x0: 6, x1: 31, z0: 56, z1: 74, floor: '#d9904f' },
  6: { name: 'Science Lab', x0: -9, x1: 6, z0: 56, z1: 74, floor: '#dfe7ee' },
  7: { name: 'Music Room', x0: -24, x1: -9, z0: 56, z1: 74, floor: '#a9825a' },
  8: { name: 'Garden', x0: -50, x1: -24, z0: 56, z1: 74, floor: '#86c06e' },
  9: { name: 'Swimming Pool', x0: -50, x1: -24, z0: 38, z1: 56, floor: '#c5e6f2' },
  10: { name: 'Auditorium', x0: -24, x1: 6, z0: 38, z1: 56, floor: '#93605e' },
  11: { name: 'Computer Lab', x0: -24, x1: 6, z0: 20, z1: 38, floor: '#bcc7d8' },
  12: { name: 'Art Studio', x0: -50, x1: -24, z0: 20, z1: 38, floor: '#f1e2c9' },
  13: { name: 'Sports Field', x0: -50, x1: -24, z0: -6, z1: 20, floor: '#56a653' },
};

export const centre = (room) => [(ROOMS[room].x0 + ROOMS[room].x1) / 2, 0, (ROOMS[room].z0 + ROOMS[room].z1) / 2];

// The zone prices the player controller sets at start-up; the pads' labels start with them.
export const ZONE_PRICES = { 2: 100, 3: 200, 4: 400, 5: 800, 6: 1000, 7: 1600, 8: 3200, 9: 5000, 10: 5000, 11: 6000, 12: 7000, 13: 8000 };

// Doorway of each zone: the wall it sits in ("x": a wall at x = at, running along z; "z": a
// wall at z = at, running along x), the doorway's centre along the wall, and the direction
// from the doorway into the room before it (where the zone's pad lies).
export const DOORS = {
  2: { wall: 'x', at: 6, c: 7, toPrev: [-1, 0] },
  3: { wall: 'z', at: 20, c: 18.5, toPrev: [0, -1] },
  4: { wall: 'z', at: 38, c: 18.5, toPrev: [0, -1] },
  5: { wall: 'z', at: 56, c: 18.5, toPrev: [0, -1] },
  6: { wall: 'x', at: 6, c: 65, toPrev: [1, 0] },
  7: { wall: 'x', at: -9, c: 65, toPrev: [1, 0] },
  8: { wall: 'x', at: -24, c: 65, toPrev: [1, 0] },
  9: { wall: 'z', at: 56, c: -37, toPrev: [0, 1] },
  10: { wall: 'x', at: -24, c: 47, toPrev: [-1, 0] },
  11: { wall: 'z', at: 38, c: -9, toPrev: [0, 1] },
  12: { wall: 'x', at: -24, c: 29, toPrev: [1, 0] },
  13: { wall: 'z', at: 20, c: -37, toPrev: [0, 1] },
};

export const DOOR_WIDTH = 8;
export const WALL_HEIGHT = 2.2;
export const WALL_THICKNESS = 0.4;
// How far in front of its border a zone's pad lies, centre to centre.
export const PAD_SETBACK = 2.6;

// Wall lines with the doorways cut into them. Walls between rooms that are not joined by a
// doorway stay for good.
export const WALL_LINES = [
  { wall: 'x', at: -50, from: -6, to: 74, outer: true },
  { wall: 'x', at: -24, from: -6, to: 74 },
  { wall: 'x', at: -9, from: 56, to: 74 },
  { wall: 'x', at: 6, from: -6, to: 74 },
  { wall: 'x', at: 31, from: -6, to: 74, outer: true },
  { wall: 'z', at: -6, from: -50, to: 31, outer: true },
  { wall: 'z', at: 20, from: -50, to: 31 },
  { wall: 'z', at: 38, from: -50, to: 31 },
  { wall: 'z', at: 56, from: -50, to: 31 },
  { wall: 'z', at: 74, from: -50, to: 31, outer: true },
];

// The wall segments of a line: [from, to] pieces between its doorways.
export function wallSegments(line) {
  const gaps = Object.values(DOORS)
    .filter((d) => d.wall === line.wall && d.at === line.at)
    .map((d) => [d.c - DOOR_WIDTH / 2, d.c + DOOR_WIDTH / 2])
    .sort((a, b) => a[0] - b[0]);
  const pieces = [];
  let at = line.from;
  for (const [g0, g1] of gaps) {
    if (g0 - at > 0.01) pieces.push([at, g0]);
    at = Math.max(at, g1);
  }
  if (line.to - at > 0.01) pieces.push([at, line.to]);
  return pieces;
}

// World position of zone N's border (its doorway) and of its pad.
export function borderPosition(zone) {
  const d = DOORS[zone];
  return d.wall === 'x' ? [d.at, 0, d.c] : [d.c, 0, d.at];
}
export function padOffset(zone) {
  const [dx, dz] = DOORS[zone].toPrev;
  return [dx * PAD_SETBACK, 0, dz * PAD_SETBACK];
}
export function padPosition(zone) {
  const b = borderPosition(zone);
  const o = padOffset(zone);
  return [b[0] + o[0], 0, b[2] + o[2]];
}

// The player starts in the entrance plaza facing north; the crowd spawns in this rectangle.
export const PLAYER_START = [-9, 0, 1];
export const SPAWN_RECT = { x0: -20, x1: 1.5, z0: -1, z1: 15 };
// The resting scale of zone 2's area, which its purchase grows from and settles back to.
export const ZONE2_SCALE = [24.727, 9.8983, 21.50892];
