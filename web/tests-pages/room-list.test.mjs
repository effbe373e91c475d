// The room list in Chromium over a paged processing list: rows with previews, badges and tags,
// selection, the row actions with their toasts, paging at 80 % of the scroll height, the pull
// gesture with a real mouse, and a bounded number of rows in the page.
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

async function openList(query = '') {
  const page = await pages.open(`/tests-pages/fixtures/room-list.html${query}`);
  await page.waitForFunction(() => window.roomList?.rowCount() > 0);
  return page;
}

const row = (page, id) => page.locator(`[data-testid="room-list-row"][data-room-id="${id}"]`);
const calls = (page, name) => page.evaluate((n) => window.roomList.calls.filter(([c]) => c === n).map(([, input]) => input), name);

it('shows the processing rooms newest first with previews and unread badges, unread first', async () => {
  const page = await openList('?rooms=40&role=owner');
  const first = row(page, 'c0');
  assert.equal(await first.getByTestId('room-list-row-title').textContent(), '客戶 0');
  assert.equal(await first.getByTestId('room-list-row-preview').textContent(), '第 0 則訊息');
  assert.equal(await first.getByTestId('room-list-row-unread').textContent(), '99+');
  assert.equal(await row(page, 'c1').getByTestId('room-list-row-unread').textContent(), '3');
  assert.equal(await row(page, 'c2').getByTestId('room-list-row-unread').count(), 0);
  const order = await page.locator('[data-testid="room-list-row"]').evaluateAll((rows) =>
    rows.sort((a, b) => a.getBoundingClientRect().top - b.getBoundingClientRect().top).slice(0, 4).map((r) => r.dataset.roomId));
  assert.deepEqual(order, ['c0', 'c1', 'c2', 'c3']);
  assert.equal(await page.getByTestId('room-list-tab-processing-count').textContent(), '(40)');
  assert.equal(await page.getByTestId('room-list-tab-processing-dot').count(), 1);
  assert.equal(await page.getByTestId('room-list-scope').textContent(), '全部列表');
  assert.deepEqual(pages.pageErrors, []);
  await page.close();
});

it('robot rooms carry no unread badge; a group the team left shows "已退出"', async () => {
  const page = await openList();
  await page.getByTestId('room-list-tab-robot').click();
  await page.waitForFunction(() => document.querySelector('[data-room-id="robot-1"]') !== null);
  assert.equal(await row(page, 'robot-1').getByTestId('room-list-row-unread').count(), 0);
  await page.getByTestId('room-list-tab-group').click();
  await row(page, 'g-left').waitFor();
  assert.equal(await row(page, 'g-left').getByTestId('room-list-row-exited').textContent(), '已退出');
  await page.close();
});

it('selects a room by its row, expands the panel by its avatar, and marks it read by its badge alone', async () => {
  const page = await openList('?role=owner');
  await row(page, 'c3').click();
  await row(page, 'c4').getByTestId('room-list-row-avatar').click();
  await row(page, 'c1').getByTestId('room-list-row-unread').click();
  await page.waitForFunction(() => window.roomList.calls.some(([c]) => c === 'markRoomAsRead'));
  assert.deepEqual(await page.evaluate(() => window.roomList.selected), [
    ['c3', { expandRightPanel: false }],
    ['c4', { expandRightPanel: true }],
  ]);
  assert.deepEqual(await calls(page, 'markRoomAsRead'), ['c1']);
  await row(page, 'c1').getByTestId('room-list-row-unread').waitFor({ state: 'detached' });
  await page.close();
});

it('favourite and VIP answer with their toasts; a failed call says so and leaves the flag', async () => {
  const page = await openList('?role=owner');
  const menu = async (id, action) => {
    await row(page, id).hover();
    await row(page, id).getByTestId('room-list-row-more').click();
    await page.getByTestId(`room-list-menu-${action}`).click();
  };
  await menu('c2', 'favorite');
  await page.getByText('已加入收藏').waitFor();
  await row(page, 'c2').getByTestId('room-list-avatar-favorite').waitFor();
  await menu('c2', 'vip');
  await page.getByText('已標記為 VIP').waitFor();
  await row(page, 'c2').getByTestId('room-list-row-vip').waitFor();
  await page.evaluate(() => { window.roomList.control.failCrm = true; });
  await menu('c2', 'favorite');
  await page.getByText('取消收藏失敗').waitFor();
  assert.equal(await row(page, 'c2').getByTestId('room-list-avatar-favorite').count(), 1);
  assert.deepEqual(await calls(page, 'addFavoriteClient'), [{ clientId: 'contact-2' }]);
  assert.deepEqual(await calls(page, 'removeFavoriteClient'), ['contact-2']);
  await page.close();
});

it('the context menu of a row pins it; outside the rows there is no menu', async () => {
  const page = await openList('?role=owner');
  await row(page, 'c5').click({ button: 'right' });
  assert.deepEqual(await page.locator('[data-testid^="room-list-context-"]').evaluateAll((items) => items.map((i) => i.textContent)), [
    '設為置頂', '設為收藏', '標記為VIP',
  ]);
  await page.getByTestId('room-list-context-pin').click();
  await row(page, 'c5').getByTestId('room-list-avatar-pinned').waitFor();
  // Pinned without unread: below the unread rooms, above the rest.
  const order = await page.locator('[data-testid="room-list-row"]').evaluateAll((rows) =>
    rows.sort((a, b) => a.getBoundingClientRect().top - b.getBoundingClientRect().top).slice(0, 3).map((r) => r.dataset.roomId));
  assert.deepEqual(order, ['c0', 'c1', 'c5']);
  await row(page, 'c5').click({ button: 'right' });
  assert.equal(await page.getByTestId('room-list-context-pin').textContent(), '取消置頂');
  await page.keyboard.press('Escape');
  await page.getByTestId('room-list-context-pin').waitFor({ state: 'detached' });
  await page.getByTestId('room-list-tab-group').click();
  await row(page, 'g-left').waitFor();
  const box = await page.getByTestId('room-list-scroll').boundingBox();
  await page.mouse.click(box.x + 100, box.y + box.height - 20, { button: 'right' });
  await page.getByTestId('room-list-tab-robot').click();
  await row(page, 'robot-1').waitFor();
  assert.equal(await page.locator('[role="menu"]').count(), 0);
  await page.close();
});

it('a secretary without an employee id who picks "我的列表" asks the server nothing and sees only fixed rooms', async () => {
  const page = await openList('?role=secretary');
  const switches = async () => (await calls(page, 'processingPage')).filter((c) => c.source !== 'fixture' && c.source !== 'chatroom-list-processing-tab-init').map((c) => c.source);
  await page.getByTestId('room-list-scope-mine').click();
  await page.getByTestId('room-list-empty').getByText('暫無聊天室').waitFor();
  assert.deepEqual(await switches(), []);
  await page.getByTestId('room-list-scope-all').click();
  await row(page, 'c0').waitFor();
  await page.waitForFunction(() => window.roomList.calls.some(([c, i]) => c === 'processingPage' && i.source === 'chatroom-list-processing-scope-switch'));
  assert.deepEqual(await switches(), ['chatroom-list-processing-scope-switch']);
  await page.close();
});

it('scrolling past 80 % loads the next processing page', async () => {
  const page = await openList('?rooms=100&role=owner');
  await page.waitForFunction(() => window.roomList.state().snapshot === 15);
  await page.getByTestId('room-list-scroll').evaluate((el) => el.scrollTo(0, el.scrollHeight));
  await page.waitForFunction(() => window.roomList.state().snapshot === 30);
  assert.ok((await calls(page, 'processingPage')).some((c) => c.weight === 15));
  await page.close();
});

it('a pull held at the top refreshes from the server once it reaches 72 px', async () => {
  const page = await openList('?role=owner');
  const box = await page.getByTestId('room-list-scroll').boundingBox();
  const before = (await calls(page, 'processingPage')).length;
  await page.mouse.move(box.x + 100, box.y + 20);
  await page.mouse.down();
  // The gesture itself needs the press held for 300 ms before pulling counts.
  await page.waitForTimeout(400);
  await page.mouse.move(box.x + 100, box.y + 80, { steps: 4 });
  await page.getByTestId('room-list-pull').getByText('下拉刷新').waitFor();
  await page.mouse.move(box.x + 100, box.y + 220, { steps: 4 });
  await page.getByTestId('room-list-pull').getByText('鬆開即可刷新').waitFor();
  await page.mouse.up();
  await page.waitForFunction((n) => window.roomList.calls.filter(([c]) => c === 'processingPage').length > n, before);
  await page.getByTestId('room-list-pull').waitFor({ state: 'detached' });
  await page.close();
});

it('keeps the number of rows in the page bounded with 10,000 rooms', async () => {
  const page = await openList('?rooms=10000&page=10000&role=owner');
  await page.waitForFunction(() => window.roomList.state().snapshot === 10000);
  const scroll = page.getByTestId('room-list-scroll');
  for (const fraction of [0.25, 0.5, 1]) {
    await scroll.evaluate((el, f) => el.scrollTo(0, el.scrollHeight * f), fraction);
    await page.waitForFunction(() => window.roomList.rowCount() > 0);
    assert.ok(await page.evaluate(() => window.roomList.rowCount()) < 40);
  }
  await page.close();
});
