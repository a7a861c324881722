// Building blocks of the campus: props, money, collectible items, characters, buildings, pads
// and screen elements. Each adds objects to a SceneBuilder and returns the id it made.

let counters = new Map();
// A fresh id with a readable prefix: prefix_1, prefix_2, ...
export function uid(prefix) {
  const n = (counters.get(prefix) ?? 0) + 1;
  counters.set(prefix, n);
  return `${prefix}_${n}`;
}
// Starts the numbering afresh, so that every build of a scene gives the same ids.
export function resetIds() {
  counters = new Map();
}

export const look = (mesh, color, size, offset = [0, 0, 0]) => ({ Look: { mesh, color, size, offset } });

// A piece of furniture or scenery standing on the ground. Solid props block the player and
// are cut out of the walkable ground; obstacles (chairs, benches) are only cut out of the
// ground, so the crowd walks round them and the player brushes through.
export function prop(b, parent, name, position, size, color, { mesh = 'box', solid = false, obstacle = false, euler } = {}) {
  const components = look(mesh, color, size, [0, size[1] / 2, 0]);
  if (solid) {
    components.Collider = { shape: 'box', center: [0, size[1] / 2, 0], size };
    components.NavObstacle = {};
  } else if (obstacle) {
    components.NavObstacle = { size: [size[0], size[2]] };
  }
  return b.obj({ id: uid(name.toLowerCase().replace(/[^a-z0-9]+/g, '_')), name, parent, position, euler, components });
}

// A flat marking on the floor (a court line, a rug, water): seen, never in the way.
export function marking(b, parent, name, position, size, color) {
  return b.obj({
    id: uid(name.toLowerCase().replace(/[^a-z0-9]+/g, '_')), name, parent, position,
    components: look('box', color, [size[0], 0.02, size[1]], [0, 0.03, 0]),
  });
}

export function tree(b, parent, position, crown = '#4c9a3f') {
  const id = prop(b, parent, 'Tree', position, [0.45, 2.2, 0.45], '#7a5230', { mesh: 'cylinder', solid: true });
  b.obj({ id: uid('tree_crown'), name: 'TreeCrown', parent: id, position: [0, 2.6, 0], components: look('sphere', crown, [2.4, 2.2, 2.4]) });
  return id;
}

// Money worth 100: a coin hanging in the air, picked up as the player walks through it.
export function doller(b, parent, [x, z]) {
  return b.obj({
    id: uid('doller'), name: 'Doller', tag: 'doller', parent, position: [x, 0.7, z],
    components: {
      ...look('coin', '#ffd23f', [0.55, 0.08, 0.55]),
      Collider: { shape: 'sphere', radius: 0.45, isTrigger: true },
    },
  });
}

// Money worth 20: a small loose coin on the ground, picked up by bumping into it.
export function doller2(b, parent, [x, z]) {
  return b.obj({
    id: uid('doller2'), name: 'Doller2', tag: 'doller2', parent, position: [x, 0.25, z],
    components: {
      ...look('coin', '#7ed957', [0.4, 0.06, 0.4]),
      Collider: { shape: 'sphere', radius: 0.25 },
      Rigidbody: { isKinematic: false },
    },
  });
}

const ITEM_KINDS = {
  cw: { name: 'Wallet', mesh: 'box', color: '#8b5a2b', size: [0.34, 0.1, 0.24] },
  cwatch: { name: 'Watch', mesh: 'cylinder', color: '#c9ccd1', size: [0.26, 0.08, 0.26] },
  cm: { name: 'Mobile', mesh: 'box', color: '#24292f', size: [0.2, 0.05, 0.38] },
};

// A lost wallet, watch or mobile for the collection tasks; it stops moving at the player's
// first touch and stays where it lies.
export function item(b, parent, tag, [x, z]) {
  const k = ITEM_KINDS[tag];
  return b.obj({
    id: uid(k.name.toLowerCase()), name: k.name, tag, parent, position: [x, 0.2, z],
    components: {
      ...look(k.mesh, k.color, k.size, [0, -0.31, 0]),
      // A sphere trigger: the cheapest shape for the many items that lie about.
      Collider: { shape: 'sphere', radius: 0.35, isTrigger: true },
      Rigidbody: { isKinematic: false },
      ItemController: { isAlReadyCollected: false },
    },
  });
}

const CHARACTER_SIZE = [0.6, 1.8, 0.6];
const characterLook = (color) => look('character', color, CHARACTER_SIZE, [0, 0.9, 0]);
const contactCapsule = { shape: 'capsule', center: [0, 0.9, 0], radius: 0.5, height: 1.8, isTrigger: true };

// Where a victim turns for its reactions: points so far south and north of the campus that
// from anywhere on it the look is due south (the camera's side) or due north, within a degree
// or two. Fixed points nearer by would turn a victim that has wandered off its post sideways.
export const VICTIM_LOOK_X = -9.5;
export const VICTIM_LOOK_DISTANCE = 2000;

// A prank victim: wanders from its post, stops when the player touches it and reacts to the
// pranks with emojis, its set position and facing, and the pants pull.
export function victim(b, n, post, color, radius = 5) {
  const id = `victim${n}`;
  const anchors = b.obj({ id: `${id}_posts`, name: `Victim${n}Post`, position: [0, 0, 0] });
  // The set position rides on the victim itself, so a prank leaves it where it stands (it has
  // wandered away from its post by then, maybe into another room) instead of snapping it back.
  const setPos = `${id}_set_position`;
  // Facing the camera (south) for the slap and the pants pull, away from it for the kick and the wedgie.
  const front = b.obj({ id: `${id}_look_front`, name: `Victim${n}LookFront`, parent: anchors, position: [VICTIM_LOOK_X, 0, -VICTIM_LOOK_DISTANCE] });
  const back = b.obj({ id: `${id}_look_back`, name: `Victim${n}LookBack`, parent: anchors, position: [VICTIM_LOOK_X, 0, VICTIM_LOOK_DISTANCE] });
  const emojiLooks = [
    ['EmojiSlap', 'sphere', '#ff4d4d', [0.45, 0.45, 0.45], 2.35],
    ['EmojiKick', 'sphere', '#ff9f1a', [0.45, 0.45, 0.45], 2.35],
    ['EmojiWedgie', 'sphere', '#b366ff', [0.45, 0.45, 0.45], 2.35],
    ['EmojiPants', 'sphere', '#ff66b3', [0.45, 0.45, 0.45], 2.35],
    ['EmojiStars', 'cylinder', '#ffe14d', [0.9, 0.05, 0.9], 2.05],
  ];
  b.obj({
    id, name: `Victim${n}`, tag: 'ai', position: post, euler: [0, 180, 0],
    components: {
      ...characterLook(color),
      Collider: contactCapsule,
      NavAgent: { speed: 1.6, acceleration: 6, angularSpeed: 240, stoppingDistance: 0.2, avoidance: true, radius: 0.35 },
      Animator: { bools: { isWalk: false }, ints: { aiIndex: 0 } },
      Ai: { radius },
      aiController: {
        AnimationIndex: 0, AI_healthValue: 100,
        lookFrontSide: `@${front}`, LookBackSide: `@${back}`, AiSetPosition: `@${setPos}`,
        Pants1: `@${id}_pants1`, Pants2: `@${id}_pants2`,
        emoji: emojiLooks.map((_, i) => `@${id}_emoji${i}`),
      },
    },
  });
  b.obj({ id: setPos, name: `Victim${n}SetPosition`, parent: id, position: [0, 0, 0] });
  b.obj({ id: `${id}_pants1`, name: 'Pants1', parent: id, components: look('box', '#2c5aa0', [0.64, 0.5, 0.44], [0, 0.75, 0]) });
  b.obj({ id: `${id}_pants2`, name: 'Pants2', parent: id, active: false, components: look('box', '#2c5aa0', [0.66, 0.5, 0.46], [0, 0.75, 0]) });
  emojiLooks.forEach(([name, mesh, c, size, y], i) =>
    b.obj({ id: `${id}_emoji${i}`, name, parent: id, active: false, position: [0, y, 0], components: look(mesh, c, size) }));
  return id;
}

// A student standing about (tag "std_ai"), or the character the urin kick is aimed at.
export function student(b, id, name, tag, position, yaw, color) {
  b.obj({
    id, name, tag, position, euler: [0, yaw, 0],
    components: {
      ...characterLook(color),
      Collider: contactCapsule,
      Animator: { bools: { isIdle: false }, ints: { std_Index: 0 } },
      StudentAI: { Emoji: `@${id}_emoji` },
    },
  });
  b.obj({ id: `${id}_emoji`, name: 'Emoji', parent: id, active: false, position: [0, 2.35, 0], components: look('sphere', '#ffcc00', [0.45, 0.45, 0.45]) });
  return id;
}

// A world-space label floating over something (prices over pads, signs).
export function worldLabel(b, id, name, parent, position, text, { fontSize = 56, color = '#ffffff' } = {}) {
  return b.obj({ id, name, parent, position, components: { RichTextLabel: { text, fontSize, color, align: 'center' } } });
}

// A building that opens as the player walks in: the door swings, the body (walls and roof)
// lifts away so the camera sees inside, the floor swells; on the way out it closes again with
// a puff of smoke. The trigger volume covers the floor; the body has no collider of its own.
export function building(b, id, name, parent, position, { title = name, w, d, h, wall, roof, floor }) {
  const up = `${id}_up`, down = `${id}_down`, body = `${id}_body`, door = `${id}_door`;
  b.obj({
    id, name, parent, position,
    components: {
      Collider: { shape: 'box', center: [0, 1.25, 0], size: [w - 0.4, 2.5, d - 0.4], isTrigger: true },
      BuildingController: {
        Door: `@${door}`, Building: `@${body}`, Floor: `@${id}_floor`,
        builsingUpPos: `@${up}`, BuildingDownPos: `@${down}`, SmokeFX: `@${id}_smoke`, ScaleValue: 1.12,
      },
    },
  });
  b.obj({ id: `${id}_floor`, name: `${name}Floor`, parent: id, components: look('box', floor, [w, 0.04, d], [0, 0.02, 0]) });
  b.obj({ id: body, name: `${name}Body`, parent: id, components: look('box', wall, [w, h, d], [0, h / 2, 0]) });
  b.obj({ id: `${id}_roof`, name: `${name}Roof`, parent: body, position: [0, h, 0], components: look('box', roof, [w + 0.5, 0.35, d + 0.5], [0, 0.175, 0]) });
  b.obj({ id: `${id}_sign`, name: `${name}Sign`, parent: body, position: [0, h + 0.9, -d / 2], components: { RichTextLabel: { text: `<b>${title}</b>`, fontSize: 48, color: '#ffffff', align: 'center' } } });
  // The body rests here and lifts high enough to clear the follow camera's view of the inside.
  b.obj({ id: down, name: `${name}DownPos`, parent: id, position: [0, 0, 0] });
  b.obj({ id: up, name: `${name}UpPos`, parent: id, position: [0, h + 5, 0] });
  // The door hangs on its west hinge in the south face; closed it faces south (heading 180).
  b.obj({
    id: door, name: `${name}Door`, parent: id, position: [-1, 0, -d / 2 - 0.06], euler: [0, 180, 0],
    components: look('box', '#6b4226', [2, 2.2, 0.1], [-1, 1.1, 0]),
  });
  b.obj({ id: `${id}_smoke`, name: `${name}Smoke`, parent: id, active: false, position: [0, 1.2, -d / 2 - 1.2], components: look('sphere', '#d5d5d5', [3, 2.2, 2]) });
  return id;
}

// An unlock pad: pay 10 at a time while standing on it; when paid, its area shows.
export function unlockPad(b, id, name, title, parent, position, price, areaId) {
  b.obj({
    id, name, parent, position: [position[0], 0.1, position[2]],
    components: {
      ...look('box', '#3b8fd9', [2.5, 0.2, 2.5]),
      Collider: { shape: 'box', size: [2.5, 0.2, 2.5], isTrigger: true },
      UnlockAreaScripts: {
        isTigger: false, UnlockAmmountValue: price, UnlockArea: `@${areaId}`, DollerPrefab: '@paid_money',
        player: '@player', AmmountText: `@${id}_price.RichTextLabel`,
      },
    },
  });
  worldLabel(b, `${id}_price`, `${name}Price`, id, [0, 1.8, 0], `${price}$`, { color: '#ffe28a' });
  worldLabel(b, `${id}_sign`, `${name}Sign`, id, [0, 3, 0], `<b>${title}</b>`, { fontSize: 44 });
  return id;
}

// ---- screen elements ----

// A screen element under the canvas. rect: { size, anchor, pos, raycast }.
export function ui(b, id, name, parent, rect, components = {}, { active, scale } = {}) {
  const r = { size: rect.size, anchor: rect.anchor ?? [0.5, 0.5], anchoredPosition: rect.pos ?? [0, 0] };
  if (rect.raycast === false) r.raycastTarget = false;
  return b.obj({ id, name, parent, active, scale, components: { UiRect: r, ...components } });
}
export const image = (sprite, color = '#ffffff') => ({ Image: { color, sprite } });
export const label = (text, fontSize = 40, color = '#ffffff', align = 'center') => ({ TextLabel: { text, fontSize, color, align } });
export const onClick = (target, operation) => ({ Button: { interactable: true, onClick: { target, operation } } });
