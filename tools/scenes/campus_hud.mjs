// The campus's heads-up display. The canvas matches the screen's shorter side to 1080 pixels,
// so buttons keep their size whichever way the phone is held: a portrait phone's canvas is
// 1080 wide and about 2340 tall, a landscape one 1080 tall and about 2340 wide. Screens whose
// shorter side passes 540 CSS pixels (tablets, desktops) keep half a CSS pixel per canvas
// pixel and get a larger canvas, so their buttons stay finger-sized and the world shows more.
//
// Everything is anchored to a corner or an edge of the safe area (inside notches and home
// bars). The player stands at the middle of the screen, a little below centre (about 46 % of
// the height from the bottom), so every panel keeps off a column round the middle from 38 %
// to 58 % of the height; `land` gives an element its landscape place where the portrait one
// does not fit. The top-right 160 x 160 corner is kept free for the page's settings button.
// Whatever takes a tap is at least 132 canvas pixels each way: 44 CSS pixels on the smallest
// phones (360 CSS pixels across), a fingertip.
import { ui, image, label, onClick } from './campus_parts.mjs';

// ui() with an optional landscape placement (rect.land) and the whole screen (rect.full).
function el(b, id, name, parent, rect, components = {}, { active, scale } = {}) {
  const r = { size: rect.size, anchor: rect.anchor ?? [0.5, 0.5], anchoredPosition: rect.pos ?? [0, 0] };
  if (rect.raycast === false) r.raycastTarget = false;
  if (rect.full) r.ignoreSafeArea = true;
  const extra = {};
  if (rect.land) extra.LandscapeRect = { size: rect.land.size ?? rect.size, anchor: rect.land.anchor ?? r.anchor, anchoredPosition: rect.land.pos ?? [0, 0] };
  return b.obj({ id, name, parent, active, scale, components: { UiRect: r, ...components, ...extra } });
}

export function hud(b) {
  b.obj({ id: 'hud', name: 'HUD', components: { Canvas: { referenceWidth: 1080, referenceHeight: 1920, scaleRule: 'shorter', maxViewPixelsPerUnit: 0.5 } } });

  // The joystick takes presses anywhere nothing else does: it is the lowest element and
  // covers the whole screen, so the thumb may start a drag wherever it rests.
  el(b, 'joystick', 'JoystickArea', 'hud', { size: [2600, 2600], anchor: [0.5, 0.5], full: true }, {
    Joystick: { circle: '@joystick_circle', dot: '@joystick_dot', maxRadius: 110, speedKoef: 0.01, showJoystick: true },
  });
  ui(b, 'joystick_circle', 'JoystickCircle', 'joystick', { size: [260, 260], raycast: false }, image('joystick_circle', '#ffffff'));
  ui(b, 'joystick_dot', 'JoystickDot', 'joystick_circle', { size: [110, 110], raycast: false }, image('joystick_dot', '#ffffff'));

  // Money and instruments held: two pills in the top-left corner.
  el(b, 'top_bar', 'MoneyPill', 'hud', { size: [340, 110], anchor: [0, 1], pos: [190, -75], raycast: false }, image('pill', '#1f2a44'));
  ui(b, 'hud_money_icon', 'MoneyIcon', 'top_bar', { size: [80, 80], anchor: [0, 0.5], pos: [60, 0], raycast: false }, image('icon_money'));
  ui(b, 'hud_money_text', 'DollerText', 'top_bar', { size: [220, 90], anchor: [0, 0.5], pos: [220, 0], raycast: false }, label('0', 58, '#ffffff', 'left'));
  el(b, 'instrument_pill', 'InstrumentPill', 'hud', { size: [280, 110], anchor: [0, 1], pos: [530, -75], raycast: false }, image('pill', '#1f2a44'));
  ui(b, 'hud_instrument_icon', 'InstrumentIcon', 'instrument_pill', { size: [80, 80], anchor: [0, 0.5], pos: [60, 0], raycast: false }, image('icon_instrument'));
  ui(b, 'hud_instrument_text', 'InstrumentText', 'instrument_pill', { size: [170, 90], anchor: [0, 0.5], pos: [195, 0], raycast: false }, label('0', 58, '#ffffff', 'left'));

  // The three tasks under the pills: counter and target side by side, a tick when done.
  el(b, 'tasks', 'Tasks', 'hud', { size: [560, 226], anchor: [0, 1], pos: [300, -265], raycast: false }, image('panel_tasks', '#1f2a44'));
  const tasks = [
    ['wallet', 'Wallet', 'WalletTargetText', 'WalletTargetText1', 'TaskWalletDone', '/ 40 Wallets'],
    ['watch', 'Watch', 'WatchTargerText', 'WatchTargerText1', 'TaskWatchDone', '/ 40 Watchs'],
    ['mobile', 'Mobile', 'MobileTargetText', 'MobileTargetText1', 'TaskMobileDone', '/ 20 Mobiles'],
  ];
  tasks.forEach(([key, name, countName, targetName, doneName, targetText], i) => {
    const row = ui(b, `task_${key}`, `Task${name}`, 'tasks', { size: [540, 66], anchor: [0.5, 1], pos: [0, -46 - 67 * i], raycast: false });
    ui(b, `task_${key}_icon`, `${name}Icon`, row, { size: [52, 52], anchor: [0, 0.5], pos: [36, 0], raycast: false }, image(`icon_${key}`));
    ui(b, `task_${key}_count`, countName, row, { size: [200, 56], anchor: [0, 0.5], pos: [170, 0], raycast: false }, label('Collect  0', 32, '#ffffff', 'left'));
    ui(b, `task_${key}_target`, targetName, row, { size: [200, 56], anchor: [0, 0.5], pos: [375, 0], raycast: false }, label(targetText, 32, '#ffe28a', 'left'));
    ui(b, `task_${key}_done`, doneName, row, { size: [48, 48], anchor: [1, 0.5], pos: [-30, 0], raycast: false }, image('icon_check'), { active: false });
  });

  // The right-hand column under the settings corner: speed-up, bodyguard and the overview.
  el(b, 'speed_button', 'SpeedUpBtn', 'hud', { size: [220, 136], anchor: [1, 1], pos: [-130, -250] }, {
    ...image('btn_speed', '#2d9cdb'), Button: { interactable: true, onClick: null },
    SpeedUpBtn: { speedButton_Txt: '@speed_price.TextLabel', speed_btn_value: 100 },
  });
  ui(b, 'speed_title', 'SpeedTitle', 'speed_button', { size: [200, 50], pos: [0, 26], raycast: false }, label('SPEED UP', 32));
  ui(b, 'speed_price', 'speedButton_Txt', 'speed_button', { size: [200, 56], pos: [0, -26], raycast: false }, label('$100', 42, '#ffe28a'));
  el(b, 'bodyguard_button', 'BodyguardBtn', 'hud', { size: [220, 136], anchor: [1, 1], pos: [-130, -400] }, {
    ...image('btn_bodyguard', '#6c5ce7'), Button: { interactable: true, onClick: null },
    extraPlayer: { bodyguard_Button_Txt: '@bodyguard_price.TextLabel', bodyguard_btn_value: 300, BodyGuard: '@bodyguard' },
  });
  ui(b, 'bodyguard_title', 'BodyguardTitle', 'bodyguard_button', { size: [200, 50], pos: [0, 26], raycast: false }, label('BODYGUARD', 32));
  ui(b, 'bodyguard_price', 'bodyguard_Button_Txt', 'bodyguard_button', { size: [200, 56], pos: [0, -26], raycast: false }, label('$300', 42, '#ffe28a'));
  // The campus from above, and back: each button swaps itself for the other, and the one that
  // appears waits out the camera's 1 s flight before it takes a tap.
  const camera = '@main_camera.CameraControllers';
  const view = { size: [136, 136], anchor: [1, 1], pos: [-130, -550] };
  el(b, 'overview_button', 'OverviewBtn', 'hud', view, {
    ...image('btn_overview', '#0ca678'), ...onClick(camera, 'ChangeToPurchaseView'),
    TapSwitch: { show: '@overview_back', hide: '@overview_button', holdOff: 1 },
  });
  el(b, 'overview_back', 'OverviewBackBtn', 'hud', view, {
    ...image('btn_back', '#f08c00'), ...onClick(camera, 'ChangeToPlayerView'),
    TapSwitch: { show: '@overview_button', hide: '@overview_back', holdOff: 1 },
  }, { active: false });

  // The prank panel along the bottom, under the thumb: across the screen in portrait, in the
  // bottom-right corner in landscape. Buttons rest at scale 2 (their pulse ends there). The
  // wedgie and pants-pull buttons carry a lock until bought in the upgrade shop; the lock
  // takes the taps meant for the button under it. A student in contact gets the crossed-out
  // button on top of the pants pull.
  el(b, 'option_panel', 'OptionPanel', 'hud', { size: [1000, 300], anchor: [0.5, 0], pos: [0, 190], land: { anchor: [1, 0], pos: [-520, 190] } },
    image('panel_pranks', '#1f2a44'), { active: false });
  const pc = '@player.PlayerController';
  const pranks = [
    ['btn_slap', 'Slap_BTN', -375, 'btn_slap', '#ff6b6b', 'SlapAnimation', 'Slap'],
    ['btn_kick', 'Kick_BTN', -125, 'btn_kick', '#ffa94d', 'KickAnimation', 'Kick'],
    ['btn_wedgie', 'Wedgie_BTN', 125, 'btn_wedgie', '#b197fc', 'wedgieAnimation', 'Wedgie'],
    ['btn_pants', 'Pant_Pull_BTN', 375, 'btn_pants', '#f783ac', 'pantsAnimation', 'Pants Pull'],
  ];
  for (const [id, name, x, sprite, color, op, text] of pranks) {
    ui(b, id, name, 'option_panel', { size: [85, 85], pos: [x, 35] }, { ...image(sprite, color), ...onClick(pc, op) }, { scale: 2 });
    ui(b, `${id}_label`, `${text.replace(/ /g, '')}Label`, 'option_panel', { size: [230, 44], pos: [x, -106], raycast: false }, label(text, 34));
  }
  for (const [id, name, parent, price] of [['wedgie_lock', 'LockedIcon', 'btn_wedgie', 300], ['pants_lock', 'Pant_LockedIcon', 'btn_pants', 500]]) {
    ui(b, id, name, parent, { size: [85, 85] }, image('lock_overlay', '#343a40'));
    ui(b, `${id}_symbol`, `${name}Symbol`, id, { size: [40, 40], pos: [0, 10], raycast: false }, image('icon_lock'));
    ui(b, `${id}_price`, `${name}Price`, id, { size: [85, 24], pos: [0, -28], raycast: false }, label(`$${price}`, 18, '#ffe28a'));
  }
  ui(b, 'btn_crossed', 'Crossed_BTN', 'option_panel', { size: [85, 85], pos: [375, 35] }, image('btn_crossed', '#868e96'), { active: false, scale: 2 });

  // Apart from the first panel, so both work when a student stands by the urin kick's
  // target, and clear of the player in the middle: above it on the right in portrait, in the
  // bottom-left corner in landscape (the right-hand column takes the right side there).
  el(b, 'option_panel2', 'OptionPanel2', 'hud', { size: [380, 300], anchor: [1, 0], pos: [-210, 530], land: { anchor: [0, 0], pos: [210, 190] } },
    image('panel_pranks', '#1f2a44'), { active: false });
  ui(b, 'btn_urin_kick', 'Urin_Kick_BTN', 'option_panel2', { size: [85, 85], pos: [0, 35] }, { ...image('btn_urin_kick', '#63e6be'), ...onClick(pc, 'UrinKick') }, { scale: 2 });
  ui(b, 'btn_urin_kick_label', 'UrinKickLabel', 'option_panel2', { size: [280, 44], pos: [0, -106], raycast: false }, label('Kick!', 34));

  // The upgrade shop, opened by standing at the kiosk: at the bottom under the thumb, below
  // the player (bottom-left in landscape). A lock button is the buy button: it goes once its
  // upgrade is bought, so nothing can be bought twice.
  const popup = { size: [880, 480], anchor: [0.5, 0], pos: [0, 280], land: { anchor: [0, 0], pos: [460, 260] } };
  el(b, 'upgrade_panel', 'UpgradePanel', 'hud', popup, image('panel', '#24304f'), { active: false });
  ui(b, 'upgrade_title', 'UpgradeTitle', 'upgrade_panel', { size: [560, 70], anchor: [0.5, 1], pos: [0, -50], raycast: false }, label('UPGRADE SHOP', 50));
  ui(b, 'upgrade_close', 'UpgradeCloseBtn', 'upgrade_panel', { size: [132, 132], anchor: [1, 1], pos: [-76, -76] }, {
    ...image('btn_close', '#e03131'), ...onClick('@game_manager.GameManager', 'ColseUpdardePanel'),
  });
  const rows = [
    ['wedgie', 'Wedgie', 30, 'btn_wedgie', '#b197fc', 'WedgieBTN', 'wedgie_Button_Txt', 'WedgieLock_BTN', '$300'],
    ['pants', 'Pants Pull', -110, 'btn_pants', '#f783ac', 'PantPullBTN', 'PantPull_Button_Txt', 'Pant_Lock_BTN', '$500'],
  ];
  for (const [key, title, y, sprite, color, op, priceName, buyName, price] of rows) {
    const row = ui(b, `upgrade_${key}_row`, `${title.replace(/ /g, '')}Row`, 'upgrade_panel', { size: [840, 132], pos: [0, y], raycast: false }, image('row', '#2f3d63'));
    ui(b, `upgrade_${key}_icon`, `${title.replace(/ /g, '')}Icon`, row, { size: [96, 96], anchor: [0, 0.5], pos: [74, 0], raycast: false }, image(sprite, color));
    ui(b, `upgrade_${key}_name`, `${title.replace(/ /g, '')}Name`, row, { size: [280, 52], anchor: [0, 0.5], pos: [290, 24], raycast: false }, label(title, 40, '#ffffff', 'left'));
    ui(b, `upgrade_${key}_price`, priceName, row, { size: [280, 52], anchor: [0, 0.5], pos: [290, -24], raycast: false }, label(price, 40, '#ffe28a', 'left'));
    ui(b, `upgrade_${key}_buy`, buyName, row, { size: [200, 132], anchor: [1, 0.5], pos: [-120, 0] }, {
      ...image('btn_buy', '#37b24d'), ...onClick('@upgrade_manager.UpgradeManager', op),
    });
    ui(b, `upgrade_${key}_buy_label`, `${title.replace(/ /g, '')}BuyLabel`, `upgrade_${key}_buy`, { size: [190, 60], raycast: false }, label('BUY', 42));
  }
  ui(b, 'upgrade_hint', 'UpgradeHint', 'upgrade_panel', { size: [840, 40], anchor: [0.5, 0], pos: [0, 28], raycast: false }, label('Bought pranks unlock on the prank panel', 26, '#ced4da'));

  // The task panel, opened by standing at the notice board, in the shop's place.
  el(b, 'task_panel', 'TaskPanel', 'hud', popup, image('panel', '#24304f'), { active: false });
  ui(b, 'task_panel_title', 'TaskPanelTitle', 'task_panel', { size: [600, 70], anchor: [0.5, 1], pos: [0, -50], raycast: false }, label('CAMPUS TASKS', 50));
  const lines = [
    ['icon_wallet', 'Find lost wallets'],
    ['icon_watch', 'Find lost watches'],
    ['icon_mobile', 'Find lost mobiles'],
  ];
  lines.forEach(([sprite, text], i) => {
    ui(b, `task_panel_icon${i}`, `TaskPanelIcon${i + 1}`, 'task_panel', { size: [64, 64], anchor: [0, 0.5], pos: [100, 70 - 80 * i], raycast: false }, image(sprite));
    ui(b, `task_panel_line${i}`, `TaskPanelLine${i + 1}`, 'task_panel', { size: [640, 64], anchor: [0, 0.5], pos: [480, 70 - 80 * i], raycast: false }, label(text, 38, '#ffffff', 'left'));
  });
  ui(b, 'task_panel_hint', 'TaskPanelHint', 'task_panel', { size: [840, 40], anchor: [0.5, 0], pos: [0, 28], raycast: false }, label('Walk over them anywhere on the campus; the counts show under the money', 24, '#ced4da'));
}
