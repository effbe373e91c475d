// Serving customers in the real shell against the development backend, with a second agent of the same team
// played through the backend's API: ending a service with two labels binds them (a 51st label is refused
// before any request, and Chinese typed through an input method is never cut mid-character), a handover
// that the colleague accepts moves the room to them, and writing into a room a robot serves asks first.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { OWNS_ITS_CENTRE, startChatShell } from './lib/chat_shell.mjs';
import { control, mutationAs } from './lib/dev_backend.mjs';
import { waitFor } from './lib/shell.mjs';

const TENANT = 'tenant-demo-1';
const SERVICE_NUMBER = 'sn-demo-1';
const ME = 'acc-demo-1';
const COLLEAGUE = 'acc-demo-2';
const COLLEAGUE_TOKEN = 'colleague-token';
const ENTER = '\uE007';
const ESCAPE = '\uE00C';

/** The colleague's own client: one GraphQL operation with their token. */
const asColleague = (operationName, field, request) => mutationAs({ token: COLLEAGUE_TOKEN, tenantId: TENANT }, operationName, field, request);

describe('service controls in the shell', () => {
  let chat;
  let shell;
  let page;
  let has;
  let textOf;
  let windowOf;
  let openWindow;
  const operations = async (since) => (await control(`requests?since=${since}`)).filter((e) => e.kind === 'graphql').map((e) => e.operationName);
  const requestsOf = async (since, name) => (await control(`requests?since=${since}`)).filter((e) => e.kind === 'graphql' && e.operationName === name);
  const lastSeq = async () => (await control('requests')).at(-1)?.seq ?? 0;
  const backendRoom = async (roomId) => (await control(`workspace?tenantId=${TENANT}&roomId=${roomId}`)).room;
  const fieldValue = () => page('return document.querySelector("[data-testid=tag-input-field]").value;');
  /** One step of an input method: the composition's text as the field holds it, as the page's input sees it. */
  const compose = (text, phase) => page(`const field = document.querySelector('[data-testid="tag-input-field"]');
    field.focus();
    if (args[1] === 'start') field.dispatchEvent(new CompositionEvent('compositionstart', { bubbles: true, data: '' }));
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, args[0]);
    field.dispatchEvent(new InputEvent('input', { bubbles: true, isComposing: args[1] !== 'end', inputType: 'insertCompositionText', data: args[0] }));
    if (args[1] === 'end') field.dispatchEvent(new CompositionEvent('compositionend', { bubbles: true, data: args[0] }));`, [text, phase]);

  before(async () => {
    chat = await startChatShell({
      async prepare() {
        // The service number holds 50 labels: "VIP" and 49 more.
        await control('labels', { tenantId: TENANT, serviceNumberId: SERVICE_NUMBER, names: Array.from({ length: 49 }, (_, i) => `L-${String(i + 1).padStart(2, '0')}`) });
        await control('tokens', { token: COLLEAGUE_TOKEN, accountId: COLLEAGUE });
      },
    });
    ({ shell, page, has, textOf, windowOf, openWindow } = chat);
    // The account database holds the service number's 50 labels once the first synchronisation reached them.
    await waitFor(async () => (await page(`const repository = await window.__kovaAutomation.chatRepository();
      const row = await (repository.db ?? repository.deps.db).queryOne("SELECT COUNT(*) AS n FROM labels WHERE service_number_id = ? AND COALESCE(status, 'Enable') = 'Enable'", [args[0]]);
      return Number(row?.n ?? 0);`, [SERVICE_NUMBER])) === 50, 'the labels stored', 60000);
  });
  after(() => chat?.stop());

  it('ends a service with two labels, refusing a 51st label before any request and keeping composed Chinese whole', async () => {
    const roomId = 'room-svc-2';
    await openWindow(roomId);
    await waitFor(() => has(`${windowOf(roomId)} [data-testid="service-bar"]`), 'the service bar');
    await shell.session.click(`${windowOf(roomId)} [data-testid="service-bar-end"]`);
    await waitFor(() => has('[data-testid="end-service-dialog"] [data-testid="tag-input-field"]'), 'the end-service dialog');

    const field = '[data-testid="tag-input-field"]';
    for (const name of ['L-49', 'VIP']) {
      await shell.session.sendKeys(field, name);
      await waitFor(async () => !(await has('[data-testid="tag-input-create"]')) && (await textOf('[data-testid="tag-input-list"]'))?.includes(name), `${name} suggested as a stored label`);
      // The suggestions lie over the dialog the field is in.
      assert.equal(await page(OWNS_ITS_CENTRE, ['[data-testid="tag-input-list"]']), true);
      await shell.session.sendKeys(field, ENTER);
      await waitFor(async () => (await textOf('[data-testid="end-service-tags"]'))?.includes(name), `${name} chosen`);
    }

    // A 51st label: the alert names the limit, and nothing went to the backend. The page's alerts are
    // recorded, since WebKitWebDriver does not see the webview's script dialogs.
    await page('window.__alerts = []; window.alert = (text) => window.__alerts.push(String(text));');
    const since = await lastSeq();
    await shell.session.sendKeys(field, 'NEW-51');
    await waitFor(() => has('[data-testid="tag-input-create"]'), 'the create suggestion');
    await shell.session.sendKeys(field, ENTER);
    const alerts = await waitFor(async () => {
      const shown = await page('return window.__alerts;');
      return shown.length > 0 && shown;
    }, 'the tenant limit alert').catch(async (error) => {
      throw new Error(`${error.message}: tags ${await textOf('[data-testid="end-service-tags"]')}`);
    });
    assert.deepEqual(alerts, ['當前租戶標籤數已達上限（50）。']);
    assert.ok(!(await textOf('[data-testid="end-service-tags"]')).includes('NEW-51'));
    assert.deepEqual((await operations(since)).filter((name) => /Label|AgentStop/.test(name)), []);

    // An input method: the half-typed syllables are kept while composing, the composed text is capped at ten.
    await compose('一二三四五六七八九zhong', 'start');
    assert.equal(await fieldValue(), '一二三四五六七八九zhong');
    await compose('一二三四五六七八九中', 'end');
    assert.equal(await fieldValue(), '一二三四五六七八九中');
    assert.equal(await textOf('[data-testid="tag-input-counter"]'), '10/10');
    await compose('一二三四五六七八九中wen', 'start');
    await compose('一二三四五六七八九中文', 'end');
    assert.equal(await fieldValue(), '一二三四五六七八九中');
    await shell.session.sendKeys(field, ESCAPE);
    await waitFor(async () => (await fieldValue()) === '', 'the field cleared');

    const stopSince = await lastSeq();
    await shell.session.click('[data-testid="end-service-confirm"]');
    await waitFor(async () => (await requestsOf(stopSince, 'AgentStop')).length === 1, 'the service ended on the backend');
    const labels = Object.values(await control(`workspace?tenantId=${TENANT}&kind=labels`));
    const bound = Object.values(await control(`workspace?tenantId=${TENANT}&kind=labelObjects`))
      .filter((b) => b.objectId === 'contact-2' && b.status !== 'Delete')
      .map((b) => labels.find((l) => l.id === b.labelId)?.name)
      .sort();
    assert.deepEqual(bound, ['L-49', 'VIP']);
    assert.equal((await backendRoom(roomId)).sessionStatus, 'AgentStop');
    await waitFor(async () => !(await has('[data-testid="end-service-dialog"]')), 'the dialog closed');
    await waitFor(async () => !(await has(`${windowOf(roomId)} [data-testid="service-bar"]`)), 'the service bar gone');
  });

  it('hands a room over to the colleague, who receives the notices and becomes its agent', async () => {
    const roomId = 'room-svc-3';
    const note = '客戶需要退款專人';
    await openWindow(roomId);
    await waitFor(() => has(`${windowOf(roomId)} [data-testid="handover-change"]`), 'the handover button');
    const socketSince = (await control('socket')).at(-1)?.seq ?? 0;
    const since = await lastSeq();
    await shell.session.click(`${windowOf(roomId)} [data-testid="handover-change"]`);
    await waitFor(() => has('[data-testid="handover-panel"]'), 'the handover panel');
    await shell.session.sendKeys('[data-testid="handover-note"]', note);
    await shell.session.click('[data-testid="handover-submit"]');
    await waitFor(async () => (await requestsOf(since, 'TransferStart')).length === 1, 'the handover asked');
    assert.deepEqual((await requestsOf(since, 'TransferStart'))[0].variables.request, { roomId, reason: 'not_familiar', reasonText: note });
    // The sponsor may cancel; the colleague continues.
    await waitFor(() => has(`${windowOf(roomId)} [data-testid="handover-cancel"]`), 'the cancel button for the sponsor');
    const answer = await asColleague('TransferComplete', 'transferComplete', { roomId });
    assert.equal(answer.success, true, answer.msg);

    assert.equal((await backendRoom(roomId)).agentId, COLLEAGUE);
    const pushed = await waitFor(async () => {
      const events = (await control(`socket?since=${socketSince}`))
        .filter((e) => e.kind === 'push' && e.accountId === COLLEAGUE && e.data?.code === 'Session' && e.data?.content?.roomId === roomId)
        .map((e) => e.data.event);
      return events.includes('TransferComplete') && events;
    }, 'the notices pushed to the colleague');
    assert.deepEqual(pushed, ['TransferStart', 'TransferComplete']);
    const held = () => page(`const st = s(); const r = st.rooms.find((x) => x.id === args[0]) ?? st.robotRooms.find((x) => x.id === args[0]) ?? st.roomSnapshotsById[args[0]];
      return r && { agentId: r.agentId, status: r.status, sessionStatus: r.sessionStatus, isTransfer: r.isTransfer, inRooms: st.rooms.some((x) => x.id === args[0]) };`, [roomId]);
    await waitFor(async () => (await held())?.agentId === COLLEAGUE, 'the room moved in the shell').catch(async (error) => {
      throw new Error(`${error.message}: ${JSON.stringify(await held())}`);
    });
    await waitFor(async () => !(await has(`${windowOf(roomId)} [data-testid="handover-cancel"]`)), 'no handover control left for the former agent');
    assert.equal(await has(`${windowOf(roomId)} [data-testid="handover-change"]`), false);
  });

  it('asks before taking a room over from the robot: cancelled keeps the text, confirmed sends it once', async () => {
    const roomId = 'room-svc-4';
    const text = '您好，我是真人客服';
    await openWindow(roomId);
    const input = `${windowOf(roomId)} [data-testid="composer-input"]`;
    await waitFor(() => has(input), 'the composer');
    const since = await lastSeq();
    await shell.session.sendKeys(input, text);
    await shell.session.sendKeys(input, ENTER);
    await waitFor(() => has('[data-testid="takeover-dialog"]'), 'the takeover question');
    assert.match(await textOf('[data-testid="takeover-description"]'), /機器人服務中/);
    await shell.session.click('[data-testid="takeover-cancel"]');
    await waitFor(async () => !(await has('[data-testid="takeover-dialog"]')), 'the question closed');
    assert.equal(await page('return document.querySelector(args[0]).value;', [input]), text);
    assert.deepEqual((await operations(since)).filter((name) => /SendMessage|TransferRobotMake/.test(name)), []);

    await shell.session.sendKeys(input, ENTER);
    await waitFor(() => has('[data-testid="takeover-dialog"]'), 'the question again');
    await shell.session.click('[data-testid="takeover-confirm"]');
    await waitFor(async () => (await requestsOf(since, 'SendMessage')).length === 1, 'the message sent');
    assert.equal((await requestsOf(since, 'TransferRobotMake')).length, 1);
    const room = await backendRoom(roomId);
    assert.equal(room.agentId, ME);
    assert.equal(room.sessionStatus, 'AgentActive');
    await waitFor(async () => (await page('return document.querySelector(args[0]).value;', [input])) === '', 'the composer emptied');
    const messages = (await control(`workspace?tenantId=${TENANT}&roomId=${roomId}`)).messages.filter((m) => m.content.includes(text));
    assert.equal(messages.length, 1);
  });
});
