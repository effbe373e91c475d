// The message list in the real shell against the development backend: opening a customer's room
// shows its messages, newest at the bottom; scrolling to the top loads the older page while the
// message the reader saw stays where it was.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { control, mutationAs } from './lib/dev_backend.mjs';
import { waitFor } from './lib/shell.mjs';
import { startSignedIn } from './lib/signed_in.mjs';

const ROOM = 'room-svc-1';
const WRITTEN = 70;
// The number of messages a page holds.
const PAGE = 50;
const READER_TOKEN = 'message-list-other-device';

describe('the message list of a chat window', () => {
  let signedIn;
  let page;
  const list = `[data-testid="chat-window-${ROOM}"] [data-testid="message-list"]`;
  before(async () => {
    signedIn = await startSignedIn({
      // More than a page of history in one room: the customer writes 70 times, and the agent has read it
      // all on another device, so the room opens at its newest message (unread messages open at the divider).
      prepare: async () => {
        for (let i = 1; i <= WRITTEN; i++) await control('customer-writes', { roomId: ROOM, text: `第 ${i} 則訊息` });
        await control('tokens', { token: READER_TOKEN, accountId: 'acc-demo-1' });
        await mutationAs({ token: READER_TOKEN, tenantId: 'tenant-demo-1' }, 'ReadMessage', 'readMessage', { roomId: ROOM });
      },
    });
    page = signedIn.page;
    // The demo owner's team opens its team chat by itself; a room opened before it came would be replaced.
    await waitFor(() => signedIn.has('[data-testid="chat-window-room-team-1"]'), 'the team chat');
  });
  after(() => signedIn?.stop());

  it("shows the room's messages, the newest at the bottom", async () => {
    const row = `[data-testid="room-list-row"][data-room-id="${ROOM}"]`;
    await waitFor(() => signedIn.has(row), 'the room in the list');
    await signedIn.click(row);
    await waitFor(() => signedIn.has(list), 'the message list');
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

  it('keeps the first visible message in place when the older page comes in at the top', async () => {
    const held = `return window.__kovaAutomation.chatStore().getState().messages[args[0]]?.length ?? 0;`;
    // The first message whose top is inside the viewport, and how far below the viewport's top it is;
    // null until the rows at the viewport's top are drawn (rows from an old position would mislead).
    const firstVisible = `
      const scroller = document.querySelector(args[0] + ' [data-testid="message-list-scroller"]');
      const box = scroller.getBoundingClientRect();
      if (![...scroller.querySelectorAll('[data-row-key]')].some((el) => el.getBoundingClientRect().top <= box.top + 0.5)) return null;
      for (const el of scroller.querySelectorAll('[data-message-id]')) {
        const r = el.getBoundingClientRect();
        if (r.top >= box.top && r.top < box.bottom) return { id: el.getAttribute('data-message-id'), offset: Math.round(r.top - box.top) };
      }
      return null;`;
    // The window shows what the local database holds first, then the network's first page, and
    // follows it to the bottom; the reader starts scrolling once that has settled.
    await waitFor(async () => (await page(held, [ROOM])) >= PAGE, "the network's first page held");
    const before = await page(held, [ROOM]);
    const scroller = `document.querySelector(args[0] + ' [data-testid="message-list-scroller"]')`;
    const stillFor10Frames = `
      const el = ${scroller};
      let last = '';
      for (let i = 0; i < 10; i++) {
        await new Promise((r) => requestAnimationFrame(r));
        const now = el.scrollTop + ':' + el.scrollHeight;
        if (i > 0 && now !== last) return false;
        last = now;
      }
      return true;`;
    await waitFor(() => page(stillFor10Frames, [list]), 'the list settled');
    // Near the top first, without reaching it: the rows up there are drawn, and no load starts yet.
    await page(`${scroller}.scrollTop = 200; return true;`, [list]);
    await waitFor(async () => (await page(firstVisible, [list])) !== null, 'the first rows drawn');
    // Layout is synchronous: what the reader sees at the top is read before the load can begin.
    const seen = await page(`${scroller}.scrollTop = 0; ${firstVisible}`, [list]);
    assert.ok(seen, 'the rows at the top are drawn');
    await waitFor(async () => (await page('return document.querySelector(args[0]) === null;', [`${list} [data-testid="message-list-loading-older"]`])) && (await page(held, [ROOM])) > before, 'the older page');
    const stays = async () => {
      const now = await page(firstVisible, [list]);
      return now?.id === seen.id && Math.abs(now.offset - seen.offset) <= 3;
    };
    await waitFor(stays, `${seen.id} first visible at ${seen.offset} px`);
    // Still there once the new rows have been measured and drawn for a while.
    await page('for (let i = 0; i < 30; i++) await new Promise((r) => requestAnimationFrame(r)); return true;');
    assert.ok(await stays(), `${seen.id} moved away from ${seen.offset} px: now ${JSON.stringify(await page(firstVisible, [list]))}`);
    assert.ok((await page(`return ${scroller}.scrollTop;`, [list])) > 24, 'the reader is no longer at the top');
  });
});
