import initSqlJs from 'sql.js';
import { describe, expect, it, vi } from 'vitest';
import { containsPattern, escapeLike, LIKE_ESCAPE } from './like-pattern';

// Each database here runs real SQLite in WebAssembly; a loaded machine needs more than the defaults.
vi.setConfig({ testTimeout: 30_000, hookTimeout: 60_000 });

describe('LIKE patterns', () => {
  it.each([
    ['plain', 'plain'],
    ['50%', '50\\%'],
    ['a_b', 'a\\_b'],
    ['back\\slash', 'back\\\\slash'],
    ['%_\\', '\\%\\_\\\\'],
  ])('%s escapes to %s', (text, escaped) => {
    expect(escapeLike(text)).toBe(escaped);
  });

  it.each([
    ['50%', 'sale 50% off', 1],
    ['50%', 'sale 500 off', 0],
    ['a_b', 'xa_by', 1],
    ['a_b', 'xacby', 0],
    ['c:\\d', 'path c:\\d', 1],
    ['c:\\d', 'path c:d', 0],
    ['Ab', 'xaBy', 1],
  ])('%s inside %s matches: %i', async (text, value, matches) => {
    const SQL = await initSqlJs();
    const db = new SQL.Database();
    const [result] = db.exec(`SELECT ? LIKE ? ${LIKE_ESCAPE}`, [value, containsPattern(text)]);
    expect(result.values[0][0]).toBe(matches);
    db.close();
  });
});
