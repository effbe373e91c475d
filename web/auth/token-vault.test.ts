import { describe, expect, it, vi } from 'vitest';
import { nativeTokenVault, SEALED_PREFIX } from './token-vault';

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
});
