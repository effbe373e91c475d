import { describe, expect, it } from 'vitest';
import { normalizeLanguage, readStoredLanguage, resolveStartLanguage, writeStoredLanguage } from './locale';

function storageWith(value: string | null): Storage {
  const map = new Map<string, string>();
  if (value !== null) map.set('app-locale', value);
  return {
    getItem: (k: string) => map.get(k) ?? null,
    setItem: (k: string, v: string) => void map.set(k, v),
  } as Storage;
}

describe('normalizeLanguage', () => {
  it.each([
    ['zh-HK', 'zh-CN'],
    ['zh_TW', 'zh-TW'],
    ['zh-Hant-TW', 'zh-TW'],
    ['zh-Hans-CN', 'zh-CN'],
    ['zh', 'zh-CN'],
    ['en-GB', 'en'],
    ['EN', 'en'],
    ['fr', 'zh-TW'],
    ['', 'zh-TW'],
    [undefined, 'zh-TW'],
  ])('%s → %s', (tag, expected) => {
    expect(normalizeLanguage(tag)).toBe(expected);
  });
});

describe('stored language', () => {
  it.each([
    ['  en  ', 'en'],
    ['zh-hant-tw', 'zh-TW'],
    ['zh-CN', 'zh-CN'],
    ['', null],
    ['   ', null],
    [null, null],
  ])('"app-locale" = %j reads as %j', (stored, expected) => {
    expect(readStoredLanguage(storageWith(stored))).toBe(expected);
  });

  it('writes the code as it is and reads it back', () => {
    const storage = storageWith(null);
    writeStoredLanguage('zh-CN', storage);
    expect(storage.getItem('app-locale')).toBe('zh-CN');
    expect(readStoredLanguage(storage)).toBe('zh-CN');
  });

  it.each([
    [null, 'en-US', 'en'],
    ['zh-CN', 'en-US', 'zh-CN'],
    [null, '', 'zh-TW'],
  ])('start language with stored %j and browser %j is %s', (stored, browser, expected) => {
    expect(resolveStartLanguage(storageWith(stored), browser)).toBe(expected);
  });
});
