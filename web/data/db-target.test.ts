import { describe, expect, it } from 'vitest';
import { currentAccountOf, dbTargetFor } from './db-target';

describe('database target of an account', () => {
  it.each([
    [null, null, 'kova'],
    [undefined, null, 'kova'],
    ['', null, 'kova'],
    ['   ', null, 'kova'],
    [' a b ', 'a_b', 'kova-a_b'],
    ['acc-1_X', 'acc-1_X', 'kova-acc-1_X'],
    ['../etc/passwd', '___etc_passwd', 'kova-___etc_passwd'],
    ['é', '_', 'kova-_'],
    ['\u{1F600}', '__', 'kova-__'],
  ])('%j → %j / %s', (id, accountId, dbName) => {
    expect(dbTargetFor(id)).toEqual({ accountId, dbName });
  });
});

describe('current account from the auth store', () => {
  it.each([
    [{}, null],
    [{ authContext: null, user: null }, null],
    [{ authContext: { account: { id: ' acc ' } }, user: { id: 'u' } }, 'acc'],
    [{ authContext: { account: { id: '  ' } }, user: { id: ' u ' } }, 'u'],
    [{ authContext: { account: null }, user: { id: 'u' } }, 'u'],
    [{ user: { id: '' } }, null],
  ])('%j → %j', (auth, expected) => {
    expect(currentAccountOf(auth)).toBe(expected);
  });
});
