import { afterEach, beforeEach, describe, expect, it, vi, type MockInstance } from 'vitest';
import { createAppRuntime } from './app-runtime';
import type { ContextMenuItem, NativeInvoke, ShellBridge } from '@/shell/shell';

type Call = [string, Record<string, unknown> | undefined];

function fakeConsole() {
  const seen: { method: string; args: unknown[] }[] = [];
  const make = (method: string) => (...args: unknown[]) => void seen.push({ method, args });
  const target = { log: make('log'), debug: make('debug'), info: make('info'), warn: make('warn'), error: make('error') };
  return { target, seen };
}

function fakeBridge(answer: (command: string, args?: Record<string, unknown>) => Promise<unknown> = () => Promise.resolve(null)) {
  const calls: Call[] = [];
  const invoke = ((command: string, args?: Record<string, unknown>) => {
    calls.push([command, args]);
    return answer(command, args);
  }) as NativeInvoke;
  const menuItems: ContextMenuItem[][] = [];
  const popups: [number, number][] = [];
  const bridge: ShellBridge = {
    invoke,
    createContextMenu: vi.fn(async (items: readonly ContextMenuItem[]) => {
      menuItems.push([...items]);
      return { popup: async (x: number, y: number) => void popups.push([x, y]) };
    }),
    openDevtools: vi.fn(async () => undefined),
  };
  return { bridge, calls, menuItems, popups };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

function setup(options: { desktop?: boolean; answer?: Parameters<typeof fakeBridge>[0] } = {}) {
  const con = fakeConsole();
  const shell = fakeBridge(options.answer);
  let clock = Date.UTC(2026, 11, 16, 5, 0, 0);
  const runtime = createAppRuntime({
    bridge: shell.bridge,
    isDesktopShell: () => options.desktop ?? true,
    window,
    console: con.target,
    now: () => clock++,
  });
  runtime.installConsoleLogger();
  return { runtime, con, shell, target: con.target };
}

describe('console mirror', () => {
  it.each([
    ['log', 'info'],
    ['debug', 'debug'],
    ['info', 'info'],
    ['warn', 'warn'],
    ['error', 'error'],
  ] as const)('console.%s is kept at level %s and still printed', (method, level) => {
    const { runtime, con, target } = setup();
    target[method]('hello', 1);
    expect(con.seen).toEqual([{ method, args: ['hello', 1] }]);
    expect(runtime.mirror.entries().map((e) => [e.level, e.message])).toEqual([[level, 'hello 1']]);
  });

  it.each([
    ['an object and a number', [{ a: 1, b: [true, null] }, 2], '{"a":1,"b":[true,null]} 2'],
    ['null, undefined and a boolean', [null, undefined, false], 'null undefined false'],
    ['a circular object', [(() => { const o: Record<string, unknown> = { name: 'loop' }; o.self = o; return o; })()], '[object Object]'],
    ['an error', [Object.assign(new Error('bad'), { stack: 'Error: bad\n    at f (x.js:1:1)' })], 'Error: bad\n    at f (x.js:1:1)'],
    ['a big integer', [10n], '10'],
  ])('converts %s', (_name, args, message) => {
    const { runtime, target } = setup();
    target.log(...args);
    expect(runtime.mirror.entries()[0]?.message).toBe(message);
  });

  it('keeps the last 200 of 250 calls and sends all 250 to the native log', async () => {
    const { runtime, target, shell } = setup();
    for (let i = 0; i < 250; i += 1) target.log(`line ${i}`);
    const kept = runtime.mirror.entries();
    expect(kept).toHaveLength(200);
    expect(kept[0]?.message).toBe('line 50');
    expect(kept[199]?.message).toBe('line 249');
    expect(shell.calls).toHaveLength(250);
    expect(shell.calls[0]).toEqual(['log_frontend', { level: 'info', message: 'line 0', timestamp: expect.any(Number) }]);
    const snapshot = await runtime.collectLogSnapshot();
    expect(snapshot).not.toContain('line 49\n');
    expect(snapshot).toContain('[info] line 50\n');
  });

  it.each([
    ['rejects', () => Promise.reject('Command log_frontend not allowed by ACL')],
    ['throws', () => { throw new Error('bridge gone'); }],
  ])('a log_frontend call that %s gives one warning and is not mirrored again', async (_name, answer) => {
    const { runtime, target, con, shell } = setup({ answer: answer as () => Promise<unknown> });
    target.error('first');
    await flush();
    const warnings = con.seen.filter((s) => s.method === 'warn');
    expect(warnings).toHaveLength(1);
    expect(warnings[0]?.args[0]).toBe('[Logger] 後端日誌寫入失敗：');
    expect(shell.calls).toHaveLength(1);
    expect(runtime.mirror.entries().map((e) => e.message)).toEqual(['first']);
  });

  it('redacts secrets before the ring and before log_frontend', () => {
    const { runtime, target, shell } = setup();
    target.info('[Auth] saved', { token: 'eyJ.secret.sig', user: { name: 'Ann', password: 'hunter2' } }, 'satoken=abc123');
    const expected = '[Auth] saved {"token":"[REDACTED]","user":{"name":"Ann","password":"[REDACTED]"}} satoken=[REDACTED]';
    expect(runtime.mirror.entries()[0]?.message).toBe(expected);
    expect(shell.calls[0]?.[1]?.message).toBe(expected);
    expect(JSON.stringify(shell.calls)).not.toMatch(/eyJ|hunter2|abc123/);
  });

  it('redacts the one-time code and the token handed to the secret store', () => {
    const { runtime, target, shell } = setup();
    const checkCode = '246810';
    target.log({ checkCode });
    target.info('seal', { plaintext: 'eyJ.secret.sig' });
    expect(runtime.mirror.entries().map((e) => e.message)).toEqual([
      '{"checkCode":"[REDACTED]"}',
      'seal {"plaintext":"[REDACTED]"}',
    ]);
    expect(JSON.stringify(shell.calls)).not.toMatch(/246810|eyJ/);
  });

  it('calls no native command outside the desktop shell', () => {
    const { runtime, target, shell } = setup({ desktop: false });
    target.warn('browser only');
    expect(shell.calls).toEqual([]);
    expect(runtime.mirror.entries()).toHaveLength(1);
  });

  it('installs once', () => {
    const { runtime, target, con } = setup();
    runtime.installConsoleLogger();
    runtime.initAppRuntime();
    target.log('x');
    expect(con.seen).toHaveLength(1);
    expect(runtime.mirror.entries()).toHaveLength(1);
  });
});

describe('global error handlers', () => {
  it('records uncaught errors and unhandled rejections as error entries', () => {
    const { runtime, shell } = setup();
    const target = new EventTarget();
    const local = createAppRuntime({ bridge: shell.bridge, isDesktopShell: () => true, window: target as unknown as Window, console: fakeConsole().target });
    local.registerGlobalErrorHandlers();
    local.registerGlobalErrorHandlers();
    const withError = new Event('error') as Event & { error?: unknown; message?: string };
    withError.error = Object.assign(new Error('boom'), { stack: 'Error: boom\n    at x' });
    target.dispatchEvent(withError);
    const withoutError = new Event('error') as Event & { message?: string };
    withoutError.message = 'Script error.';
    target.dispatchEvent(withoutError);
    const rejection = new Event('unhandledrejection') as Event & { reason?: unknown };
    rejection.reason = { token: 't', why: 'no' };
    target.dispatchEvent(rejection);
    expect(local.mirror.entries().map((e) => [e.level, e.message])).toEqual([
      ['error', 'Error: boom\n    at x'],
      ['error', 'Script error.'],
      ['error', '{"token":"[REDACTED]","why":"no"}'],
    ]);
    expect(runtime.mirror.entries()).toEqual([]);
  });
});

describe('collectLogSnapshot', () => {
  it.each([
    ['browser, nothing logged', false, [], () => Promise.resolve('x'), '暫無可用日誌。'],
    ['browser, one entry', false, ['hi'], () => Promise.resolve('x'), '=== Frontend Logs ===\n\n2026-12-16T05:00:00.000Z [info] hi'],
    ['shell, empty native log', true, ['hi'], () => Promise.resolve(''), '=== Frontend Logs ===\n\n2026-12-16T05:00:00.000Z [info] hi'],
    ['shell, nothing at all', true, [], () => Promise.resolve(''), '暫無可用日誌。'],
    [
      'shell, both parts',
      true,
      ['hi'],
      () => Promise.resolve('[2026-12-16][05:00:00][app_lib][INFO] 应用启动，版本: 1.0.4'),
      '=== Frontend Logs ===\n\n2026-12-16T05:00:00.000Z [info] hi\n\n=== Backend Logs ===\n\n[2026-12-16][05:00:00][app_lib][INFO] 应用启动，版本: 1.0.4',
    ],
    ['shell, tail unreadable', true, [], () => Promise.reject('日誌文件不存在："/x/app.log"'), '=== Backend Logs ===\n\n讀取後端日誌失敗：日誌文件不存在："/x/app.log"'],
  ])('%s', async (_name, desktop, lines, tail, expected) => {
    const answer = (command: string) => (command === 'read_log_tail' ? tail() : Promise.resolve(null));
    const { runtime, target, shell } = setup({ desktop, answer });
    for (const line of lines) target.log(line);
    expect(await runtime.collectLogSnapshot()).toBe(expected);
    if (desktop) expect(shell.calls.at(-1)).toEqual(['read_log_tail', { lines: 200 }]);
  });
});

describe('developer tools', () => {
  let warn: MockInstance<Console["warn"]>;
  beforeEach(() => {
    warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  });
  afterEach(() => warn.mockRestore());

  function withWindow(bridge: ShellBridge, desktop = true) {
    // A fresh window-like target per test so that listeners never pile up on the real window.
    const doc = document.implementation.createHTMLDocument('t');
    const win = Object.assign(new EventTarget(), { document: doc }) as unknown as Window;
    const runtime = createAppRuntime({ bridge, isDesktopShell: () => desktop, window: win, console: fakeConsole().target });
    runtime.initAppRuntime();
    return { win, doc, runtime };
  }

  it.each([
    ['F12', {}, true],
    ['i', { ctrlKey: true, shiftKey: true }, true],
    ['I', { metaKey: true, shiftKey: true }, true],
    ['i', { ctrlKey: true }, false],
    ['i', { shiftKey: true }, false],
    ['F11', {}, false],
  ])('%s %j opens the developer tools: %s', async (key, mods, opens) => {
    const { bridge } = fakeBridge();
    const { win, doc } = withWindow(bridge);
    const pageHandler = vi.fn();
    doc.addEventListener('keydown', pageHandler);
    const event = new KeyboardEvent('keydown', { key, cancelable: true, bubbles: true, ...mods });
    win.dispatchEvent(event);
    if (!event.defaultPrevented) doc.dispatchEvent(event); // the page only sees keys the shell let through
    await flush();
    expect(bridge.openDevtools).toHaveBeenCalledTimes(opens ? 1 : 0);
    expect(event.defaultPrevented).toBe(opens);
    expect(pageHandler).toHaveBeenCalledTimes(opens ? 0 : 1);
  });

  it('installs nothing outside the desktop shell', async () => {
    const { bridge } = fakeBridge();
    const { win, doc } = withWindow(bridge, false);
    win.dispatchEvent(new KeyboardEvent('keydown', { key: 'F12', cancelable: true }));
    const menu = new MouseEvent('contextmenu', { cancelable: true });
    doc.dispatchEvent(menu);
    await flush();
    expect(bridge.createContextMenu).not.toHaveBeenCalled();
    expect(bridge.openDevtools).not.toHaveBeenCalled();
    expect(menu.defaultPrevented).toBe(false);
  });

  it('pops the native menu up at the pointer and its console item opens the developer tools', async () => {
    const shell = fakeBridge();
    const { doc } = withWindow(shell.bridge);
    const event = new MouseEvent('contextmenu', { cancelable: true, clientX: 40, clientY: 70 });
    doc.dispatchEvent(event);
    await flush();
    expect(event.defaultPrevented).toBe(true);
    expect(shell.popups).toEqual([[40, 70]]);
    const items = shell.menuItems[0]!;
    expect(items.map((i) => (i.kind === 'predefined' ? i.item : `${i.id}:${i.text}`))).toEqual([
      'Cut', 'Copy', 'Paste', 'SelectAll', 'Separator', 'open_console:開啟 Console',
    ]);
    const open = items.at(-1)!;
    if (open.kind === 'action') open.action();
    await flush();
    expect(shell.bridge.openDevtools).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['building the menu fails', 'build', '建立右鍵選單失敗，將改為直接開啟 DevTools：', false],
    ['the pop-up fails', 'popup', '開啟右鍵選單失敗，改為開啟 DevTools：', true],
  ])('when %s it warns and opens the developer tools', async (_name, failing, warning, prevented) => {
    const shell = fakeBridge();
    shell.bridge.createContextMenu = vi.fn(async () => {
      if (failing === 'build') throw new Error('menus unavailable');
      return { popup: () => Promise.reject(new Error('no window')) };
    });
    const { doc } = withWindow(shell.bridge);
    await flush();
    const event = new MouseEvent('contextmenu', { cancelable: true });
    doc.dispatchEvent(event);
    await flush();
    expect(warn.mock.calls.map((c) => c[0])).toEqual([warning]);
    expect(event.defaultPrevented).toBe(prevented);
    expect(shell.bridge.openDevtools).toHaveBeenCalledTimes(1);
  });

  it('a developer tools refusal is only a warning', async () => {
    const shell = fakeBridge();
    shell.bridge.openDevtools = vi.fn(() => Promise.reject(new Error('not supported')));
    const { runtime } = withWindow(shell.bridge);
    await runtime.openDevtools();
    expect(warn.mock.calls.map((c) => c[0])).toEqual(['開啟 DevTools 失敗：']);
  });
});

describe('error text', () => {
  it.each([
    ['a V8 stack that starts with the message', 'bad', 'Error: bad\n    at f (x.js:1:1)', 'Error: bad\n    at f (x.js:1:1)'],
    ['a WebKit stack of frames only', 'bad', 'f@kova://localhost/assets/a.js:1:2', 'Error: bad\nf@kova://localhost/assets/a.js:1:2'],
    ['no stack', 'bad', '', 'bad'],
  ])('%s', (_name, message, stack, expected) => {
    const { runtime, target } = setup();
    target.error(Object.assign(new Error(message), { stack }));
    expect(runtime.mirror.entries()[0]?.message).toBe(expected);
  });
});
