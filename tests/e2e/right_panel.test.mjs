// The AI helpers and the right panel of chat windows in the real shell against the development backend: the
// seeded AI suggestion of a served room sent to the customer, a pushed one opening the panel, a consult
// question answered by the robot (the thinking line between), the photo filter refusing a tenth selection,
// a memo completed from the memo tab, and a LINE group's members with an assistant bound and removed.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { chooseRightPanelTab } from './lib/chat_shell.mjs';
import { control, startDevBackend } from './lib/dev_backend.mjs';
import { roomsReady, signInByPhone } from './lib/signed_in.mjs';
import { startShell, waitFor } from './lib/shell.mjs';

const TENANT = 'tenant-demo-1';
const SERVED = 'room-svc-2';
const GROUP = 'room-line-group-1';
const SEEDED_SUGGESTION = '建議回覆：我們已收到您的訂單，將於三天內出貨。';
const PNG = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==';

describe('the AI helpers and the right panel in the shell', () => {
  let backend;
  let shell;
  const page = async (body, args = []) => {
    const answer = await shell.evaluate(`const s = () => window.__kovaAutomation.chatStore().getState(); ${body}`, args);
    assert.equal(answer.rejected, undefined, answer.rejected);
    return answer.value;
  };
  const inWindow = (roomId, selector) => `[data-testid="chat-window-${roomId}"] ${selector}`;
  const has = (selector) => page('return document.querySelector(args[0]) !== null;', [selector]);
  const count = (selector) => page('return document.querySelectorAll(args[0]).length;', [selector]);
  const texts = (selector) => page('return [...document.querySelectorAll(args[0])].map((e) => e.textContent.trim());', [selector]);
  const click = (selector) => page('document.querySelector(args[0]).click(); return true;', [selector]);
  const toastShown = (text) => page('return [...document.querySelectorAll("[data-sonner-toast]")].some((t) => t.textContent.includes(args[0]));', [text]);
  const requests = async (operationName, since = 0) =>
    (await control(`requests?since=${since}`)).filter((e) => e.kind === 'graphql' && e.operationName === operationName);
  const lastSeq = async () => (await control('requests')).at(-1)?.seq ?? 0;
  const backendRoom = async (roomId) => control(`workspace?tenantId=${TENANT}&roomId=${roomId}`);
  const openRoom = async (roomId) => {
    await page('await s().openWindow(args[0]); s().setActiveWindow(args[0]); return true;', [roomId]);
    await waitFor(() => has(`[data-testid="chat-window-${roomId}"]`), `the window of ${roomId}`);
  };

  before(async () => {
    backend = await startDevBackend();
    await control('reset', {});
    shell = await startShell();
    await signInByPhone(shell);
    await roomsReady(shell);
    // The owner's team chat opens by itself, alone; a room opened before it lands would be closed by it.
    await waitFor(async () => (await page('return s().openWindows;')).includes('room-team-1'), 'the team chat opened by itself', 60000);
  });
  after(async () => {
    await shell?.stop();
    await backend?.stop();
  });

  it('shows the seeded suggestion of a served room and sends it to the customer', async () => {
    await openRoom(SERVED);
    await waitFor(() => has(inWindow(SERVED, '[data-testid="ai-suggestions-toggle"]')), 'the suggestions switch');
    await click(inWindow(SERVED, '[data-testid="ai-suggestions-toggle"]'));
    await waitFor(async () => (await texts(inWindow(SERVED, '[data-testid="ai-suggestion-text"]'))).includes(SEEDED_SUGGESTION), 'the seeded suggestion');
    const since = await lastSeq();
    await click(inWindow(SERVED, '[data-testid="ai-suggestion-send"]'));
    const sent = await waitFor(async () => (await requests('SendMessage', since)).find((e) => JSON.stringify(e.variables).includes('三天內出貨')), 'the suggestion sent');
    assert.equal(sent.variables.request.roomId, SERVED);
    await waitFor(async () => (await backendRoom(SERVED)).messages.some((m) => JSON.stringify(m.content).includes('三天內出貨')), 'the suggestion stored on the backend');
    assert.equal(await has(inWindow(SERVED, '[data-testid="ai-suggestions"]')), false, 'the panel closed after sending');
  });

  it('opens the panel for a pushed suggestion of the room\'s session and ignores one of another session', async () => {
    await control('ai-suggests', { tenantId: TENANT, roomId: SERVED, id: 'ai-other-session', sessionId: 'another-session', text: '不屬於這次服務' });
    await control('ai-suggests', { tenantId: TENANT, roomId: SERVED, id: 'ai-pushed-1', text: '請問方便提供訂單編號嗎？' });
    await waitFor(() => has(inWindow(SERVED, '[data-suggestion-id="ai-pushed-1"]')), 'the pushed suggestion shown');
    await click(inWindow(SERVED, '[data-testid="ai-suggestions-expand"]'));
    assert.equal(await has(inWindow(SERVED, '[data-suggestion-id="ai-other-session"]')), false, 'the other session\'s suggestion left out');
    await click(inWindow(SERVED, '[data-suggestion-id="ai-pushed-1"] [data-testid="ai-suggestion-edit"]'));
    const input = inWindow(SERVED, '[data-testid="composer-input"]');
    await waitFor(async () => (await page('return document.querySelector(args[0]).value;', [input])) === '請問方便提供訂單編號嗎？', 'the suggestion quoted into the input');
    await page('const el = document.querySelector(args[0]); const set = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set; set.call(el, ""); el.dispatchEvent(new Event("input", { bubbles: true })); return true;', [input]);
  });

  it('asks the AI consult: the question goes to the robot, not the customer, and the answer joins by id after the thinking line', async () => {
    const input = inWindow(SERVED, '[data-testid="composer-input"]');
    await click(inWindow(SERVED, '[data-testid="ai-consult-toggle"]'));
    await waitFor(() => has(inWindow(SERVED, '[data-testid="ai-consult"]')), 'the consult panel');
    await waitFor(async () => (await requests('ConsultRobotStart')).length === 1, 'one consult started');
    await waitFor(async () => (await page('return document.querySelector(args[0]).placeholder;', [input])) === '對 AI 說些什麼...', 'the consult placeholder');
    await control('hold', { operationName: 'ConsultRobotSend' });
    const since = await lastSeq();
    await shell.session.sendKeys(input, '客人想退貨該怎麼回？\uE007');
    await waitFor(() => has(inWindow(SERVED, '[data-testid="ai-consult-thinking"]')), 'the thinking line while the question is on its way');
    assert.equal(await page('return document.querySelector(args[0]).value;', [input]), '', 'the input cleared at once');
    await control('release', { operationName: 'ConsultRobotSend' });
    const answerText = '已收到問題：客人想退貨該怎麼回？';
    await waitFor(async () => (await texts(inWindow(SERVED, '[data-testid="ai-consult-text"]'))).includes(answerText), 'the robot answer');
    await waitFor(async () => !(await has(inWindow(SERVED, '[data-testid="ai-consult-thinking"]'))), 'the thinking line gone');
    const [send] = await requests('ConsultRobotSend', since);
    assert.deepEqual(send.variables.request, { srcRoomId: SERVED, type: 'Text', content: { text: '客人想退貨該怎麼回？' } });
    assert.deepEqual(await requests('SendMessage', since), [], 'nothing reached the customer');
    // Reading the consult again merges by id: the pushed answer is not doubled.
    await click(inWindow(SERVED, '[data-testid="ai-consult-toggle"]'));
    await click(inWindow(SERVED, '[data-testid="ai-consult-toggle"]'));
    await waitFor(async () => (await requests('ConsultRobotMessages', since)).length >= 1, 'the consult read again');
    await waitFor(async () => (await count(inWindow(SERVED, '[data-testid="ai-consult-message"]'))) >= 2, 'the conversation shown');
    const answers = (await texts(inWindow(SERVED, '[data-testid="ai-consult-text"]'))).filter((t) => t === answerText);
    assert.equal(answers.length, 1);
    assert.equal((await requests('ConsultRobotStart')).length, 1, 'no second consult start');
  });

  it('keeps the question in the input when the consult send fails', async () => {
    const input = inWindow(SERVED, '[data-testid="composer-input"]');
    await control('fault', { match: { operationName: 'ConsultRobotSend' }, envelope: { success: false, msg: 'AI 暫時無法回答', code: 'CONSULT_DOWN' }, times: 1 });
    const before = await count(inWindow(SERVED, '[data-testid="ai-consult-message"]'));
    await shell.session.sendKeys(input, '這題會失敗\uE007');
    await waitFor(() => toastShown('AI 暫時無法回答'), 'the failure shown');
    await waitFor(async () => (await page('return document.querySelector(args[0]).value;', [input])) === '這題會失敗', 'the text back in the input');
    assert.equal(await count(inWindow(SERVED, '[data-testid="ai-consult-message"]')), before, 'the local line removed');
    await click(inWindow(SERVED, '[data-testid="ai-consult-toggle"]'));
  });

  it('lists the room\'s photos in the filter panel and refuses a tenth selection', async () => {
    for (let i = 0; i < 10; i += 1) {
      await control('customer-writes', { tenantId: TENANT, roomId: SERVED, image: { url: PNG, name: `photo-${i}.png`, size: 70, width: 1, height: 1 } });
    }
    await waitFor(async () => (await page('return (s().messages[args[0]] ?? []).filter((m) => m.type === "image").length;', [SERVED])) >= 10, 'the ten photos in the window');
    await click(inWindow(SERVED, '[data-testid="chat-window-panel-toggle"]'));
    await waitFor(() => has(inWindow(SERVED, '[data-testid="right-panel"]')), 'the right panel');
    await chooseRightPanelTab(shell, SERVED, 'filter:photo');
    await waitFor(async () => (await count(inWindow(SERVED, '[data-testid="filter-item"]'))) === 10, 'ten photos listed');
    const markers = inWindow(SERVED, '[data-testid="filter-select"]');
    await page('const all = [...document.querySelectorAll(args[0])]; for (const m of all.slice(0, 9)) m.click(); return all.length;', [markers]);
    await waitFor(async () => (await texts(inWindow(SERVED, '[data-testid="filter-selected-count"]')))[0] === '已選 9/9', 'nine selected');
    await page('document.querySelectorAll(args[0])[9].click(); return true;', [markers]);
    await waitFor(() => toastShown('每次最多選擇 9 個'), 'the selection limit');
    assert.equal((await texts(inWindow(SERVED, '[data-testid="filter-selected-count"]')))[0], '已選 9/9');
    assert.equal(await count(inWindow(SERVED, '[data-testid="filter-item"][data-selected="true"]')), 9);
  });

  it('lists the room\'s memos and completes one on the backend', async () => {
    const ROOM = 'room-svc-1';
    await openRoom(ROOM);
    await click(inWindow(ROOM, '[data-testid="chat-window-panel-toggle"]'));
    await chooseRightPanelTab(shell, ROOM, 'filter:todo');
    await waitFor(async () => (await texts(inWindow(ROOM, '[data-testid="filter-memo-open"]'))).includes('回覆王小明的訂單問題'), 'the seeded memo');
    const since = await lastSeq();
    await click(inWindow(ROOM, '[data-testid="filter-memo"] button:nth-of-type(2)'));
    await waitFor(() => toastShown('備忘錄已完成'), 'the memo completed');
    const update = await waitFor(async () => (await control(`requests?since=${since}`)).find((e) => e.kind === 'graphql' && /todo/i.test(e.operationName ?? '')), 'the memo change sent');
    assert.match(JSON.stringify(update.variables), /todo-1/);
  });

  it('shows a LINE group\'s three member sections and binds and removes an assistant on the backend', async () => {
    await openRoom(GROUP);
    await click(inWindow(GROUP, '[data-testid="chat-window-panel-toggle"]'));
    await waitFor(() => has(inWindow(GROUP, '[data-testid="group-members"]')), 'the members panel');
    for (const section of ['internal', 'external', 'assistants']) assert.ok(await has(inWindow(GROUP, `[data-testid="group-members-${section}"]`)), section);
    await waitFor(async () => (await count(inWindow(GROUP, '[data-testid="group-members-internal"] [data-testid="group-member-row"]'))) > 0, 'the team members');
    await waitFor(async () => (await count(inWindow(GROUP, '[data-testid="group-members-external"] [data-testid="group-member-row"]'))) === 1, 'the group contact');
    await click(inWindow(GROUP, '[data-testid="group-members-add-assistant"]'));
    await waitFor(() => has('[data-testid="group-members-picker"] [data-testid="group-members-pick"]'), 'the assistant picker');
    await click('[data-testid="group-members-picker"] [data-testid="group-members-pick"]');
    const assistantOf = async () => (await backendRoom(GROUP)).members.find((m) => m.memberId === 'asst-1');
    await waitFor(async () => (await assistantOf())?.status === 'Enable', 'the assistant bound on the backend');
    await waitFor(async () => (await texts(inWindow(GROUP, '[data-testid="group-members-assistants"] [data-testid="group-member-row"]'))).some((t) => t.includes('客服機器人')), 'the assistant listed');
    await click(inWindow(GROUP, '[data-testid="group-members-remove"]'));
    await waitFor(() => has('[data-testid="group-members-remove-confirm"]'), 'the removal asked');
    await click('[data-testid="group-members-remove-confirm"]');
    await waitFor(async () => (await assistantOf())?.status === 'Deleted', 'the assistant removed on the backend');
    await waitFor(async () => (await texts(inWindow(GROUP, '[data-testid="group-members-assistants"] [data-testid="group-member-row"]'))).some((t) => t.includes('已刪除')), 'kept as deleted');
  });
});
