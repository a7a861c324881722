// The loading screen (scene index 0): a camera, a canvas with the title and the bar that
// LoadingManager fills before it asks for the campus.
import { SceneBuilder } from './scene_builder.mjs';

export function buildLoading() {
  const b = new SceneBuilder('loading', 0);
  b.ground = null;

  b.obj({
    id: 'loading_camera', name: 'Main Camera', tag: 'MainCamera', position: [0, 1, -10],
    components: { Camera: { fieldOfView: 60, priority: 0, near: 0.1, far: 100 } },
  });
  b.obj({ id: 'loading_ui', name: 'LoadingUI', components: { Canvas: { referenceWidth: 1080 } } });

  // A backdrop taller than any phone screen, so no edge shows on long screens.
  b.obj({
    id: 'loading_backdrop', name: 'Backdrop', parent: 'loading_ui',
    components: {
      UiRect: { size: [1400, 3200], anchor: [0.5, 0.5], anchoredPosition: [0, 0], raycastTarget: false },
      Image: { color: '#2f6fb7', sprite: 'loading_backdrop' },
    },
  });
  b.obj({
    id: 'loading_logo', name: 'Logo', parent: 'loading_ui',
    components: {
      UiRect: { size: [420, 420], anchor: [0.5, 0.62], anchoredPosition: [0, 120], raycastTarget: false },
      Image: { color: '#ffffff', sprite: 'logo_school' },
    },
  });
  b.obj({
    id: 'loading_title', name: 'Title', parent: 'loading_ui',
    components: {
      UiRect: { size: [960, 160], anchor: [0.5, 0.5], anchoredPosition: [0, 40], raycastTarget: false },
      TextLabel: { text: 'Campus Caper', fontSize: 120, color: '#ffffff', align: 'center' },
    },
  });
  b.obj({
    id: 'loading_tagline', name: 'Tagline', parent: 'loading_ui',
    components: {
      UiRect: { size: [960, 80], anchor: [0.5, 0.5], anchoredPosition: [0, -70], raycastTarget: false },
      TextLabel: { text: 'Prank, collect, sell, open the whole school', fontSize: 44, color: '#ffe28a', align: 'center' },
    },
  });
  // The bar sits in the lower third and keeps its place on taller and shorter screens.
  b.obj({
    id: 'loading_bar_frame', name: 'LoadingBarFrame', parent: 'loading_ui',
    components: {
      UiRect: { size: [820, 70], anchor: [0.5, 0.25], anchoredPosition: [0, 0], raycastTarget: false },
      Image: { color: '#1b3d66', sprite: 'bar_frame' },
    },
  });
  b.obj({
    id: 'loading_bar', name: 'LoadingBar', parent: 'loading_bar_frame',
    components: {
      UiRect: { size: [800, 50], anchor: [0.5, 0.5], anchoredPosition: [0, 0], raycastTarget: false },
      Image: { color: '#ffd23f', sprite: 'bar_fill', fillMethod: 'horizontal', fillAmount: 0 },
    },
  });
  b.obj({
    id: 'loading_text', name: 'LoadingText', parent: 'loading_ui',
    components: {
      UiRect: { size: [600, 70], anchor: [0.5, 0.25], anchoredPosition: [0, -90], raycastTarget: false },
      TextLabel: { text: 'Loading...', fontSize: 48, color: '#ffffff', align: 'center' },
    },
  });
  b.obj({ id: 'loading_manager', name: 'LoadingManager', components: { LoadingManager: { LoadingBar: '@loading_bar' } } });
  return b;
}
