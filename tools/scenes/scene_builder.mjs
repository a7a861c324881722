// A small builder for scene files: objects and templates with components by type name,
// references written "@id" or "@id.Type", and a writer that keeps the JSON readable (one
// object per line where it fits, long components broken into one field per line).

export class SceneBuilder {
  constructor(name, index) {
    this.name = name;
    this.index = index;
    this.ground = 0;
    // The walkable grid's cells, and how far agents keep their body clear of obstacles.
    this.navigation = { cellSize: 0.25, agentRadius: 0.3 };
    this.objects = [];
    this.templates = [];
    this.ids = new Set();
  }

  // Adds a scene object. desc: { id, name, tag, parent, active, position, euler, scale, components }.
  obj(desc) {
    return this.#add(this.objects, desc);
  }

  // Adds a template (kept outside the live scene, copied by the game).
  tpl(desc) {
    return this.#add(this.templates, desc);
  }

  #add(list, desc) {
    if (!desc.id) throw new Error(`scene ${this.name}: an object without an id (${JSON.stringify(desc)})`);
    if (this.ids.has(desc.id)) throw new Error(`scene ${this.name}: duplicate id "${desc.id}"`);
    this.ids.add(desc.id);
    const o = { id: desc.id, name: desc.name ?? desc.id };
    if (desc.tag !== undefined) o.tag = desc.tag;
    if (desc.parent !== undefined) o.parent = desc.parent;
    if (desc.active !== undefined) o.active = desc.active;
    if (desc.position !== undefined) o.position = vec(desc.position);
    if (desc.euler !== undefined) o.euler = vec(desc.euler);
    if (desc.scale !== undefined) o.scale = typeof desc.scale === 'number' ? round(desc.scale) : vec(desc.scale);
    if (desc.components !== undefined) o.components = tidy(desc.components);
    list.push(o);
    return desc.id;
  }

  // Every "@id" and "@id.Type" must name an object of this scene, else the build stops here
  // rather than in the game's checker.
  checkReferences() {
    const byId = new Map([...this.objects, ...this.templates].map((o) => [o.id, o]));
    const problems = [];
    const visit = (where, v) => {
      if (typeof v === 'string' && v.startsWith('@')) {
        const [id, type] = v.slice(1).split('.');
        const target = byId.get(id);
        if (!target) problems.push(`${where}: ${v} names no object`);
        else if (type && !(target.components && type in target.components))
          problems.push(`${where}: ${v}: object "${id}" has no ${type}`);
      } else if (Array.isArray(v)) v.forEach((x, i) => visit(`${where}[${i}]`, x));
      else if (v && typeof v === 'object') for (const [k, x] of Object.entries(v)) visit(`${where}.${k}`, x);
    };
    for (const o of [...this.objects, ...this.templates]) {
      if (o.parent !== undefined && !byId.has(o.parent)) problems.push(`object "${o.id}": parent "${o.parent}" names no object`);
      if (o.components) visit(`object "${o.id}"`, o.components);
    }
    if (problems.length) throw new Error(`scene ${this.name}:\n  ${problems.join('\n  ')}`);
  }

  toText() {
    this.checkReferences();
    const head = { name: this.name, index: this.index, ground: this.ground, navigation: this.navigation };
    const lines = ['{'];
    lines.push(`  ${Object.entries(head).map(([k, v]) => `${JSON.stringify(k)}: ${JSON.stringify(v)}`).join(', ')},`);
    const section = (key, list, last) => {
      lines.push(`  ${JSON.stringify(key)}: [`);
      list.forEach((o, i) => lines.push(`${formatObject(o)}${i + 1 < list.length ? ',' : ''}`));
      lines.push(`  ]${last ? '' : ','}`);
    };
    section('objects', this.objects, this.templates.length === 0);
    if (this.templates.length) section('templates', this.templates, true);
    lines.push('}');
    return `${lines.join('\n')}\n`;
  }
}

const kLineWidth = 150;

// A scene object on one line where it fits; else its own keys on the first line and one
// line per component.
function formatObject(o) {
  const flat = `    ${JSON.stringify(o)}`;
  if (flat.length <= kLineWidth || !o.components) return flat;
  const { components, ...head } = o;
  const headText = JSON.stringify(head).slice(1, -1);
  const comps = Object.entries(components).map(([type, fields]) => {
    const inner = format(fields, 8).trimStart();
    return `      ${JSON.stringify(type)}: ${inner}`;
  });
  return `    {${headText}, "components": {\n${comps.join(',\n')}\n    }}`;
}

// The JSON of v at the given indent: on one line when it fits, else one entry per line.
function format(v, indent) {
  const pad = ' '.repeat(indent);
  const flat = JSON.stringify(v);
  if (flat.length + indent <= kLineWidth || v === null || typeof v !== 'object') return pad + flat;
  if (Array.isArray(v)) {
    if (v.every((x) => x === null || typeof x !== 'object')) return pad + flat;
    return `${pad}[\n${v.map((x) => format(x, indent + 2)).join(',\n')}\n${pad}]`;
  }
  const entries = Object.entries(v).map(([k, x]) => {
    const inner = format(x, indent + 2).trimStart();
    return `${pad}  ${JSON.stringify(k)}: ${inner}`;
  });
  return `${pad}{\n${entries.join(',\n')}\n${pad}}`;
}

export function round(x) {
  if (typeof x !== 'number' || !Number.isFinite(x)) throw new Error(`not a finite number: ${x}`);
  const r = Math.round(x * 1e6) / 1e6;
  return Object.is(r, -0) ? 0 : r;
}

export function vec(v) {
  if (!Array.isArray(v)) throw new Error(`not a vector: ${JSON.stringify(v)}`);
  return v.map(round);
}

// Numbers in component fields rounded like positions; everything else as given.
function tidy(v) {
  if (typeof v === 'number') return Number.isInteger(v) ? v : round(v);
  if (Array.isArray(v)) return v.map(tidy);
  if (v && typeof v === 'object') return Object.fromEntries(Object.entries(v).map(([k, x]) => [k, tidy(x)]));
  return v;
}

export const add = (a, b) => a.map((x, i) => x + b[i]);
