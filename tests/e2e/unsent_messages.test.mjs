// Nothing the agent sends is lost, in the real shell against the development backend: texts typed while the
// backend is stopped are kept as failed (with resend) and the frame says it is offline; they survive a kill -9 and
// go once on resend. A send cut off by a kill -9 while the backend held it is settled at the next start: sent when
// the backend took it, failed with resend when it never did. The account database is read back with sqlite3 and
// the backend's own room is read through its control API.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { control, startDevBackend, startRememberingBackend } from './lib/dev_backend.mjs';
import { pageCall, startSignedInOn } from './lib/signed_in.mjs';
import { makeHome, waitFor } from './lib/shell.mjs';

const TENANT = 'tenant-demo-1';
const PERSON = 'room-person-1';
// A new case: every send into it asks the backend to check the room first.
const SERVICE = 'room-svc-1';

describe('nothing the agent sends is lost', () => {
  const stateDir = mkdtempSync(join(tmpdir(), 'kova-dev-backend-'));
  const stateFile = join(stateDir, 'state.json');
  const home = makeHome();
  const db = join(home.env.XDG_DATA_HOME, 'com.kova.desktop', 'kova-acc-demo-1.db');
  let backend;
  let shell;

  const page = (body, args = []) => pageCall(shell)(`const chat = () => window.__kovaAutomation.chatStore().getState(); ${body}`, args);
  const shows = (selector) => page('return document.querySelector(args[0]) !== null;', [selector]);
  const windowOf = (roomId) => `[data-testid="chat-window-${roomId}"]`;
  const inputOf = (roomId) => `${windowOf(roomId)} [data-testid="composer-input"]`;
  const rows = (statement) => {
    const out = execFileSync('sqlite3', ['-cmd', '.timeout 5000', '-json', db, statement]).toString().trim();
    return out ? JSON.parse(out) : [];
  };
  /** Status of each of our texts as the database holds it (missing when there is no row). */
  const storedStatus = (texts) => {
    const found = rows('SELECT content, status FROM messages WHERE is_deleted = 0');
    return texts.map((text) => found.filter((r) => String(r.content).includes(text)).map((r) => r.status).join() || 'missing');
  };
  /** Status of each of our texts as the open windows show it. */
  const shownStatus = (roomId, texts) =>
    page('return args[1].map((t) => (chat().messages[args[0]] ?? []).filter((m) => m.text === t).map((m) => m.status).join() || "missing");', [roomId, texts]);
  const backendTexts = async (roomId) => {
    const answer = await fetch(`http://127.0.0.1:${process.env.KOVA_DEV_BACKEND_PORT || '8787'}/__control/workspace?tenantId=${TENANT}&roomId=${roomId}`);
    const { messages } = await answer.json();
    return messages.map((m) => (typeof m.content === 'string' ? m.content : JSON.stringify(m.content)));
  };
  const timesOnBackend = async (roomId, text) => (await backendTexts(roomId)).filter((c) => c.includes(text)).length;
  const inputValue = (roomId) => page('return document.querySelector(args[0])?.value ?? null;', [inputOf(roomId)]);
  /** Whether the backend got (and holds) the send of this text: it was stored first, then sent. */
  const heldSend = async (text) =>
    (await control('requests')).some((e) => e.operationName === 'SendMessage' && JSON.stringify(e.variables ?? {}).includes(text));
  const toastTexts = () => page('return [...document.querySelectorAll("[data-sonner-toast]")].map((t) => t.textContent);');

  async function openWindow(roomId) {
    const row = `[data-testid="room-list-row"][data-room-id="${roomId}"]`;
    await waitFor(() => shows(row), `${roomId} in the room list`, 60000);
    await shell.session.click(`${row} [data-testid="room-list-row-title"]`);
    await waitFor(() => shows(inputOf(roomId)), `the composer of ${roomId}`);
  }
  async function send(roomId, text) {
    await shell.session.sendKeys(inputOf(roomId), `${text}\uE007`);
    await waitFor(async () => (await shownStatus(roomId, [text]))[0] !== 'missing', `${text} shown`);
  }
  async function pressResend(roomId, text) {
    const pressed = await page(
      `const row = [...document.querySelectorAll(args[0] + ' [data-testid="message-list-failed"]')]
         .find((f) => f.closest('[data-message-id]')?.textContent.includes(args[1]));
       const button = [...row?.querySelectorAll('button') ?? []].find((b) => b.textContent.trim() === '重發');
       button?.click();
       return !!button;`,
      [windowOf(roomId), text],
    );
    assert.ok(pressed, `the resend of ${text}`);
  }
  async function startSignedIn(first) {
    // The phone agrees to remembered logins at once (set on the backend, kept across its restarts).
    shell = await startSignedInOn(home, { first });
    await waitFor(async () => (await shell.evaluate('return typeof window.__kovaAutomation?.chatStore;')).value === 'function', 'the chat store');
  }
  /** kill -9 of the program, then its driver and bus are ended; the home stays. */
  async function killProgram() {
    process.kill(shell.pid, 'SIGKILL');
    await waitFor(() => !shell.isRunning(), 'the program gone');
    await shell.stop({ keepHome: true });
  }
  async function restartBackend() {
    await backend.stop();
    backend = await startDevBackend({ stateFile });
  }

  before(async () => {
    backend = await startRememberingBackend(stateFile);
    await startSignedIn(true);
  });
  after(async () => {
    await shell?.stop();
    await backend?.stop();
    rmSync(stateDir, { recursive: true, force: true });
  });

  it('keeps texts typed while the backend is stopped as failed, says it is offline, and sends each once on resend after a restart', async () => {
    const texts = { [PERSON]: ['離線時第一句', '離線時第二句'], [SERVICE]: ['離線時給新客戶'] };
    await openWindow(PERSON);
    assert.equal(await shows('[data-testid="app-shell-offline-banner"]'), false);

    await backend.stop();
    await waitFor(() => shows('[data-testid="app-shell-offline-banner"]'), 'the offline notice');
    for (const [roomId, list] of Object.entries(texts)) {
      await openWindow(roomId);
      for (const text of list) {
        await send(roomId, text);
        // A send that did not go gives its text back to the input, besides the failed message: the agent
        // clears it before writing the next one.
        await waitFor(async () => (await inputValue(roomId)) === text, `${text} back in the input`);
        await shell.session.sendKeys(inputOf(roomId), '\uE009a\uE000\uE003');
        await waitFor(async () => (await inputValue(roomId)) === '', 'the input cleared');
      }
      await waitFor(async () => (await shownStatus(roomId, list)).every((s) => s === 'failed'), `${list} shown as failed`);
      assert.deepEqual(storedStatus(list), list.map(() => 'failed'), `${list} stored as failed`);
      assert.equal(await page('return document.querySelectorAll(args[0]).length;', [`${windowOf(roomId)} [data-testid="message-list-failed"]`]), list.length);
    }
    const raw = (await toastTexts()).filter((t) => /HTTP|curl|connect to server/i.test(t));
    assert.deepEqual(raw, [], 'no technical text on screen');

    backend = await startDevBackend({ stateFile });
    await waitFor(async () => !(await shows('[data-testid="app-shell-offline-banner"]')), 'the offline notice gone once the socket is back', 60000);
    // A failed message outlives the program: after a kill -9 it is still there, with its text and its resend.
    await killProgram();
    await startSignedIn(false);
    for (const [roomId, list] of Object.entries(texts)) {
      await openWindow(roomId);
      await waitFor(async () => (await shownStatus(roomId, list)).every((s) => s === 'failed'), `${list} still failed after the restart`);
      for (const text of list) {
        await pressResend(roomId, text);
        await waitFor(async () => (await shownStatus(roomId, [text]))[0] === 'sent', `${text} sent on resend`, 60000);
      }
      await waitFor(() => storedStatus(list).every((s) => s === 'sent'), `${list} stored as sent`);
      for (const text of list) assert.equal(await timesOnBackend(roomId, text), 1, `${text} on the backend once`);
    }
  });

  it('settles a send cut off by a kill -9: sent when the backend took it, failed with resend when it never did', async () => {
    const taken = '送出途中被關掉，後台已收下';
    const lost = '送出途中被關掉，後台沒收到';
    await openWindow(PERSON);
    await control('hold', { operationName: 'SendMessage' });
    await send(PERSON, taken);
    await waitFor(async () => heldSend(taken), 'the send held at the backend');
    assert.deepEqual(storedStatus([taken]), ['sending']);
    await killProgram();
    // The backend finishes the held send for a client that is gone.
    await control('release', { operationName: 'SendMessage' });
    await waitFor(async () => (await timesOnBackend(PERSON, taken)) === 1, 'the backend took it');
    await startSignedIn(false);
    await waitFor(() => storedStatus([taken])[0] === 'sent', 'the interrupted send settled as sent', 60000);

    await openWindow(PERSON);
    await control('hold', { operationName: 'SendMessage' });
    await send(PERSON, lost);
    await waitFor(async () => heldSend(lost), 'the second send held');
    await killProgram();
    // The backend goes down with the send still held: it never took it.
    await restartBackend();
    await startSignedIn(false);
    await waitFor(() => storedStatus([lost])[0] === 'failed', 'the interrupted send settled as failed', 60000);
    await openWindow(PERSON);
    await waitFor(async () => (await shownStatus(PERSON, [lost]))[0] === 'failed', 'shown as failed');
    await pressResend(PERSON, lost);
    await waitFor(async () => (await shownStatus(PERSON, [lost]))[0] === 'sent', 'sent on resend', 60000);
    assert.deepEqual(storedStatus([taken, lost]), ['sent', 'sent']);
    assert.equal(await timesOnBackend(PERSON, taken), 1);
    assert.equal(await timesOnBackend(PERSON, lost), 1);
  });

  it('acknowledges a malformed push on receipt and drops it with one log line naming its kind', async () => {
    const log = join(home.env.XDG_DATA_HOME, 'com.kova.desktop', 'logs', 'app.log');
    const pushes = [[42, 'number'], [['not', 'an', 'object'], 'array'], [{ name: 'Kova.Message', code: 'Message' }, 'object without event']];
    for (const [raw, kind] of pushes) {
      const report = await control('push', { raw, ackTimeoutMs: 5000 });
      assert.equal(report.acknowledged, true, `${kind} acknowledged`);
      assert.equal(report.queuedItem, null, `${kind} not left in the offline queue`);
      await waitFor(() => readFileSync(log, 'utf8').includes(`[Socket] malformed push dropped: ${kind}`), `the line naming ${kind}`);
    }
  });

  it('after the backend comes back, every room holds what customers wrote meanwhile, with the backend\'s counts, none opened', async () => {
    const rooms = ['room-svc-2', 'room-svc-3', 'room-svc-4', 'room-svc-1', 'room-svc-2'];
    await backend.stop();
    await waitFor(() => shows('[data-testid="app-shell-offline-banner"]'), 'the offline notice');
    backend = await startDevBackend({ stateFile });
    // Customers write before the socket is back: the pushes find no one and wait in the offline queue.
    const written = [];
    for (const [i, roomId] of rooms.entries()) written.push(await control('customer-writes', { tenantId: TENANT, roomId, text: `斷線時客人留言 ${i}` }));
    await waitFor(async () => !(await shows('[data-testid="app-shell-offline-banner"]')), 'the socket back', 60000);
    const ids = written.map((w) => w.message.id);
    await waitFor(() => rows(`SELECT id FROM messages WHERE id IN (${ids.map((id) => `'${id}'`).join(',')})`).length === ids.length, 'every message stored', 60000);
    const lastCount = new Map(written.map((w) => [w.message.roomId ?? w.room.id, w.envelope.content.unread.roomUnreadCount]));
    const counts = () => Object.fromEntries(rows(`SELECT id, unread_count FROM chat_rooms WHERE id IN (${[...lastCount.keys()].map((id) => `'${id}'`).join(',')})`).map((r) => [r.id, r.unread_count]));
    await waitFor(() => [...lastCount].every(([id, n]) => counts()[id] === n), `the backend's counts ${JSON.stringify([...lastCount])}`, 60000)
      .catch((error) => { throw new Error(`${error.message}: ${JSON.stringify(counts())}`); });
  });
});
