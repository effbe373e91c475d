// The message list in the real shell against the development backend: opening a customer's room
// shows its messages, newest at the bottom.
import { after, before, describe, it } from 'node:test';
import { control, startDevBackend } from './lib/dev_backend.mjs';
import { startShell, waitFor } from './lib/shell.mjs';
import { pageCall, signInByPhone } from './lib/signed_in.mjs';

const ROOM = 'room-svc-1';
const WRITTEN = 70;

describe('the message list of a chat window', () => {
  let backend;
  let shell;
  let page;
  const list = `[data-testid="chat-window-${ROOM}"] [data-testid="message-list"]`;
  before(async () => {
    backend = await startDevBackend();
    await control('reset', {});
    // More than a page of history in one room: the customer writes 70 times.
    for (let i = 1; i <= WRITTEN; i++) await control('customer-writes', { roomId: ROOM, text: `第 ${i} 則訊息` });
    shell = await startShell({ keyring: true });
    page = pageCall(shell);
    await signInByPhone(shell);
  });
  after(async () => {
    await shell?.stop();
    backend?.stop();
  });

  it("shows the room's messages, the newest at the bottom", async () => {
    await waitFor(() => page('return document.querySelector(args[0]) !== null;', [`[data-testid="room-list-row"][data-room-id="${ROOM}"]`]), 'the room in the list');
    await page('document.querySelector(args[0]).click(); return true;', [`[data-testid="room-list-row"][data-room-id="${ROOM}"]`]);
    await waitFor(() => page('return document.querySelector(args[0]) !== null;', [list]), 'the message list');
    const lastShown = `
      const scroller = document.querySelector(args[0] + ' [data-testid="message-list-scroller"]');
      const box = scroller.getBoundingClientRect();
      const inside = [...scroller.querySelectorAll('[data-message-id]')].filter((el) => {
        const r = el.getBoundingClientRect();
        return r.bottom > box.top && r.top < box.bottom;
      });
      return inside.at(-1)?.textContent ?? null;`;
    await waitFor(async () => (await page(lastShown, [list]))?.includes(`第 ${WRITTEN} 則訊息`), 'the newest message in view');
  });
});
