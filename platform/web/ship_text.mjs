// What of a page file a player downloads: its comments stay in the source and are left out of
// the served copy (whole-line // comments in scripts, /* */ comments in style sheets), since a
// first visit counts every byte. Other files go as they are.
import path from 'node:path';

export function shippedText(name, data) {
  const ext = path.extname(name);
  if (ext === '.js') {
    const lines = data.toString('utf8').split('\n');
    return Buffer.from(lines.filter((line) => !/^\s*\/\//.test(line)).join('\n'));
  }
  if (ext === '.css') return Buffer.from(data.toString('utf8').replace(/\/\*[\s\S]*?\*\//g, ''));
  return data;
}
