// What each zone's area reveals: the room's furniture, laid out so that the room reads as what
// its sign says, with the money and the unlock pads in it. Positions are metres from the
// room's centre (see campus_layout.mjs for the rooms and their doorways). Solid pieces block
// the player and are cut out of the walkable ground; low or thin pieces are only seen.
//
// Every room keeps a clear way from the doorway it is entered by to the pad of the next zone
// and to the doorway behind it, and aisles of at least 1.6 m between solid pieces, so that
// every coin, lost item and character stays within reach.
import { WALL_HEIGHT } from './campus_layout.mjs';
import { uid, look, prop, marking, tree, doller, doller2, building, unlockPad } from './campus_parts.mjs';

// A flat piece hung on a wall or standing on a table: seen, never in the way.
function fixture(b, parent, name, position, size, color, mesh = 'box') {
  return b.obj({ id: uid(name.toLowerCase().replace(/[^a-z0-9]+/g, '_')), name, parent, position, components: look(mesh, color, size, [0, size[1] / 2, 0]) });
}

// A table with a chair on each long side (chairs seen only), long along x.
function tableWithChairs(b, c, name, [x, z], [w, d], color, chairColor, chairsPerSide = 2) {
  prop(b, c, name, [x, 0, z], [w, 0.78, d], color, { solid: true });
  for (let i = 0; i < chairsPerSide; i++) {
    const cx = x - w / 2 + (w / chairsPerSide) * (i + 0.5);
    for (const side of [-1, 1]) prop(b, c, 'Chair', [cx, 0, z + side * (d / 2 + 0.35)], [0.45, 0.5, 0.45], chairColor, { obstacle: true });
  }
}

function money(b, c, dollers, dollers2) {
  dollers.forEach((p) => doller(b, c, p));
  dollers2.forEach((p) => doller2(b, c, p));
}

// Zone 2, the courtyard (25 x 26): a fountain, trees, benches and picnic tables, lamp posts,
// the bike racks. Entered from the west, left north.
function courtyard(b, c) {
  prop(b, c, 'Fountain', [4, 0, -4], [3.6, 0.7, 3.6], '#adb5bd', { mesh: 'cylinder', solid: true });
  b.obj({ id: 'fountain_water', name: 'FountainWater', parent: c, position: [4, 0.72, -4], components: look('cylinder', '#4dabf7', [3, 0.05, 3]) });
  fixture(b, c, 'FountainSpout', [4, 0.7, -4], [0.35, 1.1, 0.35], '#ced4da', 'cylinder');
  for (const [x, z] of [[-9, -10], [9, -10], [9, 9], [-10, 10], [10, 1]]) tree(b, c, [x, 0, z]);
  for (const [x, z] of [[0, -8], [8, -1], [-4, 4]]) prop(b, c, 'Bench', [x, 0, z], [2, 0.5, 0.6], '#a47148', { obstacle: true });
  for (const [x, z] of [[-7, 2], [-7, 7]]) tableWithChairs(b, c, 'PicnicTable', [x, z], [2.2, 1], '#b5835a', '#8d5b3a', 1);
  for (const [x, z] of [[-4, -4], [11.5, -4], [-11.5, -5.5], [5, 11.5]]) {
    prop(b, c, 'LampPost', [x, 0, z], [0.15, 3.2, 0.15], '#343a40', { mesh: 'cylinder', solid: true });
    fixture(b, c, 'Lamp', [x, 3.2, z], [0.45, 0.35, 0.45], '#fff3bf', 'sphere');
  }
  for (const x of [-3, -1.5]) prop(b, c, 'BikeRack', [x, 0, -12], [1.2, 0.8, 0.15], '#868e96', { obstacle: true });
  marking(b, c, 'FlowerBed', [-6, 0, -9], [4, 1.2], '#f783ac');
  marking(b, c, 'FlowerBed', [6, 0, 10.5], [4, 1.2], '#ffd43b');
  marking(b, c, 'Path', [0, 0, 6], [3, 14], '#d8cbb0');
  money(b, c, [[-6, -5], [0, 5], [7, 6]], [[-3, -2], [2, -9], [9, -6]]);
}

// Zone 3, the library (25 x 18): rows of bookshelves, shelves along the east wall, reading
// tables with chairs and lamps, the librarian's desk, a globe, the library building and the
// book vault.
function library(b, c) {
  building(b, 'library', 'Library', c, [-7.5, 0, 2], { w: 7, d: 6, h: 3.4, wall: '#9d4edd', roof: '#5a189a', floor: '#e0c9a6' });
  const shelfColors = ['#6f4518', '#7f5539', '#5e3a1c'];
  // The east wall: tall shelves with rows of books on them.
  for (const z of [-6, -2, 2, 6]) {
    prop(b, c, 'Bookshelf', [11.6, 0, z], [0.8, 2.2, 3], shelfColors[0], { solid: true });
    for (const [y, color] of [[0.5, '#c92a2a'], [1.2, '#1971c2'], [1.9, '#2f9e44']]) fixture(b, c, 'Books', [11.15, y, z], [0.1, 0.4, 2.6], color);
  }
  // Free-standing rows east of the way through, each with books on both faces.
  for (const [z, i] of [[-6.5, 0], [-3.5, 1], [3.5, 2], [6.5, 1]]) {
    prop(b, c, 'Bookshelf', [7, 0, z], [4.5, 1.8, 0.7], shelfColors[i], { solid: true });
    for (const [y, color] of [[0.45, '#e8590c'], [1.1, '#5f3dc4']]) {
      for (const side of [-1, 1]) fixture(b, c, 'Books', [7, y, z + side * 0.36], [4.1, 0.35, 0.06], color);
    }
  }
  tableWithChairs(b, c, 'ReadingTable', [7, 0], [3, 1.2], '#b08968', '#7f5539', 2);
  fixture(b, c, 'ReadingLamp', [6, 0.78, 0], [0.3, 0.45, 0.3], '#ffd43b', 'cylinder');
  fixture(b, c, 'OpenBook', [7.8, 0.78, 0.1], [0.5, 0.05, 0.35], '#f8f9fa');
  // The librarian's desk by the way in, with a stack of returns.
  prop(b, c, 'LibrarianDesk', [-2, 0, -7.4], [2.2, 1, 0.9], '#8b5e34', { solid: true });
  fixture(b, c, 'ReturnedBooks', [-2.5, 1, -7.4], [0.5, 0.4, 0.35], '#d6336c');
  prop(b, c, 'Globe', [-2.8, 0, 4.5], [0.8, 1.4, 0.8], '#4dabf7', { mesh: 'sphere', solid: true });
  marking(b, c, 'ReadingRug', [7, 0, 0], [5, 2.6], '#a61e4d');
  unlockPad(b, 'vault_pad', 'BookVault', 'Book Vault', c, [-5, 0, -6], 300, 'vault_area');
  b.obj({ id: 'vault_area', name: 'BookVaultArea', parent: c, active: false, position: [-9.5, 0, -6.5] });
  prop(b, 'vault_area', 'Safe', [-1.5, 0, -1.6], [1.2, 1.2, 1], '#495057', { solid: true });
  for (const [x, z] of [[-1.5, 0.4], [0, 0.4], [1.5, 0.4], [0, 1.8]]) doller(b, 'vault_area', [x, z]);
  for (const [x, z] of [[1.5, -1.4], [2.4, 1.6], [-2.4, 1.6]]) doller2(b, 'vault_area', [x, z]);
  money(b, c, [[3, -5], [-2, 6]], [[9.5, 0], [-4, -3], [3, 7.5], [9.5, -5], [-11, 7]]);
}

// Zone 4, the cafeteria (25 x 18): long dining tables with benches and trays, the food counter
// with its trays of food, fridges and bins, the cafeteria building.
function cafeteria(b, c) {
  building(b, 'cafeteria', 'Cafeteria', c, [7.5, 0, 2], { w: 7, d: 6, h: 3.2, wall: '#f4a261', roof: '#e76f51', floor: '#fff3bf' });
  const trays = ['#ff6b6b', '#4dabf7', '#51cf66', '#fcc419'];
  for (const x of [-8, -4]) {
    for (const z of [-5.5, -1.5, 2.5]) {
      prop(b, c, 'DiningTable', [x, 0, z], [3, 0.78, 1.1], '#dda15e', { solid: true });
      for (const side of [-1, 1]) prop(b, c, 'DiningBench', [x, 0, z + side * 0.85], [3, 0.45, 0.35], '#b07d48', { obstacle: true });
      [-0.9, 0.9].forEach((dx, i) => fixture(b, c, 'Tray', [x + dx, 0.78, z], [0.5, 0.04, 0.35], trays[(i + Math.round(z)) & 3]));
    }
  }
  prop(b, c, 'FoodCounter', [-11.6, 0, 0], [0.9, 1, 8], '#6c757d', { solid: true });
  for (const [z, color] of [[-3, '#e8590c'], [-1, '#82c91e'], [1, '#fab005'], [3, '#e03131']]) fixture(b, c, 'FoodTray', [-11.6, 1, z], [0.6, 0.12, 1.4], color);
  fixture(b, c, 'SneezeGuard', [-11.2, 1, 0], [0.05, 0.5, 8], '#e7f5ff');
  prop(b, c, 'MilkFridge', [11.7, 0, -6], [0.9, 1.9, 1.4], '#f1f3f5', { solid: true });
  prop(b, c, 'TrayStand', [-11.6, 0, -6.5], [0.8, 1.2, 0.8], '#adb5bd', { solid: true });
  for (const x of [5.5, 6.5]) prop(b, c, 'Bin', [x, 0, -7.8], [0.6, 0.9, 0.6], x === 5.5 ? '#2f9e44' : '#495057', { mesh: 'cylinder', solid: true });
  marking(b, c, 'QueueLine', [-9.8, 0, 0], [0.15, 8], '#fcc419');
  money(b, c, [[-4, -7.5], [4, -5.5], [-3, 7]], [[-10, -2.5], [-10, 2.5], [10, -3.5], [3, 7], [-6, 4.5]]);
}

// Zone 5, the gym (25 x 18): a basketball court with two hoops, bleachers, mats, a vaulting
// box, a rack of balls and a climbing wall. Entered from the south, left west.
function gym(b, c) {
  marking(b, c, 'Court', [2, 0, 0], [16, 12], '#e8a365');
  marking(b, c, 'CentreLine', [2, 0, 0], [0.15, 12], '#ffffff');
  marking(b, c, 'CentreCircle', [2, 0, 0], [3, 3], '#f3c38f');
  for (const [x, board] of [[10.8, 10.5], [-6.8, -6.5]]) {
    prop(b, c, 'HoopPole', [x, 0, 0], [0.3, 3.2, 0.3], '#495057', { solid: true });
    b.obj({ id: uid('gym_board'), name: 'Backboard', parent: c, position: [board, 3.2, 0], components: look('box', '#ffffff', [0.1, 1.1, 1.8]) });
    fixture(b, c, 'Hoop', [board + Math.sign(2 - x) * 0.35, 3.05, 0], [0.5, 0.04, 0.5], '#e8590c', 'cylinder');
  }
  prop(b, c, 'Bleachers', [4, 0, 7.4], [10, 1.2, 2], '#868e96', { solid: true });
  fixture(b, c, 'BleacherStep', [4, 1.2, 7.9], [10, 0.5, 1], '#adb5bd');
  for (const x of [-9, -6]) prop(b, c, 'Mat', [x, 0, 6.5], [2.2, 0.15, 3], '#1c7ed6');
  prop(b, c, 'VaultingBox', [-9, 0, -6], [1.6, 1, 0.9], '#a0522d', { solid: true });
  prop(b, c, 'BallRack', [11, 0, -7], [2, 0.9, 0.7], '#343a40', { solid: true });
  for (const [dx, color] of [[-0.6, '#e8590c'], [0, '#e8590c'], [0.6, '#f8f9fa']]) fixture(b, c, 'Ball', [11 + dx, 0.9, -7], [0.45, 0.45, 0.45], color, 'sphere');
  // The climbing wall on the north wall, its holds dotted over it.
  fixture(b, c, 'ClimbingWall', [-3, 0, 8.75], [4, WALL_HEIGHT, 0.1], '#74c0fc');
  for (const [dx, y, color] of [[-1.2, 0.5, '#fa5252'], [0.4, 0.9, '#fcc419'], [-0.4, 1.4, '#40c057'], [1.3, 1.7, '#be4bdb']]) fixture(b, c, 'Hold', [-3 + dx, y, 8.65], [0.2, 0.2, 0.12], color, 'sphere');
  money(b, c, [[-5, 4], [5, -5], [8, 4], [-2, -6]], [[0, 3], [6, 2], [-8, -3.5], [8, -7.5], [-10, 2]]);
}

// Zone 6, the science lab (15 x 18): lab benches with flasks and stools north and south of the
// way through, the fume hood, a skeleton, a sink, the periodic table on the wall.
function scienceLab(b, c) {
  const flasks = ['#69db7c', '#ff8787', '#74c0fc', '#ffd43b'];
  [[-3, 5.5], [3, 5.5], [-3, -5.5], [3, -5.5]].forEach(([x, z], i) => {
    prop(b, c, 'LabBench', [x, 0, z], [3.5, 0.9, 1.2], '#e9ecef', { solid: true });
    fixture(b, c, 'Flask', [x - 0.8, 0.9, z], [0.3, 0.4, 0.3], flasks[i], 'sphere');
    fixture(b, c, 'Beaker', [x + 0.3, 0.9, z + 0.2], [0.2, 0.3, 0.2], flasks[(i + 1) & 3], 'cylinder');
    fixture(b, c, 'Microscope', [x + 1.1, 0.9, z - 0.1], [0.2, 0.45, 0.3], '#343a40');
    for (const dx of [-1, 1]) prop(b, c, 'Stool', [x + dx, 0, z - Math.sign(z) * 0.95], [0.35, 0.6, 0.35], '#495057', { mesh: 'cylinder', obstacle: true });
  });
  prop(b, c, 'FumeHood', [0, 0, 8.2], [4, 2.2, 1], '#ced4da', { solid: true });
  fixture(b, c, 'FumeHoodGlass', [0, 1, 7.65], [3.6, 0.9, 0.05], '#a5d8ff');
  prop(b, c, 'Sink', [5.9, 0, 8.2], [1.6, 0.9, 0.9], '#dee2e6', { solid: true });
  // The skeleton on its stand in the south-west corner.
  prop(b, c, 'SkeletonStand', [-6.3, 0, -7.9], [0.6, 0.1, 0.6], '#495057', { solid: true });
  b.obj({ id: 'skeleton', name: 'Skeleton', parent: c, position: [-6.3, 0.1, -7.9], euler: [0, 180, 0], components: look('character', '#f8f9fa', [0.5, 1.7, 0.35], [0, 0.85, 0]) });
  fixture(b, c, 'PeriodicTable', [-4.5, 1, 8.75], [4, 1.2, 0.06], '#e599f7');
  money(b, c, [[-5, 2], [5, -2], [-4.5, 7.5], [-5, -8]], [[2, 2.5], [-2, -2.5], [4, 7.5], [6, -8], [-6, 8]]);
}

// Zone 7, the music room (15 x 18): a grand piano, a drum kit, a harp, rows of chairs with
// music stands, the conductor's podium and speakers.
function musicRoom(b, c) {
  prop(b, c, 'Piano', [-3, 0, 6], [2.2, 1.2, 1.5], '#212529', { solid: true });
  fixture(b, c, 'PianoKeys', [-3, 1.2, 5.4], [1.8, 0.05, 0.25], '#f8f9fa');
  prop(b, c, 'DrumKit', [3, 0, 6], [1.8, 1, 1.5], '#c92a2a', { mesh: 'cylinder', solid: true });
  fixture(b, c, 'Cymbal', [3.9, 1.3, 6.4], [0.6, 0.03, 0.6], '#fab005', 'cylinder');
  prop(b, c, 'Harp', [6.2, 0, 7.8], [0.6, 1.8, 0.6], '#e67700', { solid: true });
  prop(b, c, 'Speaker', [-6.4, 0, 8], [0.8, 1.4, 0.7], '#343a40', { solid: true });
  prop(b, c, 'Xylophone', [0, 0, 8], [1.8, 0.8, 0.6], '#d9480f', { solid: true });
  for (const z of [-4.5, -6.5]) {
    for (const x of [-4.5, -3, -1.5, 1.5, 3, 4.5]) {
      prop(b, c, 'Chair', [x, 0, z], [0.6, 0.9, 0.6], '#5c940d', { obstacle: true });
      prop(b, c, 'MusicStand', [x, 0, z + 0.7], [0.5, 1.1, 0.05], '#495057', { obstacle: true });
    }
  }
  prop(b, c, 'Podium', [0, 0, -2.4], [1, 0.25, 1], '#8d6e63', { obstacle: true });
  fixture(b, c, 'Stave', [0, 1.1, 8.75], [4, 1, 0.06], '#f8f9fa');
  money(b, c, [[-5, 2], [5, 2], [0, -8], [-6.5, -8], [6.5, -8]], [[-2, 3], [2, -2], [6, 4.5], [-6, 5], [0, 4]]);
}

// Zone 8, the garden (26 x 18): trees, a pond, flower beds, vegetable patches, the tool shed,
// a wheelbarrow and a scarecrow. Entered from the east, left south.
function garden(b, c) {
  for (const [x, z] of [[-10, 6], [-6, 7], [-11, 0], [-10, -6], [2, 7], [7, 7], [11, 6]]) tree(b, c, [x, 0, z], '#3f8f3a');
  marking(b, c, 'Pond', [-4, 0, 2], [6, 4], '#4dabf7');
  for (const [x, z] of [[-5.5, 2.5], [-2.5, 1.2]]) fixture(b, c, 'LilyPad', [x, 0.03, z], [0.6, 0.02, 0.6], '#2b8a3e', 'cylinder');
  for (const [x, z] of [[-2, 7], [5, 3], [9, 3]]) marking(b, c, 'FlowerBed', [x, 0, z], [2.5, 1], '#f783ac');
  for (const x of [4, 7]) {
    marking(b, c, 'VegetablePatch', [x, 0, -3.5], [2.2, 3], '#6b4f2c');
    for (const z of [-4.5, -3.5, -2.5]) fixture(b, c, 'Cabbage', [x, 0.03, z], [0.45, 0.35, 0.45], '#8ce99a', 'sphere');
  }
  prop(b, c, 'ToolShed', [11, 0, -6.8], [2.6, 2.4, 2], '#8d6e63', { solid: true });
  fixture(b, c, 'ShedRoof', [11, 2.4, -6.8], [3, 0.3, 2.4], '#5c3d2e');
  prop(b, c, 'Wheelbarrow', [8, 0, -7.5], [0.8, 0.6, 1.4], '#2f9e44', { solid: true });
  prop(b, c, 'Scarecrow', [5.5, 0, -1], [0.3, 1.8, 0.3], '#a47148', { solid: true });
  fixture(b, c, 'ScarecrowArms', [5.5, 1.3, -1], [1.4, 0.12, 0.12], '#a47148');
  fixture(b, c, 'ScarecrowHat', [5.5, 1.8, -1], [0.6, 0.25, 0.6], '#fab005', 'cylinder');
  prop(b, c, 'GardenBench', [-6, 0, -7.6], [2, 0.5, 0.6], '#a47148', { obstacle: true });
  money(b, c, [[-7, -3], [-2, -2], [4, -6.5], [6, 0.5], [10, -3], [-1, 5]], [[-6, 4.5], [2, 1], [9.5, -1.5], [-8.5, -8], [2.5, -3]]);
}

// Zone 9, the swimming pool (26 x 18): the pool with its rim, lane lines and a diving board,
// loungers and umbrellas, the lifeguard's chair, the locker room. Entered from the north,
// left east.
function swimmingPool(b, c) {
  prop(b, c, 'PoolRim', [-5, 0, -2], [12, 0.35, 8], '#f1f3f5', { solid: true });
  b.obj({ id: 'pool_water', name: 'PoolWater', parent: c, position: [-5, 0.37, -2], components: look('box', '#339af0', [11, 0.02, 7]) });
  for (const z of [-4, -2, 0]) fixture(b, c, 'LaneLine', [-5, 0.39, z], [10.6, 0.02, 0.08], '#ffffff');
  fixture(b, c, 'DivingBoard', [-11.2, 0.35, -2], [2.4, 0.12, 0.6], '#ffd43b');
  prop(b, c, 'LifeguardChair', [2.2, 0, -5.2], [0.9, 2.4, 0.9], '#e03131', { solid: true });
  for (const x of [-9, -6, -3, 0]) prop(b, c, 'Lounger', [x, 0, 5.5], [1, 0.4, 2.2], '#ffffff', { obstacle: true });
  for (const x of [-7.5, -1.5]) {
    prop(b, c, 'UmbrellaPole', [x, 0, 6.6], [0.1, 2.2, 0.1], '#868e96', { mesh: 'cylinder', solid: true });
    fixture(b, c, 'Umbrella', [x, 2.2, 6.6], [2.2, 0.3, 2.2], x < -4 ? '#ff922b' : '#20c997', 'cylinder');
  }
  prop(b, c, 'TowelRack', [11.5, 0, 7.3], [1.6, 1.2, 0.5], '#dee2e6', { solid: true });
  fixture(b, c, 'Towels', [11.5, 1.2, 7.3], [1.4, 0.15, 0.45], '#f06595');
  unlockPad(b, 'locker_pad', 'LockerRoom', 'Locker Room', c, [7, 0, -5], 800, 'locker_area');
  // The locker room opens east of its pad, along the south wall.
  b.obj({ id: 'locker_area', name: 'LockerRoomArea', parent: c, active: false, position: [10.5, 0, -6.5] });
  for (const x of [-1.5, -0.5, 0.5, 1.5]) prop(b, 'locker_area', 'Locker', [x, 0, -2], [0.9, 2, 0.6], '#74c0fc', { solid: true });
  for (const [x, z] of [[-1, 0], [0, 0], [1, 0], [2, 0], [-1, 1.2], [0, 1.2], [1, 1.2], [2, 1.2]]) doller(b, 'locker_area', [x, z]);
  for (const [x, z] of [[-0.5, 2.3], [0.5, 2.3], [1.5, 2.3], [-0.5, -1], [1.5, -1]]) doller2(b, 'locker_area', [x, z]);
  money(b, c, [[5, 5], [9, 2], [-11, 4], [1, -7.5], [-10, -7], [4, 0]], [[7, 7], [-7, 8], [10, 5], [-12, -4], [1, 3]]);
}

// Zone 10, the auditorium (30 x 18): the stage with its curtain, lectern and spotlights, rows
// of seats on both sides of the aisle, the sound desk. Entered from the west, left south.
function auditorium(b, c) {
  prop(b, c, 'Stage', [0, 0, 6.6], [14, 1, 4], '#5f3dc4', { solid: true });
  b.obj({ id: 'stage_curtain', name: 'StageCurtain', parent: c, position: [0, 1, 8.4], components: look('box', '#c92a2a', [14, 3.5, 0.2], [0, 1.75, 0]) });
  for (const x of [-6.5, 6.5]) fixture(b, c, 'SideCurtain', [x, 1, 7.9], [1.2, 3.5, 0.25], '#a61e1e');
  fixture(b, c, 'Lectern', [2.5, 1, 6], [0.7, 1.1, 0.5], '#8d6e63');
  for (const x of [-9.5, 9.5]) {
    prop(b, c, 'SpotlightStand', [x, 0, 5], [0.2, 2.6, 0.2], '#343a40', { mesh: 'cylinder', solid: true });
    fixture(b, c, 'Spotlight', [x, 2.6, 5], [0.5, 0.5, 0.5], '#fff3bf', 'sphere');
  }
  for (const z of [1, -2, -5]) {
    prop(b, c, 'SeatRow', [8, 0, z], [8, 0.8, 1], '#862e9c', { solid: true });
    prop(b, c, 'SeatRow', [-8.5, 0, z], [6, 0.8, 1], '#862e9c', { solid: true });
  }
  prop(b, c, 'SoundDesk', [12.5, 0, -7.6], [2.4, 1, 1], '#343a40', { solid: true });
  marking(b, c, 'Aisle', [0, 0, -2], [3, 10], '#7a1f3d');
  money(b, c, [[-13, 3], [-5, -6.5], [0, 2], [12.5, 3.5], [3, -7], [-12.5, -6.5], [2, 4]], [[-8, -3.5], [-2, -3], [13.5, -5.5], [-13.5, 5], [4, -0.5]]);
}

// Zone 11, the computer lab (30 x 18): rows of desks with screens, keyboards and chairs, the
// teacher's desk and whiteboard, the server rack. Entered from the north, left west.
function computerLab(b, c) {
  const desk = (x, z) => {
    prop(b, c, 'ComputerDesk', [x, 0, z], [3, 0.8, 1.2], '#ced4da', { solid: true });
    for (const dx of [-0.75, 0.75]) {
      b.obj({ id: uid('monitor'), name: 'Monitor', parent: c, position: [x + dx, 0.8, z + 0.3], components: look('box', '#212529', [0.9, 0.6, 0.08], [0, 0.3, 0]) });
      fixture(b, c, 'Screen', [x + dx, 0.88, z + 0.25], [0.78, 0.44, 0.02], '#4dabf7');
      fixture(b, c, 'Keyboard', [x + dx, 0.8, z - 0.25], [0.6, 0.03, 0.2], '#495057');
      prop(b, c, 'OfficeChair', [x + dx, 0, z - 0.95], [0.5, 0.55, 0.5], '#1c7ed6', { mesh: 'cylinder', obstacle: true });
    }
  };
  for (const x of [5, 10]) for (const z of [4, 0, -4]) desk(x, z);
  for (const x of [-5, -9.5]) for (const z of [4.5, -4.5]) desk(x, z);
  prop(b, c, 'ServerRack', [13.6, 0, 7.5], [1, 2.2, 1.2], '#343a40', { solid: true });
  for (const y of [0.5, 1, 1.5]) fixture(b, c, 'ServerLights', [13.6, y, 6.88], [0.7, 0.08, 0.02], '#51cf66');
  prop(b, c, 'TeacherDesk', [-9, 0, 7.6], [2.4, 0.8, 1], '#8b5e34', { solid: true });
  fixture(b, c, 'Laptop', [-9, 0.8, 7.6], [0.5, 0.03, 0.35], '#adb5bd');
  fixture(b, c, 'Whiteboard', [-9, 0.9, 8.75], [4, 1.3, 0.06], '#f8f9fa');
  money(b, c, [[-12.5, 2], [-7, -1], [0, 6], [-12.5, -6.5], [2, -7], [-3, 1], [13, -7]], [[-7.5, 2.5], [-1, -2], [7.5, 7], [7.5, -7], [-13.5, 6.5]]);
}

// Zone 12, the art studio (26 x 18): easels with canvases, plinths with sculptures, the big
// worktable with paint pots, a drying rack, the kiln and paint splashed on the floor.
function artStudio(b, c) {
  for (const [x, z] of [[-8, 5], [-4, 5]]) {
    prop(b, c, 'Plinth', [x, 0, z], [1, 1, 1], '#f8f9fa', { solid: true });
    b.obj({ id: uid('sculpture'), name: 'Sculpture', parent: c, position: [x, 1, z], components: look('sphere', '#ffa94d', [0.8, 1, 0.8], [0, 0.5, 0]) });
  }
  prop(b, c, 'Worktable', [-8, 0, -3], [4, 0.8, 2], '#c0a080', { solid: true });
  [['#fa5252', -1.2], ['#228be6', -0.4], ['#fab005', 0.4], ['#40c057', 1.2]].forEach(([color, dx]) => fixture(b, c, 'PaintPot', [-8 + dx, 0.8, -3.4], [0.3, 0.3, 0.3], color, 'cylinder'));
  const canvases = ['#ffc9c9', '#a5d8ff', '#b2f2bb', '#ffec99', '#d0bfff'];
  [[4, 6], [7, 6], [10, 6], [4, -5], [7, -5]].forEach(([x, z], i) => {
    prop(b, c, 'Easel', [x, 0, z], [1, 1.8, 0.2], '#e67700', { obstacle: true });
    fixture(b, c, 'Canvas', [x, 0.9, z - 0.12], [0.9, 0.7, 0.04], canvases[i]);
    prop(b, c, 'ArtStool', [x, 0, z - 1], [0.4, 0.6, 0.4], '#495057', { mesh: 'cylinder', obstacle: true });
  });
  prop(b, c, 'DryingRack', [11.5, 0, -6.8], [1.2, 1.6, 1.6], '#adb5bd', { solid: true });
  prop(b, c, 'Kiln', [-11.3, 0, 7.3], [1.4, 1.3, 1.4], '#862e9c', { mesh: 'cylinder', solid: true });
  for (const [x, z, color] of [[-2, 2, '#ff8787'], [2.5, -1, '#74c0fc'], [-4.5, -6.5, '#ffe066']]) marking(b, c, 'PaintSplash', [x, 0, z], [1.1, 0.8], color);
  money(b, c, [[-11, 0], [-3, -6], [3, -2.5], [8, 2], [-6, 1], [11, -4], [2, 3], [-11, 4.5]], [[-3, 1], [5.5, -7.5], [11, 2], [-12, -7], [0, 7]]);
}

// Zone 13, the sports field (26 x 26): the pitch, goals, a running track, corner flags, the
// bleachers, the scoreboard and the trophy.
function sportsField(b, c) {
  marking(b, c, 'Track', [0, 0, 0], [24, 24], '#c0573e');
  marking(b, c, 'Pitch', [0, 0, 0], [19, 19], '#40a044');
  marking(b, c, 'HalfwayLine', [0, 0, 0], [19, 0.15], '#ffffff');
  marking(b, c, 'CentreSpot', [0, 0, 0], [2.4, 2.4], '#5cb85c');
  for (const x of [-9.5, 9.5]) prop(b, c, 'Goal', [x, 0, 0], [0.3, 2, 5], '#ffffff', { solid: true });
  for (const [x, z] of [[-9.5, -9.5], [9.5, -9.5], [-9.5, 9.5], [9.5, 9.5]]) prop(b, c, 'CornerFlag', [x, 0, z], [0.06, 1.4, 0.06], '#fcc419', { mesh: 'cylinder' });
  prop(b, c, 'TrophyPlinth', [0, 0, -4], [1.2, 1, 1.2], '#343a40', { solid: true });
  b.obj({ id: 'trophy', name: 'Trophy', parent: c, position: [0, 1, -4], components: look('cylinder', '#ffd43b', [0.6, 1.2, 0.6], [0, 0.6, 0]) });
  prop(b, c, 'Scoreboard', [6, 0, -12.4], [4, 3.2, 0.3], '#212529', { solid: true });
  fixture(b, c, 'ScoreDigits', [6, 2, -12.22], [3, 0.8, 0.04], '#ff922b');
  prop(b, c, 'FieldBleachers', [-12.3, 0, 6], [0.9, 1, 6], '#868e96', { solid: true });
  money(b, c, [[-6, -8], [6, -8], [-6, 6], [6, 6], [0, 0], [-4, -2], [4, 2], [0, 9]], [[-2, -9], [2, -9], [-8, 2], [8, -2], [3, 5]]);
}

const ROOM_BUILDERS = {
  2: courtyard, 3: library, 4: cafeteria, 5: gym, 6: scienceLab, 7: musicRoom, 8: garden,
  9: swimmingPool, 10: auditorium, 11: computerLab, 12: artStudio, 13: sportsField,
};

// Furnishes every zone's room under the object its content hangs on (contentParent(n)).
export function furnishRooms(b, contentParent) {
  for (const [n, build] of Object.entries(ROOM_BUILDERS)) build(b, contentParent(Number(n)));
}
