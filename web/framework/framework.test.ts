import { afterEach, describe, expect, it } from 'vitest';
import { createMenu, emitTo, invoke, listen, MENU_EVENT, type KovaEvent, type KovaInternals } from './index';

interface Sent {
  command: string;
  args: Record<string, unknown>;
}

// A stand-in for the injected interface: records calls and keeps handlers like the real one.
function installBridge(answers: Record<string, unknown> = {}) {
  const sent: Sent[] = [];
  const handlers = new Map<string, Map<number, (event: KovaEvent<unknown>) => void>>();
  let next = 1;
  const bridge: KovaInternals = {
    label: 'main',
    invoke: async (command, args = {}) => {
      sent.push({ command, args });
      if (command in answers) return answers[command];
      if (command.startsWith('plugin:')) return null;
      throw `Command ${command} not found`;
    },
    addHandler: (event, handler) => {
      const id = next++;
      if (!handlers.has(event)) handlers.set(event, new Map());
      handlers.get(event)!.set(id, handler);
      return id;
    },
    removeHandler: (event, id) => void handlers.get(event)?.delete(id),
  };
  window.__KOVA_INTERNALS__ = bridge;
  const deliver = (event: string, payload: unknown) =>
    handlers.get(event)?.forEach((handler, id) => handler({ event, id, payload }));
  return { sent, deliver };
}

afterEach(() => {
  delete window.__KOVA_INTERNALS__;
});

describe('invoke', () => {
  it('waits for the injected interface before sending', async () => {
    const pending = invoke<number>('read_log_tail', { lines: 5 });
    await new Promise((r) => setTimeout(r, 30));
    const { sent } = installBridge({ read_log_tail: 'tail' });
    await expect(pending).resolves.toBe('tail');
    expect(sent).toEqual([{ command: 'read_log_tail', args: { lines: 5 } }]);
  });

  it.each([
    ['db_Query', 'Command db_Query not found'],
    ['db_query ', 'Command db_query  not found'],
  ])('rejects %j with the native text unchanged', async (command, text) => {
    installBridge();
    await expect(invoke(command)).rejects.toBe(text);
  });
});

describe('events', () => {
  it('registers natively and stops delivering after unlisten', async () => {
    const { sent, deliver } = installBridge();
    const seen: unknown[] = [];
    const stop = await listen<number>('update-unread-count', (e) => seen.push(e.payload));
    deliver('update-unread-count', 3);
    await stop();
    deliver('update-unread-count', 4);
    expect(seen).toEqual([3]);
    expect(sent.map((s) => s.command)).toEqual(['plugin:event|listen', 'plugin:event|unlisten']);
    expect(sent[0].args).toEqual({ event: 'update-unread-count', handler: 1 });
    expect(sent[1].args).toEqual({ event: 'update-unread-count', eventId: 1 });
  });

  it('sends emitTo with its target and a null payload when none is given', async () => {
    const { sent } = installBridge();
    await emitTo('widget', 'ping');
    expect(sent).toEqual([{ command: 'plugin:event|emit_to', args: { target: 'widget', event: 'ping', payload: null } }]);
  });
});

describe('context menus', () => {
  it('sends the items without their actions and runs an action only for its own menu', async () => {
    const { sent, deliver } = installBridge({ 'plugin:menu|new': 7 });
    const chosen: string[] = [];
    const menu = await createMenu([
      { item: 'Copy' },
      { item: 'Separator' },
      { id: 'open_console', text: '開啟 Console', action: () => chosen.push('open_console') },
    ]);
    expect(sent[0]).toEqual({
      command: 'plugin:menu|new',
      args: { items: [{ item: 'Copy' }, { item: 'Separator' }, { id: 'open_console', text: '開啟 Console' }] },
    });
    deliver(MENU_EVENT, { menu: 8, id: 'open_console' });
    deliver(MENU_EVENT, { menu: 7, id: 'unknown' });
    deliver(MENU_EVENT, { menu: 7, id: 'open_console' });
    expect(chosen).toEqual(['open_console']);
    await menu.popup(10.6, 20.2);
    expect(sent.at(-1)).toEqual({ command: 'plugin:menu|popup', args: { menu: 7, x: 11, y: 20 } });
  });
});
