// The campus (scene index 1): the player, the heads-up display, the rooms with their zone
// borders, pads and areas, the characters, the shops and the templates the game copies.
import { SceneBuilder } from './scene_builder.mjs';
import {
  ROOMS, DOORS, ZONE_PRICES, WALL_LINES, WALL_HEIGHT, WALL_THICKNESS, DOOR_WIDTH, PLAYER_START, ZONE2_SCALE,
  centre, wallSegments, borderPosition, padOffset, padPosition,
} from './campus_layout.mjs';
import {
  uid, resetIds, look, prop, marking, tree, doller, doller2, item, victim, student, worldLabel, building, unlockPad,
} from './campus_parts.mjs';
import { hud } from './campus_hud.mjs';

const ZONES = [2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13];
// The pad anchor of zone 2 carries the player controller's spelling of its field.
const anchorName = (n) => (n === 2 ? 'Zon2UnlockAreaPos' : `Zone${n}UnlockAreaPos`);
const areaId = (n) => `zone${n}_area`;
// Where a zone's content hangs. Zone 2's area rests at a large non-uniform scale, so its
// content hangs under a child that undoes that scale and is laid out in metres.
const contentParent = (n) => (n === 2 ? 'zone2_content' : areaId(n));

export function buildCampus() {
  resetIds();
  const b = new SceneBuilder('campus', 1);
  ground(b);
  walls(b);
  zones(b);
  entrancePlaza(b);
  zoneContent(b);
  characters(b);
  player(b);
  cameras(b);
  crowdAndShop(b);
  hud(b);
  templates(b);
  return b;
}

// ---- ground and walls ----

function ground(b) {
  b.obj({ id: 'world', name: 'World' });
  b.obj({ id: 'grounds', name: 'Grounds', parent: 'world', position: [-9.5, 0, 34], components: look('box', '#6fae55', [200, 0.02, 200], [0, -0.011, 0]) });
  for (const [n, r] of Object.entries(ROOMS)) {
    const [x, , z] = centre(n);
    const w = r.x1 - r.x0, d = r.z1 - r.z0;
    b.obj({
      id: `room${n}`, name: `${r.name.replace(/ /g, '')}Floor`, parent: 'world', position: [x, 0, z],
      components: { ...look('box', r.floor, [w, 0.02, d], [0, 0.001, 0]), NavRegion: { size: [w, d], area: 0 } },
    });
  }
}

function walls(b) {
  b.obj({ id: 'walls', name: 'Walls', parent: 'world' });
  for (const line of WALL_LINES) {
    for (const [from, to] of wallSegments(line)) {
      const mid = (from + to) / 2, len = to - from + WALL_THICKNESS;
      const along = line.wall === 'x';
      const size = along ? [WALL_THICKNESS, WALL_HEIGHT, len] : [len, WALL_HEIGHT, WALL_THICKNESS];
      b.obj({
        id: uid('wall'), name: line.outer ? 'OuterWall' : 'Wall', parent: 'walls',
        position: along ? [line.at, 0, mid] : [mid, 0, line.at],
        components: {
          ...look('box', line.outer ? '#9c8468' : '#c2ad90', size, [0, WALL_HEIGHT / 2, 0]),
          Collider: { shape: 'box', center: [0, WALL_HEIGHT / 2, 0], size },
          NavObstacle: {},
        },
      });
    }
  }
  // The school gate in the south wall of the plaza: a sign over the (closed) way out.
  prop(b, 'walls', 'GatePillar', [-13.5, 0, -6], [0.8, 3.2, 0.8], '#7d6a55');
  prop(b, 'walls', 'GatePillar', [-4.5, 0, -6], [0.8, 3.2, 0.8], '#7d6a55');
  b.obj({ id: 'gate_arch', name: 'GateArch', parent: 'walls', position: [-9, 3.2, -6], components: look('box', '#7d6a55', [9.8, 0.6, 0.6]) });
  worldLabel(b, 'gate_sign', 'GateSign', 'walls', [-9, 4.2, -6], '<b>CAMPUS HIGH</b>', { fontSize: 64, color: '#ffe28a' });
}

// ---- zones: border with its pad and price, the pad's anchor, and the area ----

function zones(b) {
  b.obj({ id: 'zones', name: 'Zones', parent: 'world' });
  for (const n of ZONES) {
    const d = DOORS[n];
    const size = d.wall === 'x' ? [0.5, 2, DOOR_WIDTH + 0.4] : [DOOR_WIDTH + 0.4, 2, 0.5];
    const border = `zone${n}_border`, pad = `zone${n}_pad`;
    // A fence across the doorway: solid for the player, carved out of the walkable ground for
    // the crowd, gone once the zone is bought. The pad hangs under it so that on a later launch
    // the upkeep's removal of the border takes the spent pad with it.
    b.obj({
      id: border, name: `Zone${n}Border`, parent: 'zones', position: borderPosition(n),
      components: {
        ...look('box', '#e4572e', size, [0, 1, 0]),
        Collider: { shape: 'box', center: [0, 1, 0], size },
        NavObstacle: { carve: true },
      },
    });
    const bar = d.wall === 'x' ? [0.6, 0.25, DOOR_WIDTH + 0.4] : [DOOR_WIDTH + 0.4, 0.25, 0.6];
    for (const y of [0.6, 1.4]) b.obj({ id: uid(`zone${n}_stripe`), name: 'FenceStripe', parent: border, position: [0, y, 0], components: look('box', '#ffffff', bar) });
    const o = padOffset(n);
    b.obj({
      id: pad, name: `Zone${n}Pad`, tag: `zone${n}`, parent: border, position: [o[0], 0.1, o[2]],
      components: {
        ...look('box', '#2ecc71', [2.5, 0.2, 2.5]),
        Collider: { shape: 'box', size: [2.5, 0.2, 2.5], isTrigger: true },
      },
    });
    worldLabel(b, `zone${n}_price`, `Zone${n}AmountText`, pad, [0, 1.9, 0], `${ZONE_PRICES[n]}$`, { fontSize: 64, color: '#ffe28a' });
    worldLabel(b, `zone${n}_sign`, `Zone${n}Sign`, pad, [0, 3.1, 0], `<b>${ROOMS[n].name}</b>`, { fontSize: 48 });
    b.obj({ id: `zone${n}_anchor`, name: anchorName(n), parent: 'zones', position: padPosition(n) });
    b.obj({
      id: areaId(n), name: `Zone${n}Area`, parent: 'zones', active: false, position: centre(n),
      scale: n === 2 ? ZONE2_SCALE : undefined,
    });
  }
  // Zone 2's lawn is authored in the area's own scaled units: a unit square that covers the
  // courtyard at the resting scale. Everything else of zone 2 hangs under zone2_content.
  b.obj({ id: 'zone2_lawn', name: 'CourtyardLawn', parent: areaId(2), components: look('box', '#8fd16a', [1, 0.002, 1], [0, 0.0012, 0]) });
  b.obj({ id: 'zone2_content', name: 'Zone2Content', parent: areaId(2), scale: ZONE2_SCALE.map((s) => 1 / s) });
}

// ---- the entrance plaza: open from the start ----

function entrancePlaza(b) {
  const p = b.obj({ id: 'plaza', name: 'EntrancePlaza', parent: 'world' });

  // Selling: the instrument shop's counter by the south wall, the selling area in front of it.
  prop(b, p, 'ShopCounter', [1, 0, -5.2], [4, 1, 0.8], '#8d6e63', { solid: true });
  b.obj({ id: 'shop_awning', name: 'ShopAwning', parent: p, position: [1, 2.6, -5.3], components: look('box', '#e03131', [4.6, 0.2, 1.6]) });
  worldLabel(b, 'shop_sign', 'ShopSign', p, [1, 3.3, -5.3], '<b>SELL INSTRUMENTS</b>', { fontSize: 48, color: '#ffe28a' });
  b.obj({ id: 'sells_position', name: 'SellsPosition', parent: p, position: [1, 1.3, -5.3] });
  b.obj({
    id: 'sells_area', name: 'SellsArea', tag: 'sellsArea', parent: p, position: [1, 0, -3.3],
    components: { ...look('box', '#f4a261', [4, 0.02, 2.6], [0, 0.03, 0]), Collider: { shape: 'box', center: [0, 1, 0], size: [4, 2, 2.6], isTrigger: true } },
  });

  // The notice board with the tasks.
  prop(b, p, 'NoticeBoard', [-21, 0, -5.5], [3, 2.4, 0.3], '#5d4037', { solid: true });
  b.obj({
    id: 'task_box', name: 'TaskBox', tag: 'tastBox', parent: p, position: [-21, 0, -3.5],
    components: { ...look('box', '#90be6d', [3, 0.02, 2.4], [0, 0.03, 0]), Collider: { shape: 'box', center: [0, 1, 0], size: [3, 2, 2.4], isTrigger: true } },
  });
  worldLabel(b, 'task_sign', 'TaskSign', p, [-21, 3, -5.5], '<b>TASKS</b>', { fontSize: 48 });

  // The upgrade kiosk in the north-west corner.
  prop(b, p, 'UpgradeKiosk', [-21, 0, 19], [4, 1.1, 1], '#5c7cfa', { solid: true });
  b.obj({
    id: 'upgrade_area', name: 'UpgradeArea', tag: 'upgradeArea', parent: p, position: [-21, 0, 16.8],
    components: { ...look('box', '#91a7ff', [3.5, 0.02, 2.6], [0, 0.03, 0]), Collider: { shape: 'box', center: [0, 1, 0], size: [3.5, 2, 2.6], isTrigger: true } },
  });
  worldLabel(b, 'upgrade_sign', 'UpgradeSign', p, [-21, 2.4, 19], '<b>UPGRADES</b>', { fontSize: 48 });

  building(b, 'main_office', 'MainOffice', p, [-9, 0, 17.6], { title: 'Main Office', w: 7, d: 4.4, h: 3, wall: '#e9c46a', roof: '#b5651d', floor: '#f1e3c4' });

  // An unlock pad: the snack corner by the south wall, with money in it.
  unlockPad(b, 'snack_pad', 'SnackCorner', 'Snack Corner', p, [-13, 0, -2.6], 150, 'snack_area');
  b.obj({ id: 'snack_area', name: 'SnackCornerArea', parent: p, active: false, position: [-8.5, 0, -5] });
  prop(b, 'snack_area', 'VendingMachine', [-2, 0, -0.4], [1.1, 2, 0.8], '#d62828', { solid: true });
  prop(b, 'snack_area', 'VendingMachine', [-0.6, 0, -0.4], [1.1, 2, 0.8], '#1d3557', { solid: true });
  prop(b, 'snack_area', 'SnackTable', [2.2, 0, 0.6], [1.6, 0.75, 0.8], '#adb5bd');
  for (const x of [-1.5, 0, 1.5]) doller(b, 'snack_area', [x, 1.6]);

  // Planters and a flagpole along the plaza's edges (nothing stands in the crowd's rectangle).
  prop(b, p, 'FlagPole', [4.5, 0, -4.5], [0.12, 6, 0.12], '#dee2e6', { mesh: 'cylinder' });
  b.obj({ id: 'flag', name: 'Flag', parent: p, position: [5.1, 5.4, -4.5], components: look('box', '#1971c2', [1.2, 0.7, 0.05]) });
  for (const z of [2, 6, 10, 14]) prop(b, p, 'Planter', [-23.2, 0, z], [1, 0.6, 2], '#9c6644');
  marking(b, p, 'PlazaPath', [-9, 0, 7], [3, 24], '#c8bba6');

  // Money near the start, so the first zone comes quickly.
  doller(b, p, [-9, 5]);
  doller(b, p, [-5, 8]);
  doller2(b, p, [-12, 6]);
  doller2(b, p, [-2, 11]);
  doller2(b, p, [-16, 13]);
  item(b, p, 'cw', [-19, 12]);
  item(b, p, 'cw', [-1, -1]);
  item(b, p, 'cwatch', [0, 14]);
  item(b, p, 'cwatch', [-17, -1]);
  item(b, p, 'cm', [-11, 13]);
  item(b, p, 'cm', [-4, 2]);
}

// ---- what each zone's area reveals: furniture, money and items, laid out from its centre ----

function zoneContent(b) {
  const money = (n, dollers, dollers2) => {
    const at = contentParent(n);
    dollers.forEach((p) => doller(b, at, p));
    dollers2.forEach((p) => doller2(b, at, p));
  };
  const items = (n, list) => list.forEach(([tag, x, z]) => item(b, contentParent(n), tag, [x, z]));

  // Zone 2, the courtyard (25 x 26): a fountain, trees, benches. Entered from the west, left north.
  {
    const c = contentParent(2);
    prop(b, c, 'Fountain', [4, 0, -4], [3.6, 0.7, 3.6], '#adb5bd', { mesh: 'cylinder', solid: true });
    b.obj({ id: 'fountain_water', name: 'FountainWater', parent: c, position: [4, 0.72, -4], components: look('cylinder', '#4dabf7', [3, 0.05, 3]) });
    for (const [x, z] of [[-9, -10], [9, -10], [9, 9], [-10, 10], [10, 1]]) tree(b, c, [x, 0, z]);
    for (const [x, z] of [[0, -8], [8, -1], [-4, 4]]) prop(b, c, 'Bench', [x, 0, z], [2, 0.5, 0.6], '#a47148');
    marking(b, c, 'FlowerBed', [-6, 0, -9], [4, 1.2], '#f783ac');
    marking(b, c, 'FlowerBed', [6, 0, 10.5], [4, 1.2], '#ffd43b');
    money(2, [[-6, -5], [0, 5], [7, 6]], [[-3, -2], [2, -9], [9, -6]]);
    items(2, [['cw', -10, -4], ['cwatch', 4, 8], ['cm', 10, -11], ['cw', -2, 10], ['cm', 3, 1]]);
  }

  // Zone 3, the library (25 x 18): the library building, shelves, reading tables, the book vault.
  {
    const c = contentParent(3);
    building(b, 'library', 'Library', c, [-7.5, 0, 2], { w: 7, d: 6, h: 3.4, wall: '#9d4edd', roof: '#5a189a', floor: '#e0c9a6' });
    for (const z of [-6, -2, 2, 6]) prop(b, c, 'Bookshelf', [11.4, 0, z], [0.8, 2.2, 3], '#6f4518', { solid: true });
    for (const z of [-4, 3]) prop(b, c, 'ReadingTable', [6, 0, z], [2.4, 0.8, 1.2], '#b08968', { solid: true });
    unlockPad(b, 'vault_pad', 'BookVault', 'Book Vault', c, [-5, 0, -6], 300, 'vault_area');
    b.obj({ id: 'vault_area', name: 'BookVaultArea', parent: c, active: false, position: [-9.5, 0, -6.5] });
    prop(b, 'vault_area', 'Safe', [-1.5, 0, -1.6], [1.2, 1.2, 1], '#495057', { solid: true });
    for (const [x, z] of [[-1.5, 0.4], [0, 0.4], [1.5, 0.4], [0, 1.8]]) doller(b, 'vault_area', [x, z]);
    for (const [x, z] of [[1.5, -1.4], [2.4, 1.6], [-2.4, 1.6]]) doller2(b, 'vault_area', [x, z]);
    money(3, [[3, -6], [-2, 6]], [[8, 0], [-4, -3], [3, 7], [9, -7], [-11, 7]]);
    items(3, [['cwatch', 9, 4], ['cm', -11, -3], ['cw', 2, -2]]);
  }

  // Zone 4, the cafeteria (25 x 18): the cafeteria building, tables, the food counter.
  {
    const c = contentParent(4);
    building(b, 'cafeteria', 'Cafeteria', c, [7.5, 0, 2], { w: 7, d: 6, h: 3.2, wall: '#f4a261', roof: '#e76f51', floor: '#fff3bf' });
    for (const z of [-5, 0, 5]) prop(b, c, 'DiningTable', [-7, 0, z], [3, 0.8, 1.2], '#dda15e', { solid: true });
    prop(b, c, 'FoodCounter', [-11.6, 0, 0], [0.9, 1, 8], '#6c757d', { solid: true });
    money(4, [[-4, -6], [4, -6], [-3, 7]], [[-9, -2.5], [-9, 2.5], [10, -6], [3, 7], [-5, 3]]);
    items(4, [['cw', -4, 2], ['cm', 10, 7], ['cwatch', -10, 7]]);
  }

  // Zone 5, the gym (25 x 18): a basketball court, hoops, bleachers.
  {
    const c = contentParent(5);
    marking(b, c, 'Court', [2, 0, 0], [16, 12], '#e8a365');
    marking(b, c, 'CentreLine', [2, 0, 0], [0.15, 12], '#ffffff');
    prop(b, c, 'HoopPole', [10.8, 0, 0], [0.3, 3.2, 0.3], '#495057', { solid: true });
    b.obj({ id: 'gym_board', name: 'Backboard', parent: c, position: [10.5, 3.2, 0], components: look('box', '#ffffff', [0.1, 1.1, 1.8]) });
    prop(b, c, 'Bleachers', [4, 0, 7.4], [10, 1.2, 2], '#868e96', { solid: true });
    for (const x of [-9, -6]) prop(b, c, 'Mat', [x, 0, 6.5], [2.2, 0.15, 3], '#1c7ed6');
    money(5, [[-5, 4], [5, -5], [8, 4], [-2, -6]], [[0, 3], [6, 2], [-8, -6], [10, -7], [-10, 2]]);
    items(5, [['cwatch', -9, -2], ['cw', 6, -7], ['cm', -3, 6]]);
  }

  // Zone 6, the science lab (15 x 18): lab benches north and south of the way through.
  {
    const c = contentParent(6);
    for (const [x, z] of [[-3, 5.5], [3, 5.5], [-3, -5.5], [3, -5.5]]) {
      prop(b, c, 'LabBench', [x, 0, z], [3.5, 0.9, 1.2], '#e9ecef', { solid: true });
      b.obj({ id: uid('flask'), name: 'Flask', parent: c, position: [x, 0.9, z], components: look('sphere', '#69db7c', [0.3, 0.4, 0.3], [0, 0.2, 0]) });
    }
    prop(b, c, 'FumeHood', [0, 0, 8.2], [4, 2.2, 1], '#ced4da', { solid: true });
    money(6, [[-5, 2], [5, -2], [0, 7.2], [-5, -8]], [[2, 2.5], [-2, -2.5], [5, 8], [6, -8], [-6, 8]]);
    items(6, [['cm', -6, 3], ['cw', 6, -3], ['cwatch', 0, -8]]);
  }

  // Zone 7, the music room (15 x 18): a piano, a drum kit, rows of chairs.
  {
    const c = contentParent(7);
    prop(b, c, 'Piano', [-3, 0, 6], [2.2, 1.2, 1.5], '#212529', { solid: true });
    prop(b, c, 'DrumKit', [3, 0, 6], [1.8, 1, 1.5], '#c92a2a', { mesh: 'cylinder', solid: true });
    for (const x of [-4.5, -3, -1.5, 1.5, 3, 4.5]) prop(b, c, 'Chair', [x, 0, -5], [0.6, 0.9, 0.6], '#5c940d');
    money(7, [[-5, 2], [5, 2], [0, -7], [-5, -7], [5, -7]], [[-2, 3], [2, -3], [6, 7.5], [-6, 7.5], [0, 8]]);
    items(7, [['cwatch', -6, -2], ['cm', 6, -2], ['cw', 0, 3]]);
  }

  // Zone 8, the garden (26 x 18): trees, a pond, flower beds. Entered from the east, left south.
  {
    const c = contentParent(8);
    for (const [x, z] of [[-10, 6], [-6, 7], [-11, 0], [-10, -6], [2, 7], [7, 7], [11, 6]]) tree(b, c, [x, 0, z], '#3f8f3a');
    marking(b, c, 'Pond', [-4, 0, 2], [6, 4], '#4dabf7');
    for (const [x, z] of [[-2, 7], [5, 3], [9, 3]]) marking(b, c, 'FlowerBed', [x, 0, z], [2.5, 1], '#f783ac');
    money(8, [[-7, -3], [-2, -2], [4, -6], [6, 0], [10, -3], [-1, 5]], [[-6, 3], [2, 1], [9, -7], [-9, -8], [3, -3]]);
    items(8, [['cw', -8, 3], ['cwatch', 4, 5], ['cm', -4, -7]]);
  }

  // Zone 9, the swimming pool (26 x 18): the pool with its rim, loungers, the locker room pad.
  {
    const c = contentParent(9);
    prop(b, c, 'PoolRim', [-5, 0, -2], [12, 0.35, 8], '#f1f3f5', { solid: true });
    b.obj({ id: 'pool_water', name: 'PoolWater', parent: c, position: [-5, 0.37, -2], components: look('box', '#339af0', [11, 0.02, 7]) });
    for (const x of [-9, -6, -3, 0]) prop(b, c, 'Lounger', [x, 0, 5.5], [1, 0.4, 2.2], '#ffffff');
    unlockPad(b, 'locker_pad', 'LockerRoom', 'Locker Room', c, [7, 0, -5], 800, 'locker_area');
    // The locker room opens east of its pad, along the south wall.
    b.obj({ id: 'locker_area', name: 'LockerRoomArea', parent: c, active: false, position: [10.5, 0, -6.5] });
    for (const x of [-1.5, -0.5, 0.5, 1.5]) prop(b, 'locker_area', 'Locker', [x, 0, -2], [0.9, 2, 0.6], '#74c0fc', { solid: true });
    for (const [x, z] of [[-1, 0], [0, 0], [1, 0], [2, 0], [-1, 1.2], [0, 1.2], [1, 1.2], [2, 1.2]]) doller(b, 'locker_area', [x, z]);
    for (const [x, z] of [[-0.5, 2.3], [0.5, 2.3], [1.5, 2.3], [-0.5, -1], [1.5, -1]]) doller2(b, 'locker_area', [x, z]);
    money(9, [[5, 5], [9, 2], [-11, 5], [1, -7], [-10, -7], [4, 0]], [[7, 7], [-7, 7.5], [10, 6], [-11, -3], [1, 3]]);
    items(9, [['cm', 9, 6], ['cwatch', -12, 2], ['cw', 2, -5]]);
  }

  // Zone 10, the auditorium (30 x 18): a stage and rows of seats. Entered from the west, left south.
  {
    const c = contentParent(10);
    prop(b, c, 'Stage', [0, 0, 6.6], [14, 1, 4], '#5f3dc4', { solid: true });
    b.obj({ id: 'stage_curtain', name: 'StageCurtain', parent: c, position: [0, 1, 8.4], components: look('box', '#c92a2a', [14, 3.5, 0.2], [0, 1.75, 0]) });
    for (const z of [1, -2, -5]) prop(b, c, 'SeatRow', [8, 0, z], [8, 0.8, 1], '#862e9c', { solid: true });
    money(10, [[-10, 3], [-5, -6], [0, 2], [12, 4], [3, -7], [-12, -6], [2, 4]], [[-8, -2], [-2, -3], [13, -7], [-13, 5], [4, -1]]);
    items(10, [['cwatch', -11, 2], ['cw', 12, -7], ['cm', -1, -7]]);
  }

  // Zone 11, the computer lab (30 x 18): rows of desks with screens on the east side.
  {
    const c = contentParent(11);
    for (const x of [5, 10]) {
      for (const z of [4, 0, -4]) {
        prop(b, c, 'ComputerDesk', [x, 0, z], [3, 0.8, 1.2], '#ced4da', { solid: true });
        b.obj({ id: uid('monitor'), name: 'Monitor', parent: c, position: [x, 0.8, z + 0.3], components: look('box', '#212529', [0.9, 0.6, 0.08], [0, 0.3, 0]) });
      }
    }
    prop(b, c, 'ServerRack', [13.6, 0, 7.5], [1, 2.2, 1.2], '#343a40', { solid: true });
    money(11, [[-10, 5], [-5, -5], [0, 6], [-12, -6], [2, -7], [-3, 1], [13, -7]], [[-8, 0], [-1, -2], [7.5, 7], [7.5, -7], [-13, 4]]);
    items(11, [['cm', -7, 6], ['cw', 0, -6], ['cwatch', 12, 2]]);
  }

  // Zone 12, the art studio (26 x 18): easels, plinths with sculptures, a big worktable.
  {
    const c = contentParent(12);
    for (const [x, z] of [[-8, 5], [-4, 5]]) {
      prop(b, c, 'Plinth', [x, 0, z], [1, 1, 1], '#f8f9fa', { solid: true });
      b.obj({ id: uid('sculpture'), name: 'Sculpture', parent: c, position: [x, 1, z], components: look('sphere', '#ffa94d', [0.8, 1, 0.8], [0, 0.5, 0]) });
    }
    prop(b, c, 'Worktable', [-8, 0, -3], [4, 0.8, 2], '#c0a080', { solid: true });
    for (const [x, z] of [[4, 6], [7, 6], [10, 6]]) prop(b, c, 'Easel', [x, 0, z], [1, 1.8, 0.2], '#e67700');
    money(12, [[-11, 0], [-3, -6], [3, -4], [8, 2], [-6, 1], [11, -6], [2, 3], [-11, 7]], [[-3, 1], [6, -6], [11, 2], [-12, -7], [0, 7]]);
    items(12, [['cw', -10, -7], ['cwatch', 6, 3], ['cm', -2, -2]]);
  }

  // Zone 13, the sports field (26 x 26): the pitch, goals, a running track and the trophy.
  {
    const c = contentParent(13);
    marking(b, c, 'Track', [0, 0, 0], [24, 24], '#c0573e');
    marking(b, c, 'Pitch', [0, 0, 0], [19, 19], '#40a044');
    marking(b, c, 'HalfwayLine', [0, 0, 0], [19, 0.15], '#ffffff');
    for (const x of [-9.5, 9.5]) prop(b, c, 'Goal', [x, 0, 0], [0.3, 2, 5], '#ffffff', { solid: true });
    prop(b, c, 'TrophyPlinth', [0, 0, -4], [1.2, 1, 1.2], '#343a40', { solid: true });
    b.obj({ id: 'trophy', name: 'Trophy', parent: c, position: [0, 1, -4], components: look('cylinder', '#ffd43b', [0.6, 1.2, 0.6], [0, 0.6, 0]) });
    money(13, [[-6, -8], [6, -8], [-6, 6], [6, 6], [0, 0], [-4, -2], [4, 2], [0, 9]], [[-2, -9], [2, -9], [-8, 2], [8, -2], [3, 5]]);
    items(13, [['cw', -7, -10], ['cwatch', 7, 10], ['cm', -7, 10]]);
  }
}

// ---- characters: victims, students and the urin kick's target ----

function characters(b) {
  b.obj({ id: 'characters', name: 'Characters' });
  const victims = [
    [[-3, 0, 5], '#f2b134'], [[-15, 0, 10], '#e86a5c'], // the plaza
    [[24, 0, 12], '#a86ee0'], // courtyard
    [[14.5, 0, 40.5], '#4fc1b0'], // cafeteria
    [[-1.5, 0, 62], '#f27fb2'], // science lab
    [[-40, 0, 63], '#8fc74a'], // garden
    [[-17, 0, 50], '#d9844a'], // auditorium
    [[-39, 0, 33], '#6f8fe6'], // art studio
  ];
  victims.forEach(([post, color], i) => victim(b, i + 1, post, color, 4.5));
  const students = [
    [[-6, 0, 12], 200, '#ffd166'], [[-18, 0, 3], 150, '#06d6a0'], // the plaza
    [[26, 0, 26], 180, '#ef476f'], // library
    [[26, 0, 60], 220, '#118ab2'], // gym
    [[-16.5, 0, 69], 180, '#9b5de5'], // music room
    [[-45, 0, 53], 160, '#f15bb5'], // swimming pool
    [[-7, 0, 23], 200, '#00bbf9'], // computer lab
  ];
  students.forEach(([pos, yaw, color], i) => student(b, `student${i + 1}`, `Student${i + 1}`, 'std_ai', pos, yaw, color));
  // Facing the plaza's west wall, his back to whoever walks up.
  student(b, 'urin_man', 'UrinMan', 'urinMan', [-22.8, 0, 8], -90, '#7a5c3e');
  marking(b, 'characters', 'Puddle', [-23.4, 0, 8], [0.6, 1], '#f5e663');
}

// ---- the player ----

function player(b) {
  const pc = {
    CurrentdollerValue: 0, InstrumentCount: 0, InstrumentValue: 0,
    ...Object.fromEntries(ZONES.map((n) => [`Zone${n}Amount`, ZONE_PRICES[n]])),
    setAnimationIndex: 0,
    ...Object.fromEntries(ZONES.map((n) => [`LockedZ${n}`, 0])),
    LevelNumber: 0, DeractionValu: 0,
    WalletCollectValue: 0, MobileCollectValue: 0, WatchCollectValue: 0,
    WalletTarget_Value: 0, MobileTarget_Value: 0, WatchTarget_Value: 0,
    DollerText: '@hud_money_text.TextLabel',
    ...Object.fromEntries(ZONES.map((n) => [`Zone${n}AmountText`, `@zone${n}_price.RichTextLabel`])),
    InstrumentText: '@hud_instrument_text.TextLabel',
    WalletTargetText: '@task_wallet_count.TextLabel', MobileTargetText: '@task_mobile_count.TextLabel',
    WatchTargerText: '@task_watch_count.TextLabel',
    WalletTargetText1: '@task_wallet_target.TextLabel', MobileTargetText1: '@task_mobile_target.TextLabel',
    WatchTargerText1: '@task_watch_target.TextLabel',
    DollerPrefabs: '@paid_money', BubbleFX: '@payment_bubble', Player: '@player',
    OptionPanel: '@option_panel', OptionPanel2: '@option_panel2',
    ...Object.fromEntries(ZONES.flatMap((n) => [[`Zone${n}Area`, `@${areaId(n)}`], [`Zone${n}Border`, `@zone${n}_border`]])),
    UpgradePanel: '@upgrade_panel', TaskPanel: '@task_panel',
    HelperPos: '@helper_pos', Doller_CollectPos: '@doller_collect_pos', DirectionArrow: '@direction_arrow',
    TaskWalletDone: '@task_wallet_done', TaskWatchDone: '@task_watch_done', TaskMobileDone: '@task_mobile_done',
    AI: '@victim1',
    Instrument: ['@instrument_guitar', '@instrument_drum', '@instrument_trumpet', '@instrument_violin'],
    Kick_BTN: '@btn_kick', Slap_BTN: '@btn_slap', Wedgie_BTN: '@btn_wedgie', Pant_Pull_BTN: '@btn_pants',
    Urin_Kick_BTN: '@btn_urin_kick', Crossed_BTN: '@btn_crossed',
    ...Object.fromEntries(ZONES.map((n) => [`isZone${n}`, false])),
    isSell: false, isInstrumentCreate: false, isHealth: true,
    ...Object.fromEntries(ZONES.map((n) => [anchorName(n), `@zone${n}_anchor`])),
    SellsPosition: '@sells_position', Ins_CreatePos: '@ins_create_pos', CameraPosition: '@camera_position',
    Cam2: '@cam2', Cam3: '@cam3', m_animator: '@player.Animator',
    slapSound: '@sound_slap.AudioSource', kickSound: '@sound_kick.AudioSource',
    pantPull_Sound: '@sound_pants.AudioSource', WedgieSound: '@sound_wedgie.AudioSource',
    INS_Holder: '@ins_holder', NumOfItemHolding: 0, _aiController: '@victim1.aiController',
  };
  b.obj({
    id: 'player', name: 'Player', tag: 'Player', position: PLAYER_START, euler: [0, 0, 0],
    components: {
      ...look('character', '#2d7ff9', [0.6, 1.8, 0.6], [0, 0.9, 0]),
      Collider: { shape: 'capsule', center: [0, 0.9, 0], radius: 0.4, height: 1.8 },
      Rigidbody: { isKinematic: false },
      Animator: { bools: { isRun: false }, ints: { isPunch: 0 } },
      PlayerController: pc,
      // A full push of the knob reads about 1.1, so the player runs at about 5.5 m/s.
      JoystickPlayerController: { joystick: '@joystick.Joystick', kAngleLerpFactor: 10, moveSpeed: 5 },
    },
  });
  // Anchors on the player: where picked-up money and instruments fly, and the backpack.
  b.obj({ id: 'doller_collect_pos', name: 'Doller_CollectPos', parent: 'player', position: [0, 1.1, 0] });
  b.obj({ id: 'helper_pos', name: 'HelperPos', parent: 'player', position: [0, 1.3, -0.2] });
  b.obj({ id: 'ins_holder', name: 'INS_Holder', parent: 'player', position: [0, 1.4, -0.35] });
  for (const [id, name, clip] of [['sound_slap', 'SlapSound', 'slap'], ['sound_kick', 'KickSound', 'kick'], ['sound_pants', 'PantPullSound', 'pants'], ['sound_wedgie', 'WedgieSound', 'wedgie']])
    b.obj({ id, name, parent: 'player', components: { AudioSource: { clip, volume: 1, loop: false } } });
  // Where the next batch of instruments appears; contacts move it over the pranked character.
  // Until the first such contact it waits over the spot where the urin kick is played.
  b.obj({ id: 'ins_create_pos', name: 'Ins_CreatePos', position: [-21.6, 3, 8.5] });
}

// ---- cameras ----

function cameras(b) {
  const [x, , z] = PLAYER_START;
  b.obj({
    id: 'main_camera', name: 'Main Camera', tag: 'MainCamera', position: [x, 7.7, z - 5.6], euler: [46.4, 0, 0],
    components: {
      Camera: { fieldOfView: 82.3, priority: 0, near: 0.1, far: 300 },
      CameraControllers: {
        isActive: true, Player: '@player', Distance: 5.6, Height: 7.7, tiltAngle: 46.4, cameraFoV: 82.3,
        TransactionView: '@transaction_view', DeltaPos: [x, 7.7, z - 5.6], DeltaAngle: [46.4, 0, 0],
      },
    },
  });
  // The direction arrow lies on the ground at the player's feet and points at the next pad.
  // It rides on the follow camera, which keeps the player's x and z and never turns, so the
  // arrow follows the player without swinging round when the player turns. Its place and
  // rotation undo the camera's height, distance and tilt.
  const tilt = (46.4 * Math.PI) / 180, dy = 0.08 - 7.7, dz = 5.6;
  b.obj({
    id: 'direction_arrow', name: 'DirectionArrow', parent: 'main_camera',
    position: [0, dy * Math.cos(tilt) + dz * Math.sin(tilt), -dy * Math.sin(tilt) + dz * Math.cos(tilt)], euler: [-46.4, 0, 0],
    components: look('arrow', '#ffd43b', [0.7, 0.1, 1.1], [0, 0, 1.5]),
  });
  // The overview: high over the middle of the campus, looking steeply down on every room.
  b.obj({ id: 'transaction_view', name: 'TransactionView', position: [-9.5, 70, 10], euler: [70, 0, 0] });
  // An overview camera, kept for the editor's sake and never shown by the game.
  b.obj({ id: 'cam2', name: 'Cam2', active: false, position: [-9.5, 70, -30], euler: [60, 0, 0], components: { Camera: { fieldOfView: 60, priority: 5, near: 0.1, far: 400 } } });
  // The purchase view rides on CameraPosition, which the upkeep moves under the area of the
  // zone bought last, so each purchase shows the room that just opened.
  b.obj({ id: 'camera_position', name: 'CameraPosition', position: centre(2) });
  b.obj({ id: 'cam3', name: 'Cam3', parent: 'camera_position', active: false, position: [0, 19, -17], euler: [48, 0, 0], components: { Camera: { fieldOfView: 62, priority: 10, near: 0.1, far: 300 } } });
}

// ---- crowd, destinations, spawner, shop manager, bodyguard, drifting cloud ----

function crowdAndShop(b) {
  b.obj({ id: 'get_point', name: 'GetPoint', position: [-9, 0, 7], components: { GetPoint: { Range: 8 } } });
  b.obj({
    id: 'game_manager', name: 'GameManager',
    components: {
      GameManager: {
        AIPlayer: ['@wanderer_a', '@wanderer_b', '@wanderer_c'], UpgradeArea: '@upgrade_area',
        Cam1: '@main_camera', Cam2: '@cam2', AiCount: -6, isAiCreating: false,
      },
    },
  });
  b.obj({
    id: 'upgrade_manager', name: 'UpgradeManager',
    components: {
      UpgradeManager: {
        wedgie_Button_Txt: '@upgrade_wedgie_price.TextLabel', PantPull_Button_Txt: '@upgrade_pants_price.TextLabel',
        Wedgie_btn_value: 300, PantPull_btn_value: 500,
        WedgieBTn: '@btn_wedgie', WedgieLock_BTN: '@upgrade_wedgie_buy', LockedIcon: '@wedgie_lock',
        PantPull_BTN: '@btn_pants', Pant_Lock_BTN: '@upgrade_pants_buy', Pant_LockedIcon: '@pants_lock',
        Wedgie_ActivceValue: 0, PantPullActiceValue: 0,
      },
    },
  });
  const [x, , z] = PLAYER_START;
  b.obj({
    id: 'bodyguard', name: 'BodyGuard', active: false, position: [x - 1.5, 0, z - 1], euler: [0, 0, 0],
    components: {
      ...look('character', '#2b2b33', [0.75, 1.95, 0.75], [0, 0.975, 0]),
      NavAgent: { speed: 6.5, acceleration: 14, angularSpeed: 420, stoppingDistance: 1.6 },
      Animator: { bools: { isRun: false } },
      BodyGard_scripts: { target: '@player' },
    },
  });
  b.obj({ id: 'bodyguard_shades', name: 'Shades', parent: 'bodyguard', position: [0, 1.7, 0.3], components: look('box', '#000000', [0.5, 0.1, 0.06]) });
  // Clouds that drift north over the campus, one after another, and lean with the finger.
  [[-9, -40], [12, -150], [-30, -260], [0, -370], [-20, -480]].forEach(([cx, cz], i) =>
    b.obj({ id: `cloud${i + 1}`, name: 'Cloud', position: [cx, 24 + (i % 2) * 3, cz], components: { ...look('sphere', '#ffffff', [9, 2.5, 5]), Movement: {} } }));
}

// ---- templates: copied by the game, never live themselves ----

function templates(b) {
  // The money that flies from the player to a pad: seen only, touches nothing.
  b.tpl({ id: 'paid_money', name: 'PaidMoney', components: look('coin', '#ffd23f', [0.55, 0.08, 0.55]) });
  b.tpl({ id: 'payment_bubble', name: 'PaymentBubble', components: look('sphere', '#9be7ff', [1.2, 1.2, 1.2]) });
  // Instruments fall from above the pranked character and are picked up by bumping into them.
  const instruments = [
    ['instrument_guitar', 'Guitar', 'box', '#a0522d', [0.36, 0.9, 0.12]],
    ['instrument_drum', 'Drum', 'cylinder', '#e03131', [0.55, 0.42, 0.55]],
    ['instrument_trumpet', 'Trumpet', 'cylinder', '#f2c230', [0.22, 0.55, 0.22]],
    ['instrument_violin', 'Violin', 'box', '#7b2d26', [0.26, 0.62, 0.1]],
  ];
  for (const [id, name, mesh, color, size] of instruments) {
    b.tpl({
      id, name, tag: 'instrument',
      components: {
        ...look(mesh, color, size),
        // A sphere: instruments land in piles, and spheres are the cheapest solids to keep apart.
        Collider: { shape: 'sphere', radius: Math.max(Math.max(...size) / 2, 0.25) },
        Rigidbody: { isKinematic: false },
      },
    });
  }
  // The wandering crowd the spawner copies into the plaza.
  const wanderers = [['wanderer_a', '#e0a458'], ['wanderer_b', '#6cc070'], ['wanderer_c', '#c06c9e']];
  for (const [id, color] of wanderers) {
    b.tpl({
      id, name: 'Wanderer',
      components: {
        ...look('character', color, [0.6, 1.75, 0.6], [0, 0.875, 0]),
        NavAgent: { speed: 1.4, acceleration: 5, angularSpeed: 200, stoppingDistance: 0.2 },
        Animator: { bools: { isWalk: false } },
        Ai: { radius: 6 },
      },
    });
  }
}
