import { describe, expect, it, vi } from 'vitest';
import { getTranslationInstance } from '@/i18n';
import { createUpdateChecker, PROMPT_SHOWN_KEY, updateText, type UpdateCheckerDeps } from './update-checker';
import { type VersionAnswer, compareAppVersions, currentAppVersion, installsAutomatically, isForcedUpdate, newerVersionOffer, updateDescriptionText } from './version-rules';

describe('compareAppVersions', () => {
  it.each([
    ['1.0.4-10', '1.0.4-9', 1],
    ['1.0.4', '1.0.4-9', -1],
    ['1.0.10', '1.0.9', 1],
    ['1.1', '1.1.0', 0],
    ['2', '1.99.99', 1],
    [' 1.0.5 ', '1.0.4-26062615', 1],
    ['1.0.4-26062615', '1.0.4-26062615', 0],
    ['1.x.4', '1.0.4', 0],
    ['1.0.4-9-extra', '1.0.4-9', 0],
    ['', '0', 0],
  ])('%s against %s gives %i', (a, b, sign) => {
    expect(compareAppVersions(a, b)).toBe(sign);
  });
});

describe('currentAppVersion', () => {
  it.each([
    ['1.0.4', '26062615', '1.0.4-26062615'],
    ['1.0.4', '', '1.0.4'],
    ['1.0.4', 'N/A', '1.0.4'],
    ['1.0.4', undefined, '1.0.4'],
    ['1.0.4-beta.1', '26062615', '1.0.4-beta.1'],
  ])('%s with build %s is %s', (version, build, expected) => {
    expect(currentAppVersion(version, build)).toBe(expected);
  });
});

describe('newerVersionOffer', () => {
  const data = { version: ' 1.0.5 ', upgradeKind: 'Force', description: '<b>x</b>', fileId: 'f1' };
  it('offers a trimmed newer version with its fields', () => {
    expect(newerVersionOffer({ success: true, data }, '1.0.4')).toEqual({ currentVersion: '1.0.4', version: '1.0.5', upgradeKind: 'Force', description: '<b>x</b>', fileId: 'f1' });
  });
  it.each([
    ['a refused answer', { success: false, data }],
    ['a blank version', { success: true, data: { ...data, version: '  ' } }],
    ['no data', { success: true, data: null }],
    ['garbage', { success: true, data: { version: 42 } }],
    ['the same version', { success: true, data: { ...data, version: '1.0.4' } }],
    ['an older version', { success: true, data: { ...data, version: '1.0.3' } }],
  ])('offers nothing for %s', (_name, answer) => {
    expect(newerVersionOffer(answer as never, '1.0.4')).toBeNull();
  });
});

describe('the dialog texts', () => {
  it('reads the description as text without scripts, styles and frames', () => {
    expect(updateDescriptionText('<p>Faster   <b>sync</b></p><script>alert(1)</script><style>p{}</style><iframe src="x"></iframe>\n<ul><li>fixes</li></ul>')).toBe('Faster sync fixes');
    expect(updateDescriptionText('<script>only()</script>')).toBe('');
    expect(updateDescriptionText(null)).toBe('');
  });
  it('tells a forced update and an installer that installs itself', () => {
    expect([isForcedUpdate('FORCE'), isForcedUpdate('Optional'), isForcedUpdate(null)]).toEqual([true, false, false]);
    expect(['a.PKG', 'b.exe', 'c.msi', 'kova.deb', 'kova.AppImage'].map(installsAutomatically)).toEqual([true, true, true, false, false]);
  });
});

describe('UpdateChecker', () => {
  function checker(answer: Promise<VersionAnswer>, session = new Map<string, string>()) {
    const deps = {
      fetchVersion: () => answer,
      currentVersion: async () => '1.0.4',
      open: vi.fn(),
      toast: { success: vi.fn(), error: vi.fn() },
      text: updateText,
      session: { getItem: (k: string) => session.get(k) ?? null, setItem: (k: string, v: string) => void session.set(k, v) },
      log: { info: vi.fn(), warn: vi.fn() },
    } satisfies UpdateCheckerDeps;
    return { deps, session, checker: createUpdateChecker(deps) };
  }
  const newer = Promise.resolve({ success: true, data: { version: '1.0.5', fileId: 'f' } });

  it('checks once per page at start, and prompts once per browsing session', async () => {
    const fetchVersion = vi.fn(() => newer);
    const { deps, session, checker: c } = checker(newer);
    deps.fetchVersion = fetchVersion;
    await Promise.all([c.checkAndPromptOnStartup(), c.checkAndPromptOnStartup()]);
    await c.checkAndPromptOnStartup();
    expect(fetchVersion).toHaveBeenCalledTimes(1);
    expect(deps.open).toHaveBeenCalledTimes(1);
    expect(session.get(PROMPT_SHOWN_KEY)).toBe('1');

    const reloaded = checker(newer, session);
    await reloaded.checker.checkAndPromptOnStartup();
    expect(reloaded.deps.open).not.toHaveBeenCalled();
  });

  it('stays silent at start when nothing is newer or the check fails', async () => {
    for (const answer of [Promise.resolve({ success: true, data: { version: '1.0.4' } }), Promise.reject(new Error('offline'))]) {
      const { deps, checker: c } = checker(answer);
      await c.checkAndPromptOnStartup();
      expect(deps.open).not.toHaveBeenCalled();
      expect(deps.toast.error).not.toHaveBeenCalled();
    }
  });

  it('asked by the user: opens the dialog, says up to date, or says the check failed', async () => {
    await getTranslationInstance().changeLanguage('zh-TW');
    const shown = checker(newer);
    await shown.checker.checkAndPromptManually();
    expect(shown.deps.open).toHaveBeenCalled();

    const current = checker(Promise.resolve({ success: false, msg: 'BFF 返回为空' }));
    await current.checker.checkAndPromptManually();
    expect(current.deps.toast.success).toHaveBeenCalledWith('目前已是最新版本');

    const failing = checker(Promise.reject(new Error('HTTP request failed')));
    await failing.checker.checkAndPromptManually();
    expect(failing.deps.toast.error).toHaveBeenCalledWith('檢查更新失敗，請稍後再試');
  });

  it.each([
    ['en', 'You already have the latest version', 'Could not check for updates. Please try again later.'],
    ['zh-CN', '目前已是最新版本', '检查更新失败，请稍后再试'],
    ['zh-TW', '目前已是最新版本', '檢查更新失敗，請稍後再試'],
  ] as const)('asked by the user in %s: the toasts speak the interface language', async (language, upToDate, failed) => {
    await getTranslationInstance().changeLanguage(language);
    const current = checker(Promise.resolve({ success: true, data: { version: '1.0.4' } }));
    await current.checker.checkAndPromptManually();
    expect(current.deps.toast.success).toHaveBeenCalledWith(upToDate);
    const failing = checker(Promise.reject(new Error('HTTP request failed')));
    await failing.checker.checkAndPromptManually();
    expect(failing.deps.toast.error).toHaveBeenCalledWith(failed);
  });
});
