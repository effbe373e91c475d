// Every key the screens ask for by name has a text: a t('…') call with a written-out key is looked up
// in the namespaces its file asks for (useTranslation, getFixedT, an `ns` option or an "ns:" prefix),
// else in any namespace when the file is handed its `t` by a caller. Keys built at run time are the
// callers' own business and are not seen here.

import { readFileSync, readdirSync } from 'node:fs';
import { join, relative, resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { NAMESPACES, flattenKeys, resources } from '../resources';

const WEB = resolve(__dirname, '../..');

// Files whose `t` is not the translation function.
const OTHER_T = new Set(['data/backend-api/tenant/robots.ts']); // reads the first present backend field

const present = new Set(NAMESPACES.flatMap((ns) => flattenKeys(resources['zh-TW']?.[ns]).map((key) => `${ns}:${key}`)));
const NAMESPACE_SET = new Set<string>(NAMESPACES);

function sourceFiles(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    if (entry.name === 'node_modules' || entry.name === 'locales' || entry.name.startsWith('.')) return [];
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return sourceFiles(path);
    return /\.tsx?$/.test(entry.name) && !/\.(test|bench)\.tsx?$/.test(entry.name) ? [path] : [];
  });
}

function namespacesAskedFor(source: string): string[] {
  const asked = [...source.matchAll(/\b(?:useTranslation|getFixedT)\(([^)]*)\)/g)].flatMap((call) =>
    [...call[1]!.matchAll(/['"]([\w-]+)['"]/g)].map((m) => m[1]!).filter((ns) => NAMESPACE_SET.has(ns)),
  );
  return [...new Set(asked)];
}

function missingKeys(source: string, keys: Set<string>): string[] {
  const fileNamespaces = namespacesAskedFor(source);
  const missing: string[] = [];
  for (const call of source.matchAll(/\bt\(\s*(['"])([A-Za-z][\w.:-]*)\1(\s*,\s*\{[^}]*?\bns:\s*['"](\w+)['"])?/g)) {
    const key = call[2]!;
    const optionNs = call[4];
    const searched = optionNs ? [optionNs] : fileNamespaces.length ? [...fileNamespaces, 'common'] : [...NAMESPACES];
    const candidates = key.includes(':') ? [key] : searched.map((ns) => `${ns}:${key}`);
    if (!candidates.some((candidate) => keys.has(candidate))) missing.push(key);
  }
  return missing;
}

describe('keys asked for by name', () => {
  const keys = new Set(['chat:list.search', 'common:actions.cancel', 'tasks:list.title']);

  it.each([
    ["useTranslation('chat'); t('list.search')", []],
    ["useTranslation('chat'); t('actions.cancel')", []],
    ["useTranslation('chat'); t('list.title')", ['list.title']],
    ["useTranslation(['tasks', 'chat']); t('list.title'); t('list.search')", []],
    ["i18n.getFixedT(language, 'tasks'); t(\"list.serach\")", ['list.serach']],
    ["useTranslation('chat'); t('list.title', { ns: 'tasks' }); t('tasks:list.title'); t('chat:list.title')", ['chat:list.title']],
    ['function Row({ t }) { return t(`list.${kind}`) + t(\'list.title\') }', []],
  ] as const)('%s', (source, missing) => {
    expect(missingKeys(source, keys)).toEqual(missing);
  });

  it('every written-out key of the web sources has a text', () => {
    const missing = sourceFiles(WEB)
      .map((file) => relative(WEB, file))
      .filter((file) => !OTHER_T.has(file))
      .flatMap((file) => missingKeys(readFileSync(join(WEB, file), 'utf8'), present).map((key) => `${file}: ${key}`));
    expect(missing).toEqual([]);
  });
});
