// Both windows as the context defines them, closing the main window, and a second launch.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { startShell, waitFor } from './lib/shell.mjs';
import { findWindow, requestClose } from './lib/x11.mjs';

describe('windows of the shell', () => {
  let shell;
  let widgetHiddenWhileSignedOut = false;
  before(async () => {
    shell = await startShell();
    await shell.useWindow('main');
    // Start-up shows the widget; the page hides it again while nobody is signed in.
    await waitFor(() => findWindow(shell.pid, 'KovaDesktop Float')?.viewable === false, 'the widget hidden');
    widgetHiddenWhileSignedOut = true;
    await shell.invoke('show_widget_window');
  });
  after(() => shell?.stop());

  const expected = [
    {
      title: 'KovaDesktop',
      want: { width: 1280, height: 800, minSize: { width: 892, height: 800 }, decorated: true, above: false, skipTaskbar: false },
    },
    {
      title: 'KovaDesktop Float',
      want: { x: 0, y: 300, width: 80, height: 80, decorated: false, above: true, skipTaskbar: true },
    },
  ];
  for (const { title, want } of expected) {
    it(`shows "${title}" with its geometry and flags`, async () => {
      // The window manager may still be placing a freshly mapped window: wait until it settles on the
      // wanted values, then compare what was last seen so a real difference names its key.
      let found = null;
      const settled = (w) => Object.entries(want).every(([key, value]) => JSON.stringify(w[key]) === JSON.stringify(value));
      await waitFor(() => {
        found = findWindow(shell.pid, title);
        return found?.viewable && settled(found);
      }, title).catch(() => {});
      assert.ok(found?.viewable, `${title} shown`);
      for (const [key, value] of Object.entries(want)) assert.deepEqual(found[key], value, `${title}: ${key}`);
    });
  }

  it('hides the widget while nobody is signed in', () => {
    assert.equal(widgetHiddenWhileSignedOut, true);
  });

  it('cannot be made smaller than its size by the user (widget)', () => {
    const widget = findWindow(shell.pid, 'KovaDesktop Float');
    assert.deepEqual(widget.minSize, { width: 80, height: 80 });
    assert.deepEqual(widget.maxSize, { width: 80, height: 80 });
  });

  it('keeps running when the main window is closed', async () => {
    const main = findWindow(shell.pid, 'KovaDesktop');
    requestClose(main.id);
    // The page of the main window still answers: the window was kept, not destroyed.
    await shell.useWindow('main');
    const answer = await shell.invoke('plugin:app|name');
    assert.deepEqual(answer, { value: 'KovaDesktop' });
    assert.ok(shell.isRunning());
    assert.ok(findWindow(shell.pid, 'KovaDesktop'), 'the main window still exists');
  });

  it('hands a second launch to the running instance, which shows the main window', async () => {
    const code = await shell.launchAgain();
    assert.equal(code, 0);
    assert.ok(shell.isRunning());
    await waitFor(() => findWindow(shell.pid, 'KovaDesktop')?.viewable, 'the main window shown');
  });
});
