// A whole round of an agent's work in the real shell against the development backend, step by step:
// a customer writes while the main window is hidden, the notification is clicked and the room opens, the
// agent takes the room over from the robot, asks the AI consult, sends the AI's suggestion, attaches a
// picture through the desktop's file dialog, hands the room over to a colleague (played through the
// backend's API), and switches to the other team and back. Each step checks what the backend received;
// `mark(name)` is called as each step completes, so a benchmark can time the same round.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { encodePng } from '../../fake-backend/lib/png.mjs';
import { control, mutationAs } from './dev_backend.mjs';
import { chooseInFileDialog } from './file_dialog.mjs';
import { startNotificationService } from './notification_service.mjs';
import { roomsReady, signInByPhone } from './signed_in.mjs';
import { makeHome, startShell, waitFor } from './shell.mjs';
import { findWindow } from './x11.mjs';

export const ROUND = {
  account: 'acc-demo-1',
  colleague: 'acc-demo-2',
  colleagueToken: 'round-colleague-token',
  team: 'tenant-demo-1',
  otherTeam: 'tenant-demo-2',
  room: 'room-svc-4',
  customerText: '我買的鞋子尺寸不對，可以換嗎？',
  takeoverText: '您好，我是客服小明，馬上為您處理。',
  consultQuestion: '客人要換尺寸該怎麼回？',
  suggestionText: '可以的，請提供訂單編號，我們會寄出新尺寸。',
  handoverNote: '換貨請倉庫同事處理',
};

const ENTER = '\uE007';

/** The colleague's own client: one GraphQL operation with their token. */
const asColleague = (operationName, field, request) => mutationAs({ token: ROUND.colleagueToken, tenantId: ROUND.team }, operationName, field, request);

/** A signed-in shell with a notification service on its bus; the backend must be running and reset. */
export async function startRound() {
  await control('tokens', { token: ROUND.colleagueToken, accountId: ROUND.colleague });
  const home = makeHome();
  const shell = await startShell({ home, keyring: true });
  const service = startNotificationService(shell.env);
  assert.deepEqual(await service.ready, { ready: true });
  await signInByPhone(shell);
  const round = roundOf(shell, service, home);
  await roomsReady(shell);
  return round;
}

function roundOf(shell, service, home) {
  const page = async (body, args = []) => {
    const answer = await shell.evaluate(`const s = () => window.__kovaAutomation.chatStore().getState(); ${body}`, args);
    assert.equal(answer.rejected, undefined, answer.rejected);
    return answer.value;
  };
  const has = (selector) => page('return document.querySelector(args[0]) !== null;', [selector]);
  return {
    shell,
    home,
    page,
    has,
    database: join(home.env.XDG_DATA_HOME, 'com.kova.desktop', `kova-${ROUND.account}.db`),
    async stop() {
      service.stop();
      await shell.stop();
    },
    /** Runs the round; `mark(step)` after each step. Answers the backend's request log of the round. */
    async run(mark = () => {}) {
      const { room } = ROUND;
      const inWindow = (selector) => `[data-testid="chat-window-${room}"] ${selector}`;
      const input = inWindow('[data-testid="composer-input"]');
      const click = (selector) => page('const el = document.querySelector(args[0]); if (!el) return false; el.click(); return true;', [selector]);
      const texts = (selector) => page('return [...document.querySelectorAll(args[0])].map((e) => e.textContent.trim());', [selector]);
      const seqNow = async () => (await control('requests')).at(-1)?.seq ?? 0;
      const start = await seqNow();
      const graphql = async (name) => (await control(`requests?since=${start}`)).filter((e) => e.kind === 'graphql' && e.operationName === name);
      const sentTexts = async () => (await graphql('SendMessage')).map((e) => JSON.stringify(e.variables?.request?.content ?? ''));
      const backendRoom = async () => (await control(`workspace?tenantId=${ROUND.team}&roomId=${room}`)).room;
      const mainShown = (shown) => waitFor(() => findWindow(shell.pid, 'KovaDesktop')?.viewable === shown, `main ${shown ? 'shown' : 'hidden'}`);

      // The agent is away from the main window; the customer writes into a room the robot serves.
      await shell.invoke('hide_to_widget');
      await mainShown(false);
      const before = await service.ask({ cmd: 'last' });
      await control('customer-writes', { tenantId: ROUND.team, roomId: room, text: ROUND.customerText });
      const shown = await waitFor(async () => {
        const last = await service.ask({ cmd: 'last' });
        return last && last.id !== before?.id && last.body === ROUND.customerText ? last : null;
      }, 'the notification of the customer\'s message');
      mark('customer message notified');

      await service.ask({ cmd: 'invoke', id: shown.id, action: 'default' });
      await mainShown(true);
      await waitFor(async () => (await page('return s().activeWindowId;')) === room, 'the room active');
      await waitFor(() => has(input), 'the room\'s composer');
      mark('room opened from the notification');

      // Writing into a room the robot serves asks first; confirmed, the room is the agent's.
      await shell.session.sendKeys(input, ROUND.takeoverText);
      await shell.session.sendKeys(input, ENTER);
      await waitFor(() => has('[data-testid="takeover-dialog"]'), 'the takeover question');
      await shell.session.click('[data-testid="takeover-confirm"]');
      await waitFor(async () => (await sentTexts()).some((t) => t.includes(ROUND.takeoverText)), 'the agent\'s first message sent');
      assert.equal((await graphql('TransferRobotMake')).length, 1);
      await waitFor(async () => (await backendRoom()).agentId === ROUND.account, 'the room the agent\'s on the backend');
      mark('taken over from the robot');

      // The AI consult answers the agent, not the customer.
      // The switch shows once the room's session is the agent's in the page (the takeover's session notice).
      await waitFor(() => has(inWindow('[data-testid="ai-consult-toggle"]')), 'the consult switch').catch(async (error) => {
        const held = await page('const st = s(); const r = st.rooms.find((x) => x.id === args[0]) ?? st.robotRooms.find((x) => x.id === args[0]) ?? st.roomSnapshotsById[args[0]]; return { sessionStatus: r?.sessionStatus, agentId: r?.agentId, check: r?.serviceRoomCheckData };', [room]);
        throw new Error(`${error.message}: the room as the page holds it ${JSON.stringify(held)}`);
      });
      await click(inWindow('[data-testid="ai-consult-toggle"]'));
      await waitFor(() => has(inWindow('[data-testid="ai-consult"]')), 'the consult panel');
      await shell.session.sendKeys(input, ROUND.consultQuestion + ENTER);
      await waitFor(async () => (await texts(inWindow('[data-testid="ai-consult-text"]'))).some((t) => t.includes(ROUND.consultQuestion)), 'the robot\'s answer');
      assert.equal((await graphql('ConsultRobotStart')).length, 1);
      assert.equal((await sentTexts()).some((t) => t.includes(ROUND.consultQuestion)), false, 'the question never reached the customer');
      await click(inWindow('[data-testid="ai-consult-toggle"]'));
      await waitFor(async () => !(await has(inWindow('[data-testid="ai-consult"]'))), 'the consult closed');
      mark('AI consult answered');

      // The service proposes a reply; the agent sends it as it is.
      await control('ai-suggests', { tenantId: ROUND.team, roomId: room, id: 'round-suggestion', text: ROUND.suggestionText });
      const suggestion = inWindow('[data-suggestion-id="round-suggestion"] [data-testid="ai-suggestion-send"]');
      await waitFor(() => has(suggestion), 'the suggestion shown');
      await click(suggestion);
      await waitFor(async () => (await sentTexts()).some((t) => t.includes(ROUND.suggestionText)), 'the suggestion sent');
      mark('AI suggestion sent');

      // A picture from the desktop's file dialog.
      const picture = join(home.root, 'round', 'receipt.png');
      mkdirSync(join(home.root, 'round'), { recursive: true });
      writeFileSync(picture, encodePng(64, 48, Buffer.alloc((1 + 64 * 3) * 48, 0x7f), { alpha: false }));
      await chooseInFileDialog(shell.pid, () => shell.session.click(inWindow('[data-testid="composer-send-image"]')), picture, () => has(inWindow('[data-testid="composer-tray"]')));
      await shell.session.click(inWindow('[data-testid="composer-tray-send"]'));
      await waitFor(async () => (await graphql('SendMessage')).some((e) => e.variables?.request?.type === 'Image'), 'the picture sent');
      mark('picture attached and sent');

      // Handed over to the colleague, who accepts through their own client.
      await waitFor(() => has(inWindow('[data-testid="handover-change"]')), 'the handover button');
      await shell.session.click(inWindow('[data-testid="handover-change"]'));
      await waitFor(() => has('[data-testid="handover-panel"]'), 'the handover panel');
      await shell.session.sendKeys('[data-testid="handover-note"]', ROUND.handoverNote);
      await shell.session.click('[data-testid="handover-submit"]');
      await waitFor(async () => (await graphql('TransferStart')).length === 1, 'the handover asked');
      const accepted = await asColleague('TransferComplete', 'transferComplete', { roomId: room });
      assert.equal(accepted.success, true, accepted.msg);
      await waitFor(async () => (await page('const st = s(); const r = st.rooms.find((x) => x.id === args[0]) ?? st.roomSnapshotsById[args[0]]; return r?.agentId ?? null;', [room])) === ROUND.colleague, 'the room the colleague\'s in the shell');
      mark('handed over to the colleague');

      // To the other team and back.
      const openPanelShowing = async (otherTeam) => {
        await waitFor(() => has('[data-testid="sidebar"][data-status="ready"]'), 'the sidebar');
        if (!(await has('[data-testid="drawer"]'))) await click('[data-testid="sidebar-team"]');
        await waitFor(() => has(`[data-testid="drawer-team-${otherTeam}"]`), `the panel listing ${otherTeam}`);
      };
      const pickTeam = async (team) => {
        await click(`[data-testid="drawer-team-${team}"]`);
        await waitFor(async () => !(await has('[data-testid="drawer"]')), 'the panel closed');
      };
      await openPanelShowing(ROUND.otherTeam);
      await pickTeam(ROUND.otherTeam);
      await openPanelShowing(ROUND.team);
      await pickTeam(ROUND.team);
      await openPanelShowing(ROUND.otherTeam);
      await click('[data-testid="drawer-close"]');
      assert.deepEqual((await graphql('SwitchTenant')).map((e) => e.variables.tenantId), [ROUND.otherTeam, ROUND.team]);
      await waitFor(async () => (await page('return s().status;')) === 'success', 'the first team\'s rooms again');
      mark('switched team and back');

      return (await control(`requests?since=${start}`)).filter((e) => e.kind === 'graphql').map((e) => e.operationName);
    },
    /** The room's message texts and attachment names as the account database holds them. */
    storedContents() {
      return execFileSync('sqlite3', [this.database, `SELECT m.content, coalesce(a.file_name, '') FROM messages m LEFT JOIN message_attachments a ON a.message_id = m.id WHERE m.room_id = '${ROUND.room}' ORDER BY m.send_time, m.sequence`]).toString();
    },
  };
}
