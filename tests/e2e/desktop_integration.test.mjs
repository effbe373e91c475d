// Notifications, launch at login and the toggle shortcut in the real shell: a stand-in
// notification service on the shell's session bus, keys pressed with xdotool.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { startNotificationService } from './lib/notification_service.mjs';
import { startShell, waitFor, shellBinary } from './lib/shell.mjs';
import { findWindow } from './lib/x11.mjs';

describe('desktop integration', () => {
  let shell;
  let service;
  const mainWindow = () => findWindow(shell.pid, 'KovaDesktop');
  const mainShown = (shown) => waitFor(() => mainWindow()?.viewable === shown, `main ${shown ? 'shown' : 'hidden'}`);
  const clicks = async () => (await shell.evaluate('return window.__clicks;')).value;

  before(async () => {
    shell = await startShell();
    service = startNotificationService(shell.env);
    assert.deepEqual(await service.ready, { ready: true });
    await shell.useWindow('main');
    await shell.evaluate(`
      window.__clicks = [];
      const bridge = window.__KOVA_INTERNALS__;
      const id = bridge.addHandler('message-notification-click', (e) => window.__clicks.push(e.payload));
      await bridge.invoke('plugin:event|listen', { event: 'message-notification-click', handler: id });`);
    await mainShown(true);
  });
  after(async () => {
    service?.stop();
    await shell?.stop();
  });

  it('answers "granted" while a notification service with actions runs', async () => {
    assert.deepEqual(await shell.invoke('get_notification_permission_state'), { value: 'granted' });
    assert.deepEqual(await shell.invoke('request_notification_permission'), { value: 'granted' });
  });

  it('shows the main window and tells the pages when a notification is clicked', async () => {
    await shell.invoke('hide_to_widget');
    await mainShown(false);
    // Without a room a click changes nothing.
    assert.deepEqual(
      await shell.invoke('show_message_notification', { payload: { title: ' ', body: '', roomId: ' ' } }),
      { value: null },
    );
    const roomless = await service.ask({ cmd: 'last' });
    assert.equal(roomless.summary, 'KovaDesktop');
    assert.equal(roomless.body, '你有一則新消息');
    await service.ask({ cmd: 'invoke', id: roomless.id, action: 'default' });

    await shell.invoke('show_message_notification', { payload: { title: 'Amy', body: 'hi & bye', roomId: ' r1 ', messageId: '' } });
    const shown = await service.ask({ cmd: 'last' });
    assert.deepEqual(shown.actions, ['default', '打開']);
    assert.equal(shown.body, 'hi &amp; bye');
    // A forged answer from another bus client comes first and is ignored.
    await service.ask({ cmd: 'forge', id: shown.id, action: 'default' });
    await service.ask({ cmd: 'invoke', id: shown.id, action: 'default' });
    await mainShown(true);
    await waitFor(async () => (await clicks()).length > 0, 'the click event');
    assert.deepEqual(await clicks(), [{ roomId: 'r1' }]);
  });

  it('writes and removes the autostart entry', async () => {
    const entry = join(shell.home.env.XDG_CONFIG_HOME, 'autostart', 'com.kova.desktop.desktop');
    assert.deepEqual(await shell.invoke('set_launch_at_login_enabled', { enabled: true }), { value: null });
    assert.ok(readFileSync(entry, 'utf8').includes(`\nExec="${shellBinary}"\n`));
    execFileSync('desktop-file-validate', [entry]);
    assert.deepEqual(await shell.invoke('get_launch_at_login_enabled'), { value: true });
    assert.deepEqual(await shell.invoke('set_launch_at_login_enabled', { enabled: false }), { value: null });
    assert.equal(existsSync(entry), false);
    assert.deepEqual(await shell.invoke('get_launch_at_login_enabled'), { value: false });
  });

  it('toggles the main window with the registered shortcut', async () => {
    assert.deepEqual(await shell.invoke('register_toggle_main_window_shortcut', { shortcut: '  Ctrl+Alt+S  ' }), { value: null });
    await mainShown(true);
    execFileSync('xdotool', ['key', 'ctrl+alt+s']);
    await mainShown(false);
    execFileSync('xdotool', ['key', 'ctrl+alt+s']);
    await mainShown(true);
    const refused = await shell.invoke('register_toggle_main_window_shortcut', { shortcut: 'Ctrl+Alt+Nope' });
    assert.match(refused.rejected, /invalid shortcut "Ctrl\+Alt\+Nope"/);
    // The earlier shortcut still works.
    execFileSync('xdotool', ['key', 'ctrl+alt+s']);
    await mainShown(false);
  });
});
