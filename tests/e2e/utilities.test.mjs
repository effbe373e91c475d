// The desktop utilities in the real program: opening paths through the desktop's default
// handlers (a recording handler registered in mimeapps.list), sharing text and images through the
// X clipboard (read back with xclip), media files for upload, the update installer from a
// loopback HTTPS server, and the mini-app bridge in frames of the main window.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createServer } from 'node:http';
import { createServer as createTcpServer } from 'node:net';
import { mkdirSync, readFileSync, writeFileSync, symlinkSync } from 'node:fs';
import { join } from 'node:path';
import { BACKEND_PORT } from './lib/dev_backend.mjs';
import { homeWithRecorder } from './lib/opener.mjs';
import { canMountPrivately, startTlsServer, trustingWrapper } from './lib/installer_peers.mjs';
import { startShell, waitFor } from './lib/shell.mjs';
import { findWindow, requestClose } from './lib/x11.mjs';

const PNG_1X1 = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==';
const REFUSED = '打开路径失败: only http, https, mailto and tel addresses and files in the download folder are opened';

function clipboard(target) {
  const args = ['-selection', 'clipboard', '-o', ...(target ? ['-t', target] : [])];
  return execFileSync('xclip', args, { timeout: 10000 });
}

describe('opening, sharing and reading files', () => {
  let shell;
  let desktop;
  before(async () => {
    desktop = homeWithRecorder();
    shell = await startShell({ home: desktop.home });
    await shell.useWindow('main');
  });
  after(() => shell?.stop());

  it('opens web addresses and files in the download folder with the default handler, and nothing else', async () => {
    const file = join(desktop.home.env.HOME, 'Downloads', 'notes 1.txt');
    writeFileSync(file, 'notes');
    const elsewhere = join(desktop.home.root, 'secret.txt');
    writeFileSync(elsewhere, 'secret');
    symlinkSync(elsewhere, join(desktop.home.env.HOME, 'Downloads', 'report.txt'));
    assert.deepEqual(await shell.invoke('open_path', { path: 'https://example.com/a?b=1' }), { value: null });
    assert.deepEqual(await shell.invoke('open_path', { path: file }), { value: null });
    await waitFor(() => desktop.opened().split('\n').length === 3, 'both opens recorded');
    assert.equal(desktop.opened(), `https://example.com/a?b=1\n${file}\n`);
    const refused = [
      '-foo', 'notes.txt', 'file:///', 'javascript:alert(1)', join(desktop.home.env.HOME, 'Downloads', 'missing.txt'),
      // Existing files the program did not save: named directly, through a link in the download folder, or by climbing out of it.
      elsewhere, '/etc/hostname', join(desktop.home.env.HOME, 'Downloads', 'report.txt'), join(desktop.home.env.HOME, 'Downloads', '..', '..', 'secret.txt'),
    ];
    for (const path of refused) {
      assert.deepEqual(await shell.invoke('open_path', { path }), { rejected: REFUSED }, path);
    }
    assert.equal(desktop.opened(), `https://example.com/a?b=1\n${file}\n`);
  });

  it('shares text through the clipboard', async () => {
    assert.deepEqual(await shell.invoke('share_text', { title: '分享消息', text: '[位置] 台北市' }), { value: null });
    assert.equal(clipboard().toString(), '分享消息\n[位置] 台北市');
    assert.deepEqual(await shell.invoke('share_text', { title: '', text: 'only the text' }), { value: null });
    assert.equal(clipboard().toString(), 'only the text');
  });

  it('puts a PNG on the clipboard, and refuses a 60-megapixel one', async () => {
    assert.deepEqual(await shell.invoke('write_image_clipboard', { image_base64: PNG_1X1, imageBase64: PNG_1X1 }), { value: null });
    const png = clipboard('image/png');
    assert.equal(png.subarray(0, 8).toString('hex'), '89504e470d0a1a0a');
    assert.equal(png.readUInt32BE(16), 1);
    assert.equal(png.readUInt32BE(20), 1);
    const header = Buffer.from('89504e470d0a1a0a0000000d49484452', 'hex');
    const size = Buffer.alloc(13);
    size.writeUInt32BE(8000, 0);
    size.writeUInt32BE(7500, 4);
    size.set([8, 6, 0, 0, 0], 8);
    const huge = Buffer.concat([header, size]).toString('base64');
    assert.deepEqual(await shell.invoke('write_image_clipboard', { imageBase64: huge }), {
      rejected: 'the image is too large: 8000x7500 pixels, at most 50000000',
    });
    assert.deepEqual(await shell.invoke('write_image_clipboard', {}), { rejected: 'missing image_base64' });
  });

  it('opens the desktop file dialog with the page\'s options, and answers null when it is closed', async () => {
    await shell.evaluate(`
      window.__picked = 'pending';
      window.__KOVA_INTERNALS__.invoke('plugin:dialog|open', { options: {
        title: 'Pick a picture', multiple: false, directory: false,
        filters: [{ name: 'Images', extensions: ['png', 'JPG'] }, { name: 'Videos', extensions: ['mp4'] }],
      } }).then((value) => (window.__picked = value), (error) => (window.__picked = 'rejected: ' + error));
    `);
    const dialog = await waitFor(() => findWindow(shell.pid, 'Pick a picture'), 'the file dialog');
    assert.equal((await shell.evaluate('return window.__picked;')).value, 'pending');
    requestClose(dialog.id);
    await waitFor(async () => (await shell.evaluate('return window.__picked;')).value !== 'pending', 'the dialog to answer');
    assert.equal((await shell.evaluate('return window.__picked;')).value, null);
  });

  it('reads a picked media file, and refuses a link to something else', async () => {
    const photo = join(desktop.home.root, 'Photo.JPG');
    writeFileSync(photo, Buffer.from([0xff, 0xd8, 0xff, 0x00]));
    const link = join(desktop.home.root, 'x.png');
    symlinkSync('/etc/hostname', link);
    assert.deepEqual(await shell.invoke('read_media_file_for_upload', { path: photo }), {
      value: { name: 'Photo.JPG', mimeType: 'image/jpeg', size: 4, extension: 'jpg', base64: '/9j/AA==' },
    });
    assert.deepEqual(await shell.invoke('read_media_file_for_upload', { path: link }), {
      rejected: '不支持的媒體文件：缺少副檔名',
    });
  });
});

describe('update installer', () => {
  let shell;
  let desktop;
  let server;
  let trusting;
  let update;
  before(async () => {
    desktop = homeWithRecorder();
    server = await startTlsServer(desktop.home.root);
    trusting = trustingWrapper(desktop.home.root, server.cert);
    update = join(desktop.home.env.HOME, 'Downloads', 'KovaDesktop', 'update');
    mkdirSync(update, { recursive: true });
    writeFileSync(join(update, 'kova.deb'), 'earlier installer');
    if (!canMountPrivately()) return;
    shell = await startShell({ home: desktop.home, binary: trusting.wrapper });
    await shell.useWindow('main');
  });
  after(async () => {
    await shell?.stop();
    server?.stop();
  });

  it('keeps the earlier installer and runs on after a refused or failed download', async (t) => {
    if (!shell) return t.skip('no private mount namespace for the test certificate');
    for (const [url, rejected] of [
      [`${server.origin}/kova.deb`, '下载安装包失败：HTTP status 404'],
      [server.origin.replace('https:', 'http:') + '/kova.deb', `下载安装包失败：only https downloads are allowed: ${server.origin.replace('https:', 'http:')}/kova.deb`],
    ]) {
      assert.deepEqual(await shell.invoke('download_and_open_update_installer', { url, version: '1.0.5' }), { rejected });
    }
    assert.equal(readFileSync(join(update, 'kova.deb'), 'utf8'), 'earlier installer');
    assert.deepEqual(execFileSync('ls', ['-A', update]).toString(), 'kova.deb\n');
    assert.ok(shell.isRunning());
    assert.equal(desktop.opened(), '');
  });

  it('answers the database while a download is held', async (t) => {
    if (!shell) return t.skip('no private mount namespace for the test certificate');
    // Accepts the connection and never speaks: the download waits in its TLS handshake.
    const sockets = [];
    const silent = createTcpServer((socket) => sockets.push(socket));
    await new Promise((done) => silent.listen(0, '127.0.0.1', done));
    const held = `https://127.0.0.1:${silent.address().port}/kova.deb`;
    const outcome = await shell.evaluate(`
      const bridge = window.__KOVA_INTERNALS__;
      window.__download = 'pending';
      bridge.invoke('download_and_open_update_installer', { url: args[0], version: '1' })
        .then(() => (window.__download = 'resolved'), (e) => (window.__download = String(e)));
      await new Promise((r) => setTimeout(r, 0));
      const written = await bridge.invoke('db_execute', { sql: 'CREATE TABLE IF NOT EXISTS e2e_held (n INTEGER)', params: [] });
      const rows = await bridge.invoke('db_query', { sql: 'SELECT 7 AS n', params: [] });
      return { written: written !== undefined, rows, download: window.__download };
    `, [held]);
    assert.deepEqual(outcome.value, { written: true, rows: [{ n: 7 }], download: 'pending' });
    silent.close();
    for (const socket of sockets) socket.destroy();
    await waitFor(async () => (await shell.evaluate('return window.__download;')).value !== 'pending', 'the held download to end');
    assert.match((await shell.evaluate('return window.__download;')).value, /^下载安装包失败：/);
  });

  it('saves a Debian package, hands it to the package installer and ends the program', async (t) => {
    if (!shell) return t.skip('no private mount namespace for the test certificate');
    writeFileSync(join(server.files, 'KovaDesktop 1.0.6.deb'), '!<arch>\ndebian-binary');
    const url = `${server.origin}/KovaDesktop%201.0.6.deb?token=x#y`;
    const saved = join(update, 'KovaDesktop_1.0.6.deb');
    assert.deepEqual(await shell.invoke('download_and_open_update_installer', { url, version: '1.0.6' }), {
      value: { path: saved, fileName: 'KovaDesktop_1.0.6.deb' },
    });
    await waitFor(() => desktop.opened() === `${saved}\n`, 'the package handed to the installer');
    await waitFor(() => !shell.isRunning(), 'the program to end');
    await waitFor(() => trusting.exitStatus() !== null, 'the exit status');
    assert.equal(trusting.exitStatus(), '0');
    assert.equal(readFileSync(saved, 'utf8'), '!<arch>\ndebian-binary');
  });
});

describe('mini-app bridge in the main window', () => {
  let shell;
  let site;
  before(async () => {
    site = createServer((request, response) => {
      response.writeHead(200, { 'content-type': 'text/html' });
      response.end('<!doctype html><meta charset="utf-8"><p>mini-app</p>');
    });
    // The pages may embed frames only from TLS sites and the configured backend: the mini-app
    // stands in on the development backend's address (no backend runs during these tests).
    await new Promise((done) => site.listen(BACKEND_PORT, '127.0.0.1', done));
    shell = await startShell();
    await shell.useWindow('main');
  });
  after(async () => {
    await shell?.stop();
    site?.close();
  });

  it('gives a loopback mini-app frame KovaAPI, which ignores an answer forged by a sibling frame', async () => {
    const origin = `http://127.0.0.1:${site.address().port}`;
    // The main page stands in for the mini-app host: it records requests and answers when told.
    await shell.evaluate(`
      window.__requests = [];
      window.addEventListener('message', (event) => {
        if (event.data && event.data.__kovaNuboBridge === true && event.data.type === 'request') {
          window.__requests.push(event.data);
          window.__requester = event.source;
        }
      });
      for (const name of ['app', 'sibling']) {
        const frame = document.createElement('iframe');
        frame.src = args[0] + '/' + name + '.html';
        await new Promise((resolve) => { frame.onload = resolve; document.body.appendChild(frame); });
      }
    `, [origin]);
    await shell.session.switchToFrame(0);
    const kinds = await shell.evaluate(`
      window.__answers = [];
      window.KovaAPI.request('getUser', { openId: 'u-1' }, 'cb-1').then((answer) => window.__answers.push(answer));
      return [typeof window.KovaAPI, Object.keys(window.KovaAPI).length, typeof window.__KOVA_INTERNALS__];
    `);
    assert.deepEqual(kinds.value, ['object', 27, 'undefined']);
    await shell.session.switchToFrame(null);
    await waitFor(async () => (await shell.evaluate('return window.__requests.length;')).value === 1, 'the request in the host');
    await shell.session.switchToFrame(1);
    await shell.evaluate(`
      window.parent.frames[0].postMessage({ __kovaNuboBridge: true, type: 'response', callbackId: 'cb-1', response: { code: 'forged' } }, '*');
    `);
    await shell.session.switchToFrame(null);
    await shell.evaluate(`
      window.__requester.postMessage({ __kovaNuboBridge: true, type: 'response', callbackId: 'cb-1', response: { code: '0', from: 'host' } }, '*');
    `);
    await shell.session.switchToFrame(0);
    await waitFor(async () => (await shell.evaluate('return window.__answers.length;')).value === 1, 'the answer in the frame');
    assert.deepEqual((await shell.evaluate('return window.__answers;')).value, [{ code: '0', from: 'host' }]);
    await shell.session.switchToFrame(null);
  });
});
