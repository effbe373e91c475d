import { describe, expect, it } from 'vitest';
import { NAMESPACES, flattenKeys, resources } from '../resources';
import { SUPPORTED_LANGUAGES } from '../locale';
import { expandKeyList, parseCatalogue } from './parse';
import catalogueText from './keys.txt?raw';

const catalogue = parseCatalogue(catalogueText);

// English writes a count of one in the singular: i18next reads `key_one` for a count of 1 and the
// catalogue key itself for any other count. These forms are English only and stand beside their key.
const SINGULAR = /_one$/;

function everyKey(language: string): string[] {
  const perNamespace = resources[language] ?? {};
  return NAMESPACES.flatMap((ns) => flattenKeys(perNamespace[ns]).filter(Boolean).map((k) => `${ns}:${k}`));
}

function presentKeys(language: string): Set<string> {
  return new Set(everyKey(language).filter((key) => !SINGULAR.test(key)));
}

describe('catalogue notation', () => {
  it.each([
    ['a', ['a']],
    ['a, b.c', ['a', 'b.c']],
    ['sidebar.{me, nav.{messages, tasks}}', ['sidebar.me', 'sidebar.nav.messages', 'sidebar.nav.tasks']],
    ['options.{system-1, 5Minutes}', ['options.system-1', 'options.5Minutes']],
  ])('%s', (text, keys) => {
    expect(expandKeyList(text)).toEqual(keys);
  });

  it.each(['a.{b', 'a}', 'a,, b'])('refuses %j', (text) => {
    expect(() => expandKeyList(text)).toThrow();
  });
});

describe('key catalogue', () => {
  it('lists the twelve namespaces with their key counts', () => {
    const counts = Object.fromEntries([...catalogue].map(([ns, keys]) => [ns, keys.length]));
    expect(counts).toEqual({
      common: 18, layout: 108, auth: 77, chat: 468, widget: 1, tasks: 137,
      search: 71, todos: 47, nubo: 10, crm: 114, tenant: 1200, devtools: 46,
    });
    expect([...catalogue.keys()]).toEqual([...NAMESPACES]);
  });

  it('has no duplicate keys', () => {
    for (const [ns, keys] of catalogue) expect(new Set(keys).size, ns).toBe(keys.length);
  });

  it('the three languages hold the same keys', () => {
    const zhTW = [...presentKeys('zh-TW')].sort();
    expect([...presentKeys('en')].sort()).toEqual(zhTW);
    expect([...presentKeys('zh-CN')].sort()).toEqual(zhTW);
  });

  it('every text is a non-empty string under a catalogue key', () => {
    const known = new Set([...catalogue].flatMap(([ns, keys]) => keys.map((k) => `${ns}:${k}`)));
    for (const language of SUPPORTED_LANGUAGES) {
      for (const key of presentKeys(language)) {
        expect(known.has(key), `${language} ${key} is not in the catalogue`).toBe(true);
        const [ns, path] = key.split(':') as [string, string];
        const text = path.split('.').reduce<unknown>((node, part) => (node as Record<string, unknown>)[part], resources[language]![ns]);
        expect(typeof text === 'string' && text.length > 0, `${language} ${key}`).toBe(true);
      }
    }
  });

  it('has singular forms only in English, each beside its key with the same placeholders', () => {
    for (const language of ['zh-TW', 'zh-CN']) expect(everyKey(language).filter((key) => SINGULAR.test(key)), language).toEqual([]);
    const text = (key: string) => {
      const [ns, path] = key.split(':') as [string, string];
      return path.split('.').reduce<unknown>((node, part) => (node as Record<string, unknown> | undefined)?.[part], resources.en![ns]);
    };
    const placeholders = (value: unknown) => [...String(value).matchAll(/\{\{\s*(\w+)\s*\}\}/g)].map((m) => m[1]).sort();
    const singulars = everyKey('en').filter((key) => SINGULAR.test(key));
    expect(singulars.length).toBeGreaterThan(0);
    for (const key of singulars) {
      const base = key.replace(SINGULAR, '');
      expect(presentKeys('en').has(base), `${key} stands beside ${base}`).toBe(true);
      expect(placeholders(text(key)), key).toEqual(placeholders(text(base)));
      expect(placeholders(text(key)), key).toContain('count');
    }
  });

  it('keeps the placeholders of the Traditional Chinese text in every language', () => {
    const placeholders = (text: string) => [...text.matchAll(/\{\{\s*(\w+)\s*\}\}/g)].map((m) => m[1]).sort();
    const lookup = (language: string, key: string): unknown => {
      const [ns, path] = key.split(':') as [string, string];
      return path.split('.').reduce<unknown>((node, part) => (node as Record<string, unknown> | undefined)?.[part], resources[language]![ns]);
    };
    for (const key of presentKeys('zh-TW')) {
      for (const language of ['zh-CN', 'en']) {
        const text = lookup(language, key);
        if (typeof text === 'string') expect(placeholders(text), `${language} ${key}`).toEqual(placeholders(lookup('zh-TW', key) as string));
      }
    }
  });

  // Report for the feature work: which catalogue keys have no text yet. Set KOVA_I18N_REPORT=full
  // to list every missing key instead of the per-namespace counts.
  it('reports the catalogue keys not yet present', () => {
    const present = presentKeys('zh-TW');
    const lines: string[] = [];
    let total = 0;
    for (const [ns, keys] of catalogue) {
      const missing = keys.filter((k) => !present.has(`${ns}:${k}`));
      total += missing.length;
      if (process.env.KOVA_I18N_REPORT === 'full') lines.push(...missing.map((k) => `${ns}:${k}`));
      else lines.push(`${ns}: ${missing.length} of ${keys.length} missing`);
    }
    console.info(`[i18n] catalogue keys not yet present: ${total}\n${lines.join('\n')}`);
  });

  it('has a text for every catalogue key', () => {
    const present = presentKeys('zh-TW');
    const missing = [...catalogue].flatMap(([ns, keys]) => keys.map((k) => `${ns}:${k}`)).filter((key) => !present.has(key));
    expect(missing).toEqual([]);
  });
});
