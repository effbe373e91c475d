import { afterEach, describe, expect, it, vi } from 'vitest';
import { createLogger } from './logger';
import { isDesktopShell } from '@/shell/shell';

describe('createLogger', () => {
  afterEach(() => vi.restoreAllMocks());

  it.each([
    ['[ChatStore]', '[ChatStore]'],
    ['  [AppShellDiagnostics] ', '[AppShellDiagnostics]'],
    ['', '[App]'],
    ['   ', '[App]'],
  ])('tag %j is written as %j by each level', (tag, label) => {
    const logger = createLogger(tag);
    for (const level of ['debug', 'info', 'warn', 'error'] as const) {
      const spy = vi.spyOn(console, level).mockImplementation(() => undefined);
      logger[level]('phase=x', 3);
      expect(spy).toHaveBeenCalledWith(label, 'phase=x', 3);
    }
  });
});

describe('isDesktopShell', () => {
  it.each([
    [{}, false],
    [{ __KOVA_INTERNALS__: { invoke() {} } }, true],
    [{ __KOVA_INTERNALS__: null }, false],
    [{ __KOVA__: {} }, false],
    [undefined, false],
  ])('%j → %s', (win, expected) => {
    expect(isDesktopShell(win)).toBe(expected);
  });
});
