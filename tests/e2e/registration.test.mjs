// A new account registering with a one-time code, end to end: the real shell against the development backend,
// the account's database read back with sqlite3. Also the data-mode check the page runs at boot.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { control, startDevBackend } from './lib/dev_backend.mjs';
import { makeHome, startShell, waitFor } from './lib/shell.mjs';

const DEMO = 'acc-demo-1';
const MB5 = 5 * 1024 * 1024;
const sqlite = (db, sql) => execFileSync('sqlite3', [db, sql]).toString().trim();
const dataDir = (home) => join(home.env.XDG_DATA_HOME, 'com.kova.desktop');

// Page helpers: React reads an input's value through the native setter and an input event; a file input
// takes its files from a DataTransfer. A picked image is a PNG signature padded to the size asked for.
const PAGE_HELPERS = `
  const q = (s) => document.querySelector(s);
  const fill = (el, value) => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(el, value);
    el.dispatchEvent(new Event('input', { bubbles: true }));
  };
  const button = (text) => [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === text);
  const pick = (el, size) => {
    const png = Uint8Array.from(atob('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg=='), (c) => c.charCodeAt(0));
    const bytes = new Uint8Array(size);
    bytes.set(png);
    const transfer = new DataTransfer();
    transfer.items.add(new File([bytes], 'avatar.png', { type: 'image/png' }));
    el.files = transfer.files;
    el.dispatchEvent(new Event('change', { bubbles: true }));
  };
`;

async function page(shell, body, args = []) {
  const answer = await shell.evaluate(PAGE_HELPERS + body, args);
  assert.equal(answer.rejected, undefined, answer.rejected);
  return answer.value;
}

const until = (shell, condition, what) => waitFor(async () => (await shell.evaluate(PAGE_HELPERS + `return !!(${condition});`)).value, what);

/** From the scan page to the name step: the hidden hotkey shows the phone login, then number and code. */
async function verifyNumber(shell, mobile) {
  await until(shell, 'q("[data-testid=scan-login]")', 'the scan login');
  await page(shell, `
    for (const type of ['keydown', 'keyup']) {
      window.dispatchEvent(new KeyboardEvent(type, { code: 'Digit9', key: '(', ctrlKey: true, altKey: true, shiftKey: true, bubbles: true }));
    }`);
  await until(shell, 'button("使用手機登入")', 'the phone login button');
  await page(shell, 'button("使用手機登入").click();');
  await until(shell, 'q("[data-testid=phone-login]")', 'the phone step');
  await page(shell, 'fill(q("[data-testid=phone-login] input"), args[0]); button("傳送驗證碼").click();', [mobile]);
  await until(shell, '!button("傳送驗證碼")', 'the code to be sent');
  await page(shell, 'fill(document.querySelectorAll("[data-testid=phone-login] input")[1], "246810");');
  await until(shell, '!button("繼續").disabled', 'the continue button');
  await page(shell, 'button("繼續").click();');
  await until(shell, 'q("[data-testid=name-step]")', 'the name step');
}

async function nameStep(shell, { name, avatarBytes }) {
  if (avatarBytes) await page(shell, 'pick(q("[data-testid=avatar-input]"), args[0]);', [avatarBytes]);
  const error = avatarBytes > MB5 ? await page(shell, 'return q("[data-testid=name-step] [role=alert]")?.textContent ?? null;') : null;
  await page(shell, 'fill(q("[data-testid=name-step] input:not([type=file])"), args[0]); button("繼續").click();', [name]);
  await until(shell, 'q("[data-testid=company-step]")', 'the company step');
  return error;
}

/** Fills the company step; answers the website's field error (if any) before the final value is typed. */
async function companyStep(shell, { website, badWebsite }) {
  const fields = 'const inputs = [...document.querySelectorAll("[data-testid=company-step] input:not([type=file])")];';
  await page(shell, `${fields} fill(inputs[0], '晴天工作室'); fill(inputs[2], '02-2345 6789'); fill(inputs[3], '台北市信義路一段 1 號');`);
  let badError = null;
  if (badWebsite) {
    await page(shell, `${fields} fill(inputs[1], args[0]);`, [badWebsite]);
    await until(shell, 'q("[data-testid=company-step] [role=alert]")', 'the website error');
    badError = await page(shell, 'return [q("[data-testid=company-step] [role=alert]").textContent, button("確認").disabled];');
  }
  await page(shell, `${fields} fill(inputs[1], args[0]);`, [website]);
  await until(shell, '!button("確認").disabled', 'the confirm button');
  await page(shell, 'button("確認").click();');
  await until(shell, 'q("[data-testid=workspace]")', 'the workspace');
  return badError;
}

const cases = [
  { name: 'a fresh page, with an avatar and a website without a scheme', mobile: '911000001', user: '陳小華', avatarBytes: 2048, website: 'example' },
  { name: 'an avatar over 5 MB is refused and the account registers without one', mobile: '911000002', user: '李大同', avatarBytes: MB5 + 1, website: '' },
  { name: 'a website that is no address is refused, an http one kept', mobile: '911000003', user: '王美玲', badWebsite: 'sunny studio', website: 'http://sunny.example' },
  { name: 'a remembered other account stays as it was', mobile: '911000004', user: '張志明', remembered: true, website: 'https://sunny.example' },
];

describe('registering a new account in the shell against the development backend', () => {
  let backend;
  before(async () => {
    backend = await startDevBackend();
  });
  after(() => backend?.stop());

  for (const c of cases) {
    it(c.name, async () => {
      await control('reset', {});
      const home = makeHome();
      let shell = await startShell({ home, keyring: true });
      try {
        await shell.useWindow('main');
        if (c.remembered) {
          // The demo account signs in by QR; after a restart it is the remembered account, and the user switches.
          await until(shell, 'q("[data-testid=login-qr]")', 'the QR code');
          await control('phone', { action: 'Agree' });
          await until(shell, 'q("[data-testid=workspace]")', 'the demo workspace');
          await shell.stop({ keepHome: true });
          shell = await startShell({ home, keyring: true });
          await shell.useWindow('main');
          await until(shell, 'q("[data-testid=remembered-login]")', 'the remembered login');
          await page(shell, 'button("切換帳號").click();');
        }
        const demoDb = join(dataDir(home), `kova-${DEMO}.db`);
        const demoBefore = c.remembered ? sqlite(demoDb, 'SELECT name, is_initial FROM auth_accounts; SELECT key, value FROM user_config ORDER BY key;') : null;
        const since = (await control('requests')).at(-1)?.seq ?? 0;

        await verifyNumber(shell, c.mobile);
        const avatarError = await nameStep(shell, { name: c.user, avatarBytes: c.avatarBytes });
        const websiteError = await companyStep(shell, c);

        const accounts = (await control('workspace')).accounts;
        const accountId = Object.keys(accounts).find((id) => accounts[id].name === c.user);
        assert.ok(accountId, 'the backend knows the account by its new name');
        const db = join(dataDir(home), `kova-${accountId}.db`);
        await waitFor(() => existsSync(db) && sqlite(db, 'SELECT name FROM auth_accounts') === c.user, 'the account row with its name');
        assert.equal(sqlite(db, 'SELECT id, is_initial FROM auth_accounts'), `${accountId}|0`);
        assert.equal(sqlite(db, "SELECT value FROM user_config WHERE key = 'current_user_id'"), accountId);
        assert.equal(sqlite(db, 'SELECT count(*) FROM auth_sessions WHERE is_new_user = 0'), '1');
        const employeeAvatar = sqlite(db, 'SELECT avatar_id FROM tenant_employee_profiles');

        const log = (await control(`requests?since=${since}`)).filter((e) => e.kind === 'graphql');
        const named = log.filter((e) => e.operationName === 'UpdateAccountName');
        assert.deepEqual(named.map((e) => e.variables.request.name), [c.user]);
        const avatars = log.filter((e) => e.operationName === 'UpdateAccountAvatar');
        if (c.avatarBytes && c.avatarBytes <= MB5) {
          assert.equal(avatars.length, 1);
          assert.equal(avatars[0].files[0].size, c.avatarBytes);
          assert.match(employeeAvatar, /^avatar-/);
        } else {
          assert.equal(avatars.length, 0);
          assert.equal(employeeAvatar, '');
        }
        if (c.avatarBytes > MB5) assert.equal(avatarError, '頭像圖片大小不能超過 5MB');
        if (c.badWebsite) assert.deepEqual(websiteError, ['請確認公司網址格式是否正確', true]);

        // The profile calls went with the new account's token, and its session is the one the page now holds.
        const login = log.find((e) => e.operationName === 'LoginWithOtp');
        assert.ok(login);
        for (const e of [...named, ...avatars]) assert.notEqual(e.headers.satoken, undefined);
        // The company is added to the stored user just after the sign-in completes, while the
        // workspace may already be on screen.
        const storedUser = () => page(shell, 'return JSON.parse(localStorage.getItem("kova_auth_session")).state.user;');
        await waitFor(async () => (await storedUser())?.company !== undefined, 'the company in the stored session');
        const stored = await storedUser();
        assert.equal(stored.id, accountId);
        assert.equal(stored.name, c.user);
        assert.deepEqual(stored.company, {
          name: '晴天工作室', ...(c.website ? { website: c.website } : {}), phone: '02-23456789', address: '台北市信義路一段 1 號',
        });

        if (c.avatarBytes === 2048) {
          // After a restart the remembered screen shows the avatar the account registered with.
          await shell.stop({ keepHome: true });
          shell = await startShell({ home, keyring: true });
          await shell.useWindow('main');
          await until(shell, 'q("[data-testid=remembered-avatar]")?.complete', 'the remembered avatar');
          const shown = await page(shell, 'const img = q("[data-testid=remembered-avatar]"); return [img.src.slice(0, 22), img.naturalWidth];');
          assert.deepEqual(shown, ['data:image/png;base64,', 1]);
        }
        if (c.remembered) {
          assert.equal(sqlite(demoDb, 'SELECT name, is_initial FROM auth_accounts; SELECT key, value FROM user_config ORDER BY key;'), demoBefore);
          assert.equal(sqlite(demoDb, 'SELECT count(*) FROM auth_accounts'), '1');
          assert.equal(accounts[DEMO].name, '示範客服');
        }
      } finally {
        await shell.stop();
      }
    });
  }
});

describe('the data mode check at boot in the shell', () => {
  let backend;
  before(async () => {
    backend = await startDevBackend();
    await control('reset', {});
  });
  after(() => backend?.stop());

  it('rows cached under another mode, and their cursors, are gone after a start; settings and the account stay', async () => {
    const home = makeHome();
    let shell = await startShell({ home, keyring: true });
    try {
      await shell.useWindow('main');
      await until(shell, 'q("[data-testid=login-qr]")', 'the QR code');
      await control('phone', { action: 'Agree' });
      await until(shell, 'q("[data-testid=workspace]")', 'the workspace');
      const db = join(dataDir(home), `kova-${DEMO}.db`);
      await waitFor(() => sqlite(db, "SELECT value FROM user_config WHERE key = 'data_profile'") === 'real', 'the data profile of the session');
      await shell.stop({ keepHome: true });

      // As if the rows had been written by a build in the in-page data mode.
      sqlite(db, `UPDATE user_config SET value = 'sqlite' WHERE key = 'data_profile';
        INSERT INTO chat_rooms (id, name, status, room_type) VALUES ('room-cached', 'cached', 'new_case', 'SERVICES');
        INSERT INTO messages (id, room_id, content_type, send_time) VALUES ('msg-cached', 'room-cached', 'text', 1);
        INSERT INTO todos (id, title, status) VALUES ('todo-cached', 'cached', 'Progress');
        INSERT OR REPLACE INTO user_config (key, value, updated_at) VALUES ('sync.cursor.todos.todoList', '1700000000000', 1);`);
      shell = await startShell({ home, keyring: true });
      await shell.useWindow('main');
      await until(shell, 'q("[data-testid=remembered-login]")', 'the remembered login');
      await waitFor(() => sqlite(db, "SELECT value FROM user_config WHERE key = 'data_profile'") === 'real', 'the profile of this build');
      assert.equal(sqlite(db, 'SELECT (SELECT count(*) FROM chat_rooms) + (SELECT count(*) FROM messages) + (SELECT count(*) FROM todos)'), '0');
      assert.equal(sqlite(db, "SELECT count(*) FROM user_config WHERE key LIKE 'sync.cursor.%'"), '0');
      assert.equal(sqlite(db, "SELECT value FROM user_config WHERE key = 'current_user_id'"), DEMO);
      assert.equal(sqlite(db, 'SELECT id FROM auth_accounts'), DEMO);
    } finally {
      await shell.stop();
    }
  });
});
