// Media in a chat window of the real program: a click on a picture shows it in the preview (Escape
// closes the preview and leaves the window), a PDF shows in a sandboxed frame, any other file goes to
// the desktop's handler. Addresses in a customer's message are remote data: a File or Video naming a
// local path, or a file id whose download address leads to one, opens nothing and says so. A "PDF" whose
// address serves a page with a script stays in its sandboxed frame: the script reaches neither the
// workspace, nor the bridge, nor the window's address.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { solidPng } from '../fake-backend/lib/png.mjs';
import { startChatShell } from './lib/chat_shell.mjs';
import { BACKEND, control } from './lib/dev_backend.mjs';
import { homeWithRecorder } from './lib/opener.mjs';
import { clickWhenUncovered, waitFor } from './lib/shell.mjs';

const ROOM = 'room-svc-3';
const ESCAPE = '\uE00C';
const base64 = (bytes) => Buffer.from(bytes).toString('base64');
// The marker its script leaves on the backend once it runs, and what it then tries: the workspace's
// document and bridge, the window's address, a new window, and a message to the workspace.
const RAN = '/base/attachment/v1/file/download/redirect/url/hostile-pdf-ran';
const HOSTILE_PAGE = `<!doctype html><title>pdf</title><script>
  new Image().src = '${BACKEND}${RAN}';
  const tries = [
    () => { parent.document.body.dataset.owned = '1'; },
    () => parent.__KOVA_INTERNALS__.invoke('open_path', { path: '${BACKEND}/files/owned' }),
    () => { top.location.href = '${BACKEND}/files/owned'; },
    () => window.open('${BACKEND}/files/owned'),
    () => parent.postMessage({ cmd: 'open_path', path: '${BACKEND}/files/owned' }, '*'),
  ];
  for (const attempt of tries) { try { attempt(); } catch (e) {} }
</script>`;

describe('media previews and opening files', () => {
  let chat;
  let desktop;
  let secret;
  let hostile;
  const bubbles = {};

  const customerSends = async (name, body) => {
    const { message } = await control('customer-writes', { roomId: ROOM, ...body });
    bubbles[name] = message.id;
    return message;
  };
  const bubble = (name) => `[data-testid="chat-window-${ROOM}"] [data-message-id="${bubbles[name]}"]`;
  const toastShows = (words) => chat.page('return [...document.querySelectorAll("[data-sonner-toast]")].some((t) => t.textContent.includes(args[0]));', [words]);


  before(async () => {
    desktop = homeWithRecorder();
    // A file that exists on the agent's machine, outside anything the program saved.
    secret = join(desktop.home.root, 'secret.txt');
    writeFileSync(secret, 'the agent\'s own file');
    chat = await startChatShell({
      home: desktop.home,
      prepare: async () => {
        await customerSends('picture', { image: { name: 'photo.png', mimeType: 'image/png', width: 64, height: 48, data: base64(solidPng(64, 48, [220, 40, 40])) } });
        await customerSends('pdf', { file: { name: '合約.pdf', mimeType: 'application/pdf', size: 8, data: base64('%PDF-1.4\n') } });
        await customerSends('zip', { file: { name: 'logs.zip', mimeType: 'application/zip', size: 4, data: base64('PK\u0003\u0004') } });
        await customerSends('localFile', { file: { name: 'report.txt', url: secret } });
        await customerSends('localVideo', { video: { name: 'clip.mp4', url: secret } });
        await customerSends('redirectedFile', { file: { name: 'invoice.txt', fileId: 'redirected-to-disk' } });
        hostile = await customerSends('hostilePdf', { file: { name: '發票.pdf', mimeType: 'application/pdf', size: 9, data: base64('%PDF-1.4\n') } });
      },
    });
    // What the backend hands out for that "PDF" is a page with a script reaching for the workspace.
    const { fileId } = typeof hostile.content === 'string' ? JSON.parse(hostile.content) : hostile.content;
    const hostilePath = `/files/${fileId}`;
    await control('fault', { match: { path: hostilePath }, status: 200, body: HOSTILE_PAGE, contentType: 'text/html' });
    // The backend's download address for that file id names a path on the agent's machine.
    await control('fault', {
      match: { path: '/base/attachment/v1/file/download/redirect/url/redirected-to-disk' },
      status: 200, body: JSON.stringify({ success: true, data: { url: secret } }), contentType: 'application/json',
    });
    await chat.openWindow(ROOM);
    await waitFor(() => chat.has(bubble('redirectedFile')), 'the customer\'s messages in the window', 60000);
  });
  after(() => chat?.stop());

  it('shows a clicked picture in the preview, and Escape closes only the preview', async () => {
    await waitFor(() => chat.has(`${bubble('picture')} [data-testid="message-list-image"] img`), 'the picture bubble');
    await chat.shell.session.click(`${bubble('picture')} [data-testid="message-list-image"] img`);
    await waitFor(() => chat.has('[data-testid="media-preview-dialog"][data-preview-type="image"] img'), 'the picture preview');
    await waitFor(
      () => chat.page('const img = document.querySelector(\'[data-testid="media-preview-dialog"] img\'); return img.complete && img.naturalWidth;').then((w) => w === 64),
      'the picture drawn in the preview',
    );
    assert.equal(await chat.textOf('[data-testid="media-preview-dialog"] h2'), '圖片預覽');

    await chat.shell.session.sendKeys('[data-testid="media-preview-dialog"]', ESCAPE);
    await waitFor(async () => !(await chat.has('[data-testid="media-preview-dialog"]')), 'the preview closed');
    assert.equal(await chat.has(chat.windowOf(ROOM)), true, 'the chat window stays');
  });

  it('shows a PDF in a sandboxed frame of its web address', async () => {
    await chat.shell.session.click(`${bubble('pdf')} [data-testid="message-list-file"] button`);
    const frame = '[data-testid="media-preview-dialog"][data-preview-type="pdf"] iframe';
    await waitFor(() => chat.has(frame), 'the PDF preview');
    const { sandbox, src } = await chat.page('const f = document.querySelector(args[0]); return { sandbox: f.getAttribute("sandbox"), src: f.src };', [frame]);
    assert.equal(sandbox, 'allow-scripts', 'scripts of the document never run as the application');
    assert.match(src, new RegExp(`^${BACKEND}/files/`));
    assert.equal(await chat.textOf('[data-testid="media-preview-dialog"] h2'), '合約.pdf');
    await chat.shell.session.sendKeys('[data-testid="media-preview-dialog"]', ESCAPE);
    await waitFor(async () => !(await chat.has('[data-testid="media-preview-dialog"]')), 'the preview closed');
  });

  it("a PDF whose address serves a hostile page keeps its script in the sandboxed frame", async () => {
    const before = desktop.opened();
    await chat.page('document.querySelector(args[0]).scrollIntoView({ block: "center" }); return true;', [`${bubble('hostilePdf')} [data-testid="message-list-file"] button`]);
    await chat.shell.session.click(`${bubble('hostilePdf')} [data-testid="message-list-file"] button`);
    await waitFor(() => chat.has('[data-testid="media-preview-dialog"][data-preview-type="pdf"] iframe'), 'the PDF preview');
    // The script did run, in its frame, so every reach below was tried.
    await waitFor(async () => (await control('requests')).some((entry) => entry.path === RAN), 'the page\'s script run');
    await new Promise((done) => setTimeout(done, 1000));
    assert.equal(await chat.page('return location.origin + location.pathname;'), 'kova://localhost/index.html', 'the workspace stays where it was');
    assert.equal(await chat.page('return document.body.dataset.owned ?? null;'), null, 'the workspace document is out of its reach');
    assert.equal(desktop.opened(), before, 'nothing reached the desktop');
    assert.equal(await chat.has('[data-testid="media-preview-dialog"][data-preview-type="pdf"]'), true, 'the preview is still the frame');
    assert.equal(await chat.page('return document.querySelector(args[0]).getAttribute("sandbox");', ['[data-testid="media-preview-dialog"] iframe']), 'allow-scripts');
    await chat.shell.session.sendKeys('[data-testid="media-preview-dialog"]', ESCAPE);
    await waitFor(async () => !(await chat.has('[data-testid="media-preview-dialog"]')), 'the preview closed');
  });

  it('hands any other file to the desktop by its web address', async () => {
    await clickWhenUncovered(chat.shell, `${bubble('zip')} [data-testid="message-list-file"] button`);
    await waitFor(() => desktop.opened().includes(`${BACKEND}/files/`), 'the file handed to the desktop');
    assert.equal(desktop.opened().trim().split('\n').length, 1);
  });

  const attacks = [
    ['a File naming a local path', 'localFile', '[data-testid="message-list-file"] button'],
    ['a Video naming a local path', 'localVideo', '[data-testid="message-list-video"]'],
    ['a File whose download address leads to a local path', 'redirectedFile', '[data-testid="message-list-file"] button'],
  ];
  for (const [what, name, target] of attacks) {
    it(`opens nothing for ${what} and says the file cannot be opened`, async () => {
      const before = desktop.opened();
      await waitFor(async () => !(await toastShows('打開檔案失敗')), 'the last refusal gone');
      // In view, as the agent would have it before clicking (the window shows the newest rows at the bottom).
      await chat.page('document.querySelector(args[0]).scrollIntoView({ block: "center" }); return true;', [`${bubble(name)} ${target}`]);
      await chat.shell.session.click(`${bubble(name)} ${target}`);
      await waitFor(() => toastShows('打開檔案失敗'), 'the refusal');
      assert.equal(await chat.has('[data-testid="media-preview-dialog"]'), false);
      assert.equal(desktop.opened(), before, 'nothing reached the desktop');
      assert.equal(await chat.page('return location.origin + location.pathname;'), 'kova://localhost/index.html');
    });
  }
});
