// The campus (scene index 1): the player, the heads-up display, the rooms with their zone
// borders, pads and areas, the characters, the shops and the templates the game copies.
import { SceneBuilder } from './scene_builder.mjs';
import {
  ROOMS, DOORS, ZONE_PRICES, WALL_LINES, WALL_HEIGHT, WALL_THICKNESS, DOOR_WIDTH, PLAYER_START, ZONE2_SCALE,
  centre, wallSegments, borderPosition, padOffset, padPosition,
} from './campus_layout.mjs';
import {
  uid, resetIds, look, prop, marking, doller, doller2, victim, student, worldLabel, building, unlockPad,
} from './campus_parts.mjs';
import { hud } from './campus_hud.mjs';
import { furnishRooms } from './campus_rooms.mjs';
import { scatterItems } from './campus_items.mjs';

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
  furnishRooms(b, contentParent);
  characters(b);
  player(b);
  cameras(b);
  crowdAndShop(b);
  hud(b);
  templates(b);
  // Last, so the items keep clear of everything else.
  scatterItems(b, 'plaza', contentParent);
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
}

// ---- characters: victims, students and the urin kick's target ----

function characters(b) {
  b.obj({ id: 'characters', name: 'Characters' });
  const victims = [
    [[-3, 0, 5], '#f2b134'], [[-15, 0, 10], '#e86a5c'], // the plaza
    [[24, 0, 12], '#a86ee0'], // courtyard
    [[18.5, 0, 40.5], '#4fc1b0'], // cafeteria
    [[-1.5, 0, 62], '#f27fb2'], // science lab
    [[-40, 0, 63], '#8fc74a'], // garden
    [[-17, 0, 50], '#d9844a'], // auditorium
    [[-39, 0, 33], '#6f8fe6'], // art studio
  ];
  victims.forEach(([post, color], i) => victim(b, i + 1, post, color, 4.5));
  const students = [
    [[-6, 0, 12], 200, '#ffd166'], [[-18, 0, 3], 150, '#06d6a0'], // the plaza
    [[16.5, 0, 28], 180, '#ef476f'], // library
    [[26, 0, 60], 220, '#118ab2'], // gym
    [[-16.5, 0, 69], 180, '#9b5de5'], // music room
    [[-45, 0, 50.5], 160, '#f15bb5'], // swimming pool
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
      // The campus characters keep this much room around the player.
      NavKeepClear: { radius: 0.4 },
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
      NavAgent: { speed: 6.5, acceleration: 14, angularSpeed: 420, stoppingDistance: 1.6, avoidance: true, radius: 0.4 },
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
        // Made 3 m above the victim, a batch bursts out and lands 0.5 to 1.5 m around them,
        // bouncing twice before it rests.
        Rigidbody: { isKinematic: false, launchSpeed: 2, bounce: 0.35 },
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
        NavAgent: { speed: 1.4, acceleration: 5, angularSpeed: 200, stoppingDistance: 0.2, avoidance: true, radius: 0.35 },
        Animator: { bools: { isWalk: false } },
        Ai: { radius: 6 },
      },
    });
  }
}
