// The message list in Chromium, with real layout: long lists render only the rows near the
// viewport, scrolling to the top pulls one older page without moving what the reader sees, new
// messages are followed or counted, and a highlight is centred and then cleared in the store.
import assert from 'node:assert/strict';
import { after, before, it } from 'node:test';
import { startPages } from './harness.mjs';

let pages;
before(async () => {
  pages = await startPages();
});
after(async () => {
  await pages?.stop();
});

async function openList(options) {
  const page = await pages.open('/tests-pages/fixtures/message-list.html');
  await page.waitForFunction(() => window.messageList !== undefined);
  await page.evaluate((o) => window.messageList.open(o), options);
  return page;
}

const ml = (page, fn, arg) => page.evaluate(fn, arg);

it('a list of 41 rows renders only the rows near the viewport, a list of 40 every row', async () => {
  // 40 messages of one day: a date row and 40 bubbles.
  const page = await openList({ total: 40, height: 300 });
  await page.waitForFunction(() => window.messageList.held() === 40 && window.messageList.lastVisibleId() === 'room-1-m40');
  const rendered = await ml(page, () => window.messageList.renderedRows());
  assert.ok(rendered > 0 && rendered < 41, `rendered ${rendered} of 41 rows`);
  // Every rendered row is within 600 px of the viewport.
  const far = await ml(page, () => {
    const box = document.querySelector('[data-testid="message-list-scroller"]').getBoundingClientRect();
    return [...document.querySelectorAll('[data-row-key]')].filter((el) => {
      const r = el.getBoundingClientRect();
      return r.bottom < box.top - 600 || r.top > box.bottom + 600;
    }).length;
  });
  assert.equal(far, 0);

  await ml(page, () => window.messageList.open({ roomId: 'room-2', total: 39, height: 300 }));
  await page.waitForFunction(() => window.messageList.held('room-2') === 39 && window.messageList.renderedRows() === 40);
  assert.deepEqual(pages.pageErrors, []);
  await page.close();
});

it('opens at the newest message, and scrolling to the top loads one older page without moving the visible message', async () => {
  const page = await openList({ total: 400, height: 500 });
  await page.waitForFunction(() => window.messageList.held() === 50 && window.messageList.lastVisibleId() === 'room-1-m400');
  const requestsBefore = await ml(page, () => window.messageList.pageRequests());
  // Bring the first held message into view, a little below the top: no load yet.
  await ml(page, () => window.messageList.scrollTo(200));
  await page.waitForFunction(() => window.messageList.firstVisible() !== null);
  // Now to the top: one older page, and the message the reader saw stays where it was. The page
  // is held at the door until the rows at the top are drawn and what the reader sees is read.
  await ml(page, () => {
    window.messageList.holdPages();
    window.messageList.scrollTo(0);
  });
  await page.waitForFunction(() => window.messageList.firstVisible() !== null && window.messageList.metrics().scrollTop === 0);
  const seen = await ml(page, () => window.messageList.firstVisible());
  await ml(page, () => window.messageList.releasePages());
  // The older page is drawn: the message just before the first seen one is in the page.
  await page.waitForFunction(() => window.messageList.held() === 100 && !!document.querySelector('[data-message-id="room-1-m350"]'));
  await page.waitForFunction((id) => window.messageList.firstVisible()?.id === id, seen.id);
  const after = await ml(page, () => window.messageList.firstVisible());
  assert.equal(after.id, seen.id);
  assert.ok(Math.abs(after.offset - seen.offset) <= 2, `moved from ${seen.offset} to ${after.offset}`);
  assert.ok((await ml(page, () => window.messageList.metrics())).scrollTop > 24, 'the reader is no longer at the top');
  assert.equal((await ml(page, () => window.messageList.pageRequests())) - requestsBefore, 1);
  assert.deepEqual(pages.pageErrors, []);
  await page.close();
});

it('a reader who scrolls on while the older page is on its way keeps what they see then', async () => {
  const page = await openList({ total: 400, height: 500 });
  await page.waitForFunction(() => window.messageList.held() === 50 && window.messageList.lastVisibleId() === 'room-1-m400');
  await ml(page, () => window.messageList.scrollTo(200));
  await page.waitForFunction(() => window.messageList.firstVisible() !== null);
  await ml(page, () => {
    window.messageList.holdPages();
    window.messageList.scrollTo(0);
  });
  await page.waitForSelector('[data-testid="message-list-loading-older"]');
  // Down again while the page is held, and the page arrives before the browser has even told the
  // list of that scroll (its scroll event waits for the next frame): this is what must stay in place.
  const seen = await ml(page, () => {
    window.messageList.scrollTo(300);
    const now = window.messageList.firstVisible();
    window.messageList.releasePages();
    return now;
  });
  assert.ok(seen, 'the rows at the new position were drawn');
  await page.waitForFunction(() => window.messageList.held() === 100 && !document.querySelector('[data-testid="message-list-loading-older"]'));
  await page.waitForFunction((s) => {
    const now = window.messageList.firstVisible();
    return now?.id === s.id && Math.abs(now.offset - s.offset) <= 2;
  }, seen);
  await page.close();
});

it('a first page shorter than the window pulls one older page by itself, once', async () => {
  const page = await openList({ total: 120, height: 6000 });
  await page.waitForFunction(() => window.messageList.held() === 100 && window.messageList.olderStatus() === 'success');
  assert.equal(await ml(page, () => window.messageList.pageRequests()), 2);
  await page.close();
});

it('follows new messages at the bottom; away from it, counts them in the tip and goes back on a click', async () => {
  const page = await openList({ total: 60, height: 400 });
  await page.waitForFunction(() => window.messageList.lastVisibleId() === 'room-1-m60');
  await ml(page, () => window.messageList.push());
  await page.waitForFunction(() => window.messageList.lastVisibleId() === 'room-1-m61');
  // Following the newest message repeats for two frames (late row measurements); this scroll comes
  // from a script, not the reader's input that would stop it, so it waits for those frames to pass.
  await ml(page, () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(done)))));

  await ml(page, () => window.messageList.scrollBy(-600));
  await page.waitForSelector('[data-testid="message-list-new-tip"]');
  assert.equal(await ml(page, () => window.messageList.text('[data-testid="message-list-new-tip"]')), '回到最新消息');
  await ml(page, () => {
    window.messageList.push();
    window.messageList.push();
  });
  await page.waitForFunction(() => window.messageList.text('[data-testid="message-list-new-tip"]') === '2 条新消息');
  await page.click('[data-testid="message-list-new-tip"]');
  await page.waitForFunction(() => window.messageList.lastVisibleId() === 'room-1-m63');
  await page.waitForFunction(() => !document.querySelector('[data-testid="message-list-new-tip"]'));
  await page.close();
});

it('a highlighted message is centred and marked, then the highlight is cleared in the store', async () => {
  const page = await openList({ total: 50, height: 400 });
  await page.waitForFunction(() => window.messageList.held() === 50);
  await ml(page, () => window.messageList.highlight('room-1-m10'));
  await page.waitForFunction(() => window.messageList.marked().includes('room-1-m10'));
  const centred = await ml(page, () => {
    const box = document.querySelector('[data-testid="message-list-scroller"]').getBoundingClientRect();
    const r = document.querySelector('[data-message-id="room-1-m10"]').getBoundingClientRect();
    return Math.abs((r.top + r.bottom) / 2 - (box.top + box.bottom) / 2);
  });
  assert.ok(centred < 40, `${centred} px from the centre`);
  await page.waitForFunction(() => window.messageList.highlighted() === null && window.messageList.marked().length === 0, null, { timeout: 10_000 });
  await page.close();
});

it('opens at the unread divider, 100 px below the top', async () => {
  const page = await openList({ total: 200, height: 500, unread: 30 });
  await page.waitForSelector('[data-testid="message-list-unread-divider"]');
  await page.waitForFunction(() => {
    const box = document.querySelector('[data-testid="message-list-scroller"]').getBoundingClientRect();
    const r = document.querySelector('[data-testid="message-list-unread-divider"]').getBoundingClientRect();
    return Math.abs(r.top - box.top - 100) <= 2;
  });
  await page.close();
});
