#!/usr/bin/env node
// Writes scenes/loading.json and scenes/campus.json from the plan in this folder.
//
//   node tools/scenes/build_scenes.mjs           writes both scenes
//   node tools/scenes/build_scenes.mjs --check   exits 1 if a committed scene differs from what
//                                                the plan gives (the files are what the game loads)
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { buildLoading } from './loading.mjs';
import { buildCampus } from './campus.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const scenes = [
  ['scenes/loading.json', buildLoading],
  ['scenes/campus.json', buildCampus],
];

const check = process.argv.includes('--check');
const unknown = process.argv.slice(2).filter((a) => a !== '--check');
if (unknown.length) {
  console.error(`build_scenes: unknown argument ${unknown.join(' ')} (expected nothing or --check)`);
  process.exit(2);
}

let stale = 0;
for (const [file, build] of scenes) {
  const scene = build();
  const text = scene.toText();
  const full = path.join(root, file);
  if (check) {
    let current = '';
    try {
      current = readFileSync(full, 'utf8');
    } catch (e) {
      console.error(`${file}: cannot read it (${e.message})`);
      stale++;
      continue;
    }
    if (current !== text) {
      console.error(`${file}: differs from the plan; run node tools/scenes/build_scenes.mjs`);
      stale++;
    }
  } else {
    writeFileSync(full, text);
    console.log(`${file}: ${scene.objects.length} objects, ${scene.templates.length} templates`);
  }
}
process.exit(stale ? 1 : 0);
