import { describe, expect, it, vi } from 'vitest';
import { nativeKeepsSessions, nativeTokenVault, SEALED_PREFIX } from './token-vault';

describe('nativeTokenVault', () => {
  it.each([
    [true, `${SEALED_PREFIX}v1.abc`],
    [false, null],
  ])('a key that lasts (%s) gives a storable form: %s', async (persistent, expected) => {
    const invoke = vi.fn(async () => ({ sealed: 'v1.abc', persistent })) as never;
    expect(await nativeTokenVault(invoke).seal('tok')).toBe(expected);
    expect(invoke).toHaveBeenCalledWith('seal_secret', { plaintext: 'tok' });
  });

  it('opens sealed tokens through the shell and passes clear legacy tokens through', async () => {
    const invoke = vi.fn(async () => 'tok') as never;
    const vault = nativeTokenVault(invoke);
    expect(await vault.open(`${SEALED_PREFIX}v1.abc`)).toBe('tok');
    expect(invoke).toHaveBeenCalledWith('open_secret', { sealed: 'v1.abc' });
    expect(await vault.open('legacy-clear')).toBe('legacy-clear');
  });

  it.each([
    ['a lasting key', async () => ({ sealed: 'v1.abc', persistent: true }), true],
    ['a key in memory only', async () => ({ sealed: 'v1.abc', persistent: false }), false],
    ['a failing secret store', async () => Promise.reject(new Error('no key')), false],
  ])('says whether a sign-in is kept: %s', async (_name, answer, kept) => {
    expect(await nativeKeepsSessions(vi.fn(answer) as never)).toBe(kept);
  });
});
