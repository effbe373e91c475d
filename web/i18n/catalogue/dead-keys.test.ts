// Every key of the catalogue is asked for by some screen: a text no source can reach is a leftover
// that still costs a translation in three languages. A key counts as asked for when the sources
// hold it written out, when a template such as `switcher.roles.${role}` can build it, or when a
// helper that puts a fixed prefix before its argument (`broadcastTab.${key}`) is handed the rest
// of it as a literal somewhere. The check is generous: a key it calls unused is unused.

import { readFileSync, readdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { NAMESPACES, flattenKeys, resources } from '../resources';

const WEB = resolve(__dirname, '../..');

function sourceFiles(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    if (entry.name === 'node_modules' || entry.name === 'locales' || entry.name === 'dist' || entry.name.startsWith('.')) return [];
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return sourceFiles(path);
    return /\.(tsx?|m?js)$/.test(entry.name) && !/\.(test|bench)\.tsx?$/.test(entry.name) ? [path] : [];
  });
}

interface Uses {
  literals: Set<string>;
  templates: string[];
  prefixes: Set<string>;
}

const escape = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
const withoutNamespace = (text: string) => text.replace(/^[\w-]+:/, '');

// The fixed parts of every template of a source, nested ones included (`${t(`groups.${key}`)}`).
function templatesOf(source: string): string[][] {
  const found: string[][] = [];
  const read = (at: number): number => {
    const parts = [''];
    let i = at + 1;
    while (i < source.length && source[i] !== '`') {
      if (source[i] === '\\') {
        parts[parts.length - 1] += source.slice(i, i + 2);
        i += 2;
      } else if (source.startsWith('${', i)) {
        let depth = 1;
        i += 2;
        while (i < source.length && depth > 0) {
          if (source[i] === '`') i = read(i);
          else {
            if (source[i] === '{') depth += 1;
            if (source[i] === '}') depth -= 1;
            i += 1;
          }
        }
        parts.push('');
      } else {
        parts[parts.length - 1] += source[i];
        i += 1;
      }
    }
    found.push(parts);
    return i + 1;
  };
  for (let i = 0; i < source.length; i += 1) if (source[i] === '`') i = read(i) - 1;
  return found;
}

export function usesIn(sources: string[]): Uses {
  const uses: Uses = { literals: new Set(), templates: [], prefixes: new Set() };
  for (const raw of sources) {
    // A template may name a constant prefix of its own file: `${KEYS}.title` with KEYS = 'switcher.x'.
    const constants = new Map([...raw.matchAll(/\bconst (\w+) = '([\w.:-]+)';/g)].map((m) => [m[1]!, m[2]!]));
    const source = raw.replace(/\$\{(\w+)\}/g, (whole, name: string) => constants.get(name) ?? whole);
    for (const match of source.matchAll(/'([^'\n]*)'|"([^"\n]*)"/g)) uses.literals.add(withoutNamespace(match[1] ?? match[2]!));
    for (const parts of templatesOf(source)) {
      if (parts.length === 1) {
        uses.literals.add(withoutNamespace(parts[0]!));
        continue;
      }
      if (!/[\w-]\.|\.[\w-]/.test(parts.join(''))) continue; // `${a}` or `${a}.${b}` could be any key
      // Each placeholder stands for one key segment, or for a whole dotted prefix when it leads.
      uses.templates.push(parts.map(escape).reduce((whole, part, i) => whole + (i === 1 && parts[0] === '' ? '[\\w.-]+' : '[\\w-]+') + part));
      const head = withoutNamespace(parts[0]!);
      if (/^[\w.-]+\.$/.test(head) && parts.length === 2 && parts[1] === '') uses.prefixes.add(head);
    }
  }
  return uses;
}

export function isAskedFor(key: string, uses: Uses): boolean {
  const path = key.replace(/_one$/, '');
  if (uses.literals.has(path)) return true;
  const built = (pattern: string) => new RegExp(`^(?:[\\w-]+:)?${pattern}$`).test(path);
  if (uses.templates.some(built)) return true;
  // A helper that puts a fixed prefix before its argument, handed a literal or a template.
  return [...uses.prefixes].some((prefix) => {
    if (!path.startsWith(prefix)) return false;
    const rest = path.slice(prefix.length);
    return uses.literals.has(rest) || uses.templates.some((pattern) => new RegExp(`^${pattern}$`).test(rest));
  });
}

describe('keys no screen asks for', () => {
  const uses = usesIn([
    "t('list.title'); t(`switcher.roles.${role}`); t(`${KEYS}.options.${sound}`)",
    "const b = (key) => t(`broadcastTab.${key}`); b('message.tip'); b(`types.${kind}`)",
    "<Group title={`${t(`groups.${key}`)} (${count})`} />",
  ]);

  it.each([
    ['list.title', true],
    ['list.empty', false],
    ['switcher.roles.owner', true],
    ['switcher.roles.owner.extra', false],
    ['switcher.settingsModal.options.system-1', true],
    ['broadcastTab.message.tip', true],
    ['broadcastTab.message.tipDetail', false],
    ['broadcastTab.types.image', true],
    ['groups.customers', true],
    ['durationMonths_one', false],
  ] as const)('%s is asked for: %s', (key, expected) => {
    expect(isAskedFor(key, uses)).toBe(expected);
  });

  it('every key of the three languages is asked for by the web sources', () => {
    const all = usesIn(sourceFiles(WEB).map((file) => readFileSync(file, 'utf8')));
    const unused = NAMESPACES.flatMap((ns) => flattenKeys(resources['zh-TW']?.[ns]).map((key) => `${ns}:${key}`)).filter(
      (key) => !isAskedFor(key.slice(key.indexOf(':') + 1), all),
    );
    expect(unused).toEqual([]);
  });
});
