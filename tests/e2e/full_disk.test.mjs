// A full disk under the data folder (a small tmpfs mounted over it, where the machine allows), in the real shell
// against the development backend: customers write and the agent sends while nothing can be written; the user is
// told the disk is full; once space is back every customer message is in the database, and the agent's message,
// shown as failed, is there too, survives a kill -9 with its text and goes once on resend.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { control, startRememberingBackend } from './lib/dev_backend.mjs';
import { pageCall, startSignedInOn } from './lib/signed_in.mjs';
import { makeHome, removeHome, waitFor } from './lib/shell.mjs';

const TENANT = 'tenant-demo-1';
const PERSON = 'room-person-1';
const AGENT_TEXT = '磁碟滿時打的字';

function mountTmpfs(dir) {
  try {
    execFileSync('mount', ['-t', 'tmpfs', '-o', 'size=96m,mode=0700', 'tmpfs', dir], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}

describe('a full disk under the data folder', () => {
  const stateDir = mkdtempSync(join(tmpdir(), 'kova-dev-backend-'));
  const stateFile = join(stateDir, 'state.json');
  const home = makeHome();
  const dir = join(home.env.XDG_DATA_HOME, 'com.kova.desktop');
  const db = join(dir, 'kova-acc-demo-1.db');
  const filler = join(dir, 'filler');
  let mounted = false;
  let backend;
  let shell;
  const page = (body, args = []) => pageCall(shell)(`const chat = () => window.__kovaAutomation.chatStore().getState(); ${body}`, args);
  const shows = (selector) => page('return document.querySelector(args[0]) !== null;', [selector]);
  const rows = (statement) => {
    const out = execFileSync('sqlite3', ['-cmd', '.timeout 5000', '-json', db, statement]).toString().trim();
    return out ? JSON.parse(out) : [];
  };
  const agentStatus = () => page('return (chat().messages[args[0]] ?? []).filter((m) => m.text === args[1]).map((m) => m.status).join() || "missing";', [PERSON, AGENT_TEXT]);
  const fill = () => {
    try { execFileSync('dd', ['if=/dev/zero', `of=${filler}`, 'bs=64k'], { stdio: 'ignore' }); } catch { /* full, as meant */ }
  };
  async function openPerson() {
    const row = `[data-testid="room-list-row"][data-room-id="${PERSON}"]`;
    await waitFor(() => shows(row), 'the room in the list', 60000);
    await shell.session.click(`${row} [data-testid="room-list-row-title"]`);
    await waitFor(() => shows(`[data-testid="chat-window-${PERSON}"] [data-testid="composer-input"]`), 'the composer');
  }

  before(async () => {
    mkdirSync(dir, { recursive: true });
    mounted = mountTmpfs(dir);
    if (!mounted) return;
    backend = await startRememberingBackend(stateFile);
    shell = await startSignedInOn(home, { first: true });
  });
  after(async () => {
    await shell?.stop({ keepHome: true });
    await backend?.stop();
    if (mounted) execFileSync('umount', ['-l', dir]);
    await removeHome(home.root);
    rmSync(stateDir, { recursive: true, force: true });
  });

  it('keeps what arrives and what the agent sends while the disk is full, and tells the user', async (t) => {
    if (!mounted) return t.skip('this machine does not allow mounting a tmpfs');
    await openPerson();
    fill();
    const written = [];
    for (let i = 0; i < 6; i++) written.push(await control('customer-writes', { tenantId: TENANT, roomId: ['room-svc-2', 'room-svc-3'][i % 2], text: `磁碟滿時客人留言 ${i}` }));
    await shell.session.sendKeys(`[data-testid="chat-window-${PERSON}"] [data-testid="composer-input"]`, `${AGENT_TEXT}\uE007`);
    await waitFor(async () => (await agentStatus()) === 'failed', 'the agent\'s message shown as failed');
    await waitFor(async () => (await page('return [...document.querySelectorAll("[data-sonner-toast]")].map((t) => t.textContent).join();')).includes('磁碟空間已滿'), 'the user told the disk is full');

    rmSync(filler);
    const ids = written.map((w) => w.message.id);
    await waitFor(() => rows(`SELECT id FROM messages WHERE id IN (${ids.map((id) => `'${id}'`).join(',')})`).length === ids.length, 'every customer message stored once space is back', 60000);
    await waitFor(() => rows(`SELECT id FROM messages WHERE content LIKE '%${AGENT_TEXT}%'`).length === 1, 'the agent\'s message stored once space is back', 60000);

    // A message shown as failed survives the program: after a kill -9 it is there with its text and its resend.
    process.kill(shell.pid, 'SIGKILL');
    await waitFor(() => !shell.isRunning(), 'the program gone');
    await shell.stop({ keepHome: true });
    shell = await startSignedInOn(home, { first: false });
    await openPerson();
    await waitFor(async () => (await agentStatus()) === 'failed', 'still failed after the restart', 60000);
    const pressed = await page(
      `const row = [...document.querySelectorAll('[data-testid="message-list-failed"]')].find((f) => f.closest('[data-message-id]')?.textContent.includes(args[0]));
       const button = [...row?.querySelectorAll('button') ?? []].find((b) => b.textContent.trim() === '重發');
       button?.click();
       return !!button;`,
      [AGENT_TEXT],
    );
    assert.ok(pressed, 'the resend');
    await waitFor(async () => (await agentStatus()) === 'sent', 'sent on resend', 60000);
    const onBackend = (await control(`workspace?tenantId=${TENANT}&roomId=${PERSON}`)).messages.filter((m) => JSON.stringify(m.content).includes(AGENT_TEXT));
    assert.equal(onBackend.length, 1);
  });
});
