// The game's icon, drawn from a few flat shapes: a school on the loading screen's blue. The
// same shapes give the SVG and, rasterised with 4x4 samples a pixel, the PNGs (written with
// node's zlib, no image library).
import { deflateSync } from 'node:zlib';

const BLUE = '#2f6fb7', WHITE = '#ffffff', YELLOW = '#ffd23f', NAVY = '#1f2a44';

// Shapes in a unit square, drawn in order. Everything that matters stays inside the middle
// 80 %, so a launcher that cuts the icon to a circle keeps it whole.
const SHAPES = [
  { kind: 'rect', x0: 0, y0: 0, x1: 1, y1: 1, color: BLUE },
  { kind: 'tri', pts: [[0.2, 0.45], [0.5, 0.23], [0.8, 0.45]], color: WHITE },
  { kind: 'rect', x0: 0.26, y0: 0.44, x1: 0.74, y1: 0.74, color: WHITE },
  { kind: 'rect', x0: 0.31, y0: 0.5, x1: 0.4, y1: 0.59, color: BLUE },
  { kind: 'rect', x0: 0.6, y0: 0.5, x1: 0.69, y1: 0.59, color: BLUE },
  { kind: 'rect', x0: 0.44, y0: 0.58, x1: 0.56, y1: 0.74, color: YELLOW },
  { kind: 'circle', cx: 0.5, cy: 0.36, r: 0.045, color: NAVY },
  { kind: 'rect', x0: 0.18, y0: 0.74, x1: 0.82, y1: 0.78, color: YELLOW },
];

export const ICON_BACKGROUND = BLUE;

export function iconSvg() {
  const parts = SHAPES.map((s) => {
    if (s.kind === 'rect')
      return `<rect x="${s.x0 * 512}" y="${s.y0 * 512}" width="${(s.x1 - s.x0) * 512}" height="${(s.y1 - s.y0) * 512}" fill="${s.color}"/>`;
    if (s.kind === 'circle') return `<circle cx="${s.cx * 512}" cy="${s.cy * 512}" r="${s.r * 512}" fill="${s.color}"/>`;
    return `<polygon points="${s.pts.map(([x, y]) => `${x * 512},${y * 512}`).join(' ')}" fill="${s.color}"/>`;
  });
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 512 512">${parts.join('')}</svg>\n`;
}

function rgb(hex) {
  return [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
}

function inside(s, x, y) {
  if (s.kind === 'rect') return x >= s.x0 && x < s.x1 && y >= s.y0 && y < s.y1;
  if (s.kind === 'circle') return (x - s.cx) ** 2 + (y - s.cy) ** 2 <= s.r * s.r;
  // A point is inside a triangle when it is on the same side of all three edges.
  const [a, b, c] = s.pts;
  const side = (p, q) => (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0]);
  const d1 = side(a, b), d2 = side(b, c), d3 = side(c, a);
  return !((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0));
}

// RGBA pixels of the icon at size x size.
export function iconPixels(size) {
  const colors = SHAPES.map((s) => rgb(s.color));
  const px = new Uint8Array(size * size * 4);
  const N = 4;
  for (let py = 0; py < size; py++) {
    for (let pxI = 0; pxI < size; pxI++) {
      const sum = [0, 0, 0];
      for (let sy = 0; sy < N; sy++) {
        for (let sx = 0; sx < N; sx++) {
          const x = (pxI + (sx + 0.5) / N) / size, y = (py + (sy + 0.5) / N) / size;
          let c = colors[0];
          for (let i = SHAPES.length - 1; i > 0; i--) {
            if (inside(SHAPES[i], x, y)) { c = colors[i]; break; }
          }
          sum[0] += c[0]; sum[1] += c[1]; sum[2] += c[2];
        }
      }
      const o = (py * size + pxI) * 4;
      px[o] = Math.round(sum[0] / (N * N));
      px[o + 1] = Math.round(sum[1] / (N * N));
      px[o + 2] = Math.round(sum[2] / (N * N));
      px[o + 3] = 255;
    }
  }
  return px;
}

const CRC_TABLE = (() => {
  const t = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    t[n] = c >>> 0;
  }
  return t;
})();

function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'ascii');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

// An 8-bit RGBA PNG of the given pixels.
export function encodePng(size, pixels) {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(size, 0);
  ihdr.writeUInt32BE(size, 4);
  ihdr[8] = 8;   // bit depth
  ihdr[9] = 6;   // colour type: RGBA
  // Every row starts with filter type 0 (none).
  const raw = Buffer.alloc(size * (size * 4 + 1));
  for (let y = 0; y < size; y++) {
    raw[y * (size * 4 + 1)] = 0;
    Buffer.from(pixels.buffer, pixels.byteOffset + y * size * 4, size * 4).copy(raw, y * (size * 4 + 1) + 1);
  }
  const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  return Buffer.concat([signature, chunk('IHDR', ihdr), chunk('IDAT', deflateSync(raw, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}

export function iconPng(size) {
  return encodePng(size, iconPixels(size));
}
