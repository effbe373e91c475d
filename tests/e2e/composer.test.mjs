// The composer of a chat window on the messages page, in the real shell against the development backend:
// its keys (Enter sends once, Shift+Enter and an input method's Enter do not), a refused send keeping its
// text and its resend replacing the failed message, a picture picked in the desktop's file dialog and
// uploaded with progress, files from "附件", cancelled and refused uploads, stickers, a voice message
// recorded from WebKit's mock microphone, and the microphone refused outside the application's own page.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { BACKEND, control, startDevBackend } from './lib/dev_backend.mjs';
import { chooseInFileDialog } from './lib/file_dialog.mjs';
import { signInByPhone } from './lib/signed_in.mjs';
import { makeHome, startShell, waitFor } from './lib/shell.mjs';
import { encodePng } from '../fake-backend/lib/png.mjs';
import { findWindow } from './lib/x11.mjs';

const ROOM = 'room-person-1';
const WINDOW = `[data-testid="chat-window-${ROOM}"]`;
const INPUT = `${WINDOW} [data-testid="composer-input"]`;
const inWindow = (testId) => `${WINDOW} [data-testid="${testId}"]`;
// The window's emoji and sticker picker lies on the pop-over layer, outside the window's own elements.
const PICKER = `[data-picker-room="${ROOM}"]`;
const inPicker = (testId) => `${PICKER} [data-testid="${testId}"]`;

/** A noisy RGB picture of a few megabytes, so its upload reports progress on its way. */
function noisyPng(width, height) {
  const rowBytes = 1 + width * 3;
  const raw = Buffer.alloc(rowBytes * height);
  let seed = 11;
  for (let y = 0; y < height; y++) {
    for (let i = 1; i < rowBytes; i++) {
      seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
      raw[y * rowBytes + i] = seed >>> 24;
    }
  }
  return encodePng(width, height, raw, { alpha: false, level: 1 });
}

describe('the composer of a chat window', () => {
  const home = makeHome();
  let backend;
  let shell;
  const page = async (body, args = []) => {
    const answer = await shell.evaluate(`const chat = () => window.__kovaAutomation.chatStore().getState(); ${body}`, args);
    assert.equal(answer.rejected, undefined, answer.rejected);
    return answer.value;
  };
  const requests = async (operationName) => (await control('requests')).filter((e) => e.kind === 'graphql' && e.operationName === operationName);
  const contentOf = (content) => (typeof content === 'string' ? JSON.parse(content) : content ?? null);
  const sentContents = async () => (await requests('SendMessage')).map((e) => ({ type: e.variables?.request?.type, content: contentOf(e.variables?.request?.content), id: e.variables?.request?.id }));
  const uploads = async () => (await control('requests')).filter((e) => e.kind === 'rest' && e.path === '/base/attachment/v2/message/upload' && e.files);
  const shows = async (selector) => page('return document.querySelector(args[0]) !== null;', [selector]);
  const count = (selector) => page('return document.querySelectorAll(args[0]).length;', [selector]);
  const inputValue = () => page('return document.querySelector(args[0]).value;', [INPUT]);
  const listText = () => page('return document.querySelector(args[0])?.textContent ?? "";', [inWindow('message-list')]);
  const toastShown = (text) => page('return [...document.querySelectorAll("[data-sonner-toast]")].some((t) => t.textContent.includes(args[0]));', [text]);
  const uploadRows = () => page('return [...document.querySelectorAll(args[0])].map((row) => row.dataset.uploadStatus);', [inWindow('message-list-upload')]);
  /** Presses the button labelled `label` inside the first element that `selector` finds. */
  const press = (selector, label) =>
    page(
      `const button = [...document.querySelector(args[0])?.querySelectorAll('button') ?? []].find((b) => b.textContent.trim() === args[1]);
       if (!button) return false;
       button.click();
       return true;`,
      [selector, label],
    );
  /** Chooses files for one of the composer's page file inputs, as the page's file dialog would. */
  const chooseFiles = (testId, files) =>
    page(
      `const input = document.querySelector(args[0]);
       const data = new DataTransfer();
       for (const f of args[1]) data.items.add(new File([new Uint8Array(f.size).fill(7)], f.name, { type: f.type }));
       input.files = data.files;
       input.dispatchEvent(new Event('change', { bubbles: true }));
       return input.files.length;`,
      [inWindow(testId), files],
    );

  before(async () => {
    backend = await startDevBackend();
    await control('reset', {});
    // A Secret Service with an open keyring: without one, signing in makes the keyring ask for a new password
    // in a window that takes the keyboard from the file dialog.
    shell = await startShell({ home, keyring: true });
    await signInByPhone(shell);
    await waitFor(async () => (await shell.evaluate('return typeof window.__kovaAutomation?.chatStore;')).value === 'function', 'the chat store');
    await waitFor(() => shows('[data-testid="messages-view"]'), 'the messages page', 60000);
    const row = `[data-testid="room-list-row"][data-room-id="${ROOM}"]`;
    await waitFor(() => shows(row), 'the room in the list', 60000);
    await shell.session.click(`${row} [data-testid="room-list-row-title"]`);
    await waitFor(() => shows(INPUT), 'the composer of the room’s window');
  });
  after(async () => {
    await shell?.stop();
    await backend?.stop();
  });

  it('records a voice message from the mock microphone, uploads it and sends the uploaded address', async () => {
    try {
      // The engine answers a page's capture request only while the page has the focus, as it has when a
      // person clicks in the window; a click by automation leaves the focus where it was (the window
      // manager may have given it to nothing yet), and the request would wait for the focus forever.
      execFileSync('xdotool', ['windowactivate', '--sync', findWindow(shell.pid, 'KovaDesktop').id], { stdio: 'ignore' });
      await waitFor(() => page('return document.hasFocus();'), 'the window focused');
      // Every stream the page opens is kept here, so the test can see whether its tracks were stopped.
      await page(`window.__streams = [];
        const open = navigator.mediaDevices.getUserMedia.bind(navigator.mediaDevices);
        navigator.mediaDevices.getUserMedia = async (c) => { const s = await open(c); window.__streams.push(s); return s; };`);
      const liveTracks = () => page('return window.__streams.flatMap((s) => s.getTracks()).filter((t) => t.readyState === "live").length;');
      // An error shows for a moment only: every text it showed is kept, so a slow poll cannot miss it.
      await page(`window.__voiceErrors = [];
        new MutationObserver(() => { const e = document.querySelector(args[0]); if (e) window.__voiceErrors.push(e.textContent); })
          .observe(document.body, { childList: true, subtree: true, characterData: true });`, [inWindow('composer-voice-error')]);
      await waitFor(() => shows(inWindow('composer-voice')), 'the voice button of an empty input');
      // The toasts of the earlier tests sit over the composer's corner until they go.
      await waitFor(async () => !(await shows('[data-sonner-toast]')), 'no toast over the buttons');
      // A recording under a second is refused; on a busy machine the stop click alone can take longer,
      // so the page's clock stands still for this first, short one.
      await page('window.__realNow = Date.now; const at = Date.now(); Date.now = () => at;');
      await shell.session.click(inWindow('composer-voice'));
      await waitFor(async () => (await liveTracks()) === 1, 'the microphone open').catch(async (e) => {
        throw new Error(`${e.message}: the page ${JSON.stringify(await page('return { visible: document.visibilityState, focus: document.hasFocus(), errors: window.__voiceErrors, streams: window.__streams.length, stop: !!document.querySelector(args[0]), voice: !!document.querySelector(args[1]), toasts: [...document.querySelectorAll("[data-sonner-toast]")].map((t) => t.textContent), bar: document.querySelector(args[2])?.parentElement?.textContent };', [inWindow('composer-voice-stop'), inWindow('composer-voice'), inWindow('composer-input')]))}`);
      });
      await shell.session.click(inWindow('composer-voice-stop'));
      await waitFor(async () => (await page('return window.__voiceErrors;')).includes('說話時間太短'), 'the short recording refused');
      await page('Date.now = window.__realNow;');
      assert.equal(await liveTracks(), 0, 'the microphone is closed after a short recording');

      await shell.session.click(inWindow('composer-voice'));
      await waitFor(async () => (await page('return document.querySelector(args[0])?.textContent ?? "";', [inWindow('composer-voice-elapsed')])) >= '0:01', 'a second recorded');
      await shell.session.click(inWindow('composer-voice-stop'));
      await waitFor(() => shows(inWindow('composer-voice-ready')), 'the recording waiting');
      assert.equal(await liveTracks(), 0, 'the microphone is closed once stopped');
      await shell.session.click(inWindow('composer-voice-send'));
      await waitFor(async () => (await sentContents()).some((s) => s.type === 'Voice'), 'the voice message');
      const sent = (await sentContents()).find((s) => s.type === 'Voice');
      assert.match(sent.content.url, new RegExp(`^${BACKEND}/files/`), 'sent with the uploaded address');
      assert.ok(sent.content.duration >= 1, JSON.stringify(sent.content));
      const upload = (await uploads()).find((u) => u.fields.messageType === 'Voice');
      assert.match(upload.files[0].filename, /^voice-\d+\.(webm|mp4|audio)$/);
      const stored = await page('return (chat().messages[args[0]] ?? []).filter((m) => m.type === "voice").map((m) => m.attachment?.fileUrl);', [ROOM]);
      assert.equal(stored.some((url) => String(url).startsWith('blob:')), false, `no page address kept: ${stored}`);
    } finally {
      // Whatever happened to the recording, the composer comes back for the tests after this one.
      for (const leave of ['composer-voice-cancel-recording', 'composer-voice-discard']) {
        if (await shows(inWindow(leave))) await shell.session.click(inWindow(leave));
      }
      await waitFor(() => shows(INPUT), 'the composer input back');
    }
  });

  it('makes a new line on Shift+Enter and on an input method’s Enter, and sends once on Enter', async () => {
    await shell.session.sendKeys(INPUT, '第一行\uE008\uE007');
    await shell.session.sendKeys(INPUT, '第二行');
    assert.equal(await inputValue(), '第一行\n第二行');
    // The Enter that ends an input method's composition arrives composing (WebKit also gives key code 229).
    const prevented = await page(
      `const event = new KeyboardEvent('keydown', { key: 'Enter', keyCode: 229, isComposing: true, bubbles: true, cancelable: true });
       document.querySelector(args[0]).dispatchEvent(event);
       return event.defaultPrevented;`,
      [INPUT],
    );
    assert.equal(prevented, false, 'the input method keeps its Enter');
    assert.equal(await inputValue(), '第一行\n第二行');

    await shell.session.sendKeys(INPUT, '\uE007');
    await waitFor(async () => (await inputValue()) === '', 'the input emptied once the message is stored');
    const mine = () => page('return (chat().messages[args[0]] ?? []).filter((m) => m.text === "第一行\\n第二行").map((m) => m.status);', [ROOM]);
    await waitFor(async () => (await mine()).join() === 'sent', 'the message sent');
    await waitFor(async () => (await listText()).includes('第二行'), 'the bubble in the window');
    const sends = (await sentContents()).filter((s) => s.content?.text?.startsWith('第一行'));
    assert.deepEqual(sends.map((s) => s.content.text), ['第一行\n第二行'], 'the backend got the text once, with its line break');
  });

  it('a send the backend refuses keeps its text, and the resend replaces the failed message only once it is stored', async () => {
    const TEXT = '這條先被拒絕';
    // A list taller than the window, so that the failed message's retry line has to be scrolled to.
    const LONG = `${'一段很長的說明文字，'.repeat(120)}說明完畢`;
    await shell.session.sendKeys(INPUT, `${LONG}\uE007`);
    await waitFor(async () => (await listText()).includes('說明完畢'), 'the long message in the window');
    // Stored with the backend's time first, so that the refused message comes after it.
    const longStatus = () => page('return (chat().messages[args[0]] ?? []).filter((m) => m.text === args[1]).map((m) => m.status).join();', [ROOM, LONG]);
    await waitFor(async () => (await longStatus()) === 'sent', 'the long message sent');
    await control('fault', { match: { operationName: 'SendMessage' }, status: 500, body: '{"errors":[{"message":"refused"}]}', times: 1 });
    await shell.session.sendKeys(INPUT, `${TEXT}\uE007`);
    await waitFor(() => shows(inWindow('message-list-failed')), 'the failed bubble');
    // The agent at the bottom sees the line that says so, with its buttons, without scrolling.
    const retryLineShown = () => page(`const line = document.querySelector(args[0]).getBoundingClientRect();
      const box = document.querySelector(args[1]).getBoundingClientRect();
      return line.height > 0 && line.top >= box.top && line.bottom <= box.bottom + 1;`, [inWindow('message-list-failed'), inWindow('message-list-scroller')]);
    await waitFor(retryLineShown, 'the retry line of the failed message in view');
    await waitFor(async () => (await inputValue()) === TEXT, 'the text back in the input');
    const [refused] = (await sentContents()).filter((s) => s.content?.text === TEXT);
    assert.ok(refused, 'the backend was asked once');

    // Every state of the store from the click on: the message is held in exactly one copy throughout.
    await page(`window.__copies = [];
      window.__kovaAutomation.chatStore().subscribe((s) => window.__copies.push((s.messages[args[0]] ?? []).filter((m) => m.text === args[1]).length));`, [ROOM, TEXT]);
    assert.equal(await press(inWindow('message-list-failed'), '重發'), true, 'the resend button');
    const statuses = () => page('return (chat().messages[args[0]] ?? []).filter((m) => m.text === args[1]).map((m) => m.status);', [ROOM, TEXT]);
    await waitFor(async () => (await statuses()).join() === 'sent', 'the resent message stored as sent');
    await waitFor(async () => !(await shows(inWindow('message-list-failed'))), 'the failed bubble gone');
    const copies = await page('return window.__copies;');
    assert.ok(copies.length > 0 && copies.every((n) => n === 1), `one copy held all along: ${copies}`);
    const attempts = (await sentContents()).filter((s) => s.content?.text === TEXT);
    assert.deepEqual(attempts.map((s) => s.id), [refused.id, refused.id], 'the resend went under the same id');

    // The text kept in the input is the agent's: clearing it is their choice.
    await shell.session.sendKeys(INPUT, '\uE009a\uE000\uE003');
    await waitFor(async () => (await inputValue()) === '', 'the input cleared');
  });

  it('uploads a file from "附件" and sends it as a file message with the uploaded address', async () => {
    await chooseFiles('composer-file-input', [{ name: 'report.pdf', type: 'application/pdf', size: 2048 }]);
    await waitFor(async () => (await sentContents()).some((s) => s.type === 'File'), 'the file message');
    const [upload] = (await uploads()).filter((u) => u.files.some((f) => f.filename === 'report.pdf'));
    assert.ok(upload, 'the file was uploaded');
    assert.equal(upload.fields.messageType, 'File');
    const sent = (await sentContents()).find((s) => s.type === 'File');
    assert.match(sent.content.url, new RegExp(`^${BACKEND}/files/`));
    assert.equal(sent.content.name, 'report.pdf');
    assert.ok(sent.id.startsWith(`chat-upload-${ROOM}-`), sent.id);
    await waitFor(async () => (await uploadRows()).length === 0, 'the placeholder replaced by the message');
    await waitFor(async () => (await listText()).includes('report.pdf'), 'the file bubble in the window');
  });

  it('refuses a PDF chosen through "發送圖片"', async () => {
    await chooseFiles('composer-media-input', [{ name: 'report.pdf', type: 'application/pdf', size: 10 }]);
    assert.equal(await shows(inWindow('composer-tray')), false);
    await chooseFiles('composer-media-input', [{ name: 'photo.png', type: 'image/png', size: 10 }]);
    await waitFor(() => shows(inWindow('composer-tray')), 'the tray with the picture');
    await shell.session.click(inWindow('composer-tray-clear'));
    await waitFor(async () => !(await shows(inWindow('composer-tray'))), 'the tray cleared');
  });

  it('sends a sticker once its package is downloaded, and refuses an archive out of bounds', async () => {
    const downloads = async (id) => (await control('requests')).filter((e) => e.kind === 'rest' && e.path === `/base/sticker/package/v1/download/${id}`);
    await shell.session.click(inWindow('composer-emoji-button'));
    await waitFor(async () => (await count(inPicker('composer-picker-tab-package'))) === 2, 'the package tabs');
    assert.equal(await count(inPicker('composer-emoji')), 142);
    await shell.session.click(`${PICKER} [data-package-id="pkg-cats"]`);
    await waitFor(() => shows(inPicker('composer-sticker-download')), 'the download button');
    assert.equal(await shows(inPicker('composer-sticker')), false, 'no grid before the download');
    assert.equal((await downloads('pkg-cats')).length, 0, 'nothing downloaded before the user asked');
    await shell.session.click(inPicker('composer-sticker-download'));
    await waitFor(async () => (await count(`${inPicker('composer-sticker')} img`)) === 3, 'the three stickers');
    assert.equal((await downloads('pkg-cats')).length, 1);
    await shell.session.click(inPicker('composer-sticker'));
    await waitFor(async () => (await sentContents()).some((s) => s.type === 'Sticker'), 'the sticker message');
    assert.deepEqual((await sentContents()).find((s) => s.type === 'Sticker').content, { id: '101', packageId: 'pkg-cats' });
    assert.equal(await shows(inPicker('composer-picker')), false, 'the picker closed');

    await control('sticker-archive', { packageId: 'pkg-dogs', kind: 'too-large' });
    await shell.session.click(inWindow('composer-emoji-button'));
    await waitFor(async () => (await count(inPicker('composer-picker-tab-package'))) === 2, 'the package tabs again');
    await shell.session.click(`${PICKER} [data-package-id="pkg-dogs"]`);
    await shell.session.click(inPicker('composer-sticker-download'));
    await waitFor(() => toastShown('下載貼圖包失敗'), 'the refused archive');
    assert.equal(await shows(inPicker('composer-sticker')), false);
    await control('sticker-archive', { packageId: 'pkg-dogs' });
    await shell.session.click(inWindow('composer-emoji-button'));
    await waitFor(async () => !(await shows(inPicker('composer-picker'))), 'the picker closed');
  });

  it('cancels uploads from their placeholders without sending anything, and refuses a sixth upload with its text', async () => {
    const UPLOAD = '/base/attachment/v2/message/upload';
    await control('hold', { path: UPLOAD });
    try {
      for (let i = 1; i <= 6; i++) await chooseFiles('composer-file-input', [{ name: `queued-${i}.bin`, type: '', size: 64 * 1024 }]);
      await waitFor(() => toastShown('上傳任務過多，請稍後再試'), 'the sixth refused');
      await waitFor(async () => (await uploadRows()).length === 5, 'five placeholders');
      assert.deepEqual((await uploadRows()).sort(), ['queued', 'queued', 'queued', 'queued', 'uploading']);
      assert.equal((await listText()).includes('queued-6.bin'), false, 'the sixth has no placeholder');
      // The waiting ones first: cancelling the running upload first would start the next one.
      const cancelled = async () => (await uploadRows()).filter((s) => s === 'cancelled').length;
      for (const [i, status] of ['queued', 'queued', 'queued', 'queued', 'uploading'].entries()) {
        assert.equal(await press(`${inWindow('message-list-upload')}[data-upload-status="${status}"]`, '取消上傳'), true, `cancel of a ${status} upload`);
        await waitFor(async () => (await cancelled()) === i + 1, `${i + 1} cancelled`);
      }
      assert.deepEqual(await uploadRows(), ['cancelled', 'cancelled', 'cancelled', 'cancelled', 'cancelled']);
      for (let left = 4; left >= 0; left--) {
        assert.equal(await press(`${inWindow('message-list-upload')}[data-upload-status="cancelled"]`, '刪除'), true);
        await waitFor(async () => (await uploadRows()).length === left, `${left} placeholders left`);
      }
    } finally {
      await control('release', { path: UPLOAD });
    }
    // A message sent afterwards went through the same backend: had a cancelled upload been sent, it would be there too.
    await shell.session.sendKeys(INPUT, '取消之後\uE007');
    await waitFor(async () => (await sentContents()).some((s) => s.content?.text === '取消之後'), 'the later text');
    const names = (await sentContents()).map((s) => s.content?.name).filter(Boolean);
    assert.equal(names.some((n) => n.startsWith('queued-')), false, `nothing cancelled was sent: ${names}`);
    // The running upload may have reached the backend before it was cancelled; the waiting ones never left.
    const uploaded = (await uploads()).flatMap((u) => u.files.map((f) => f.filename)).filter((n) => n.startsWith('queued-'));
    assert.ok(uploaded.length <= 1, `at most the running upload reached the backend: ${uploaded}`);
  });

  it('uploads a picture picked in the desktop’s file dialog with rising progress and sends it with the uploaded address', async () => {
    const picture = join(home.root, 'pick', 'noise.png');
    mkdirSync(join(home.root, 'pick'), { recursive: true });
    writeFileSync(picture, noisyPng(1200, 900));
    await page(`window.__progress = [];
      new MutationObserver(() => {
        for (const row of document.querySelectorAll(args[0])) {
          const percent = /(\\d+)%/.exec(row.textContent)?.[1];
          if (percent !== undefined && window.__progress.at(-1) !== Number(percent)) window.__progress.push(Number(percent));
        }
      }).observe(document.body, { childList: true, subtree: true, characterData: true });`, [inWindow('message-list-upload')]);
    await chooseInFileDialog(shell.pid, () => shell.session.click(inWindow('composer-send-image')), picture, () => shows(inWindow('composer-tray')));
    await shell.session.click(inWindow('composer-tray-send'));
    await waitFor(async () => (await sentContents()).some((s) => s.type === 'Image' && s.content?.name === 'noise.png'), 'the image message');
    const progress = await page('return window.__progress;');
    assert.ok(progress.length > 0, 'the placeholder showed its progress');
    assert.ok(progress.every((p, i) => i === 0 || p >= progress[i - 1]), `progress never goes back: ${progress}`);
    const sent = (await sentContents()).find((s) => s.content?.name === 'noise.png');
    assert.match(sent.content.url, new RegExp(`^${BACKEND}/files/`));
    assert.deepEqual([sent.content.width, sent.content.height], [1200, 900]);
    const upload = (await uploads()).find((u) => u.files.some((f) => f.filename === 'noise.png'));
    assert.equal(upload.fields.messageType, 'Image');
    const bubble = () => page('return (chat().messages[args[0]] ?? []).find((m) => m.id === args[1]) ?? null;', [ROOM, sent.id]);
    await waitFor(async () => (await bubble())?.status === 'sent', 'the image message sent');
    assert.equal(String((await bubble()).attachment.fileUrl).startsWith('blob:'), false);
    await waitFor(async () => (await uploadRows()).length === 0, 'the placeholder replaced by the message');
  });

  it('refuses the microphone to a page of another origin and to the other windows', async () => {
    const frameAnswer = await page(
      `const frame = document.createElement('iframe');
       frame.src = args[0] + '/files/not-a-file';
       document.body.appendChild(frame);
       await new Promise((resolve) => frame.addEventListener('load', resolve, { once: true }));
       return frame.contentWindow === null ? 'no frame' : 'loaded';`,
      [BACKEND],
    );
    assert.equal(frameAnswer, 'loaded');
    const frameIndex = await page('return [...document.querySelectorAll("iframe")].findIndex((f) => f.src.includes("/files/not-a-file"));');
    await shell.session.switchToFrame(frameIndex);
    const inFrame = await shell.evaluate(
      `if (!navigator.mediaDevices?.getUserMedia) return 'no capture';
       return navigator.mediaDevices.getUserMedia({ audio: true }).then((s) => { s.getTracks().forEach((t) => t.stop()); return 'granted'; }, (e) => e.name);`,
    );
    await shell.session.switchToFrame(null);
    assert.notEqual(inFrame.value, 'granted', JSON.stringify(inFrame));
    await page('document.querySelectorAll("iframe").forEach((f) => { if (f.src.includes("/files/not-a-file")) f.remove(); });');

    await shell.useWindow('widget');
    const inWidget = await shell.evaluate(
      `if (!navigator.mediaDevices?.getUserMedia) return 'no capture';
       return navigator.mediaDevices.getUserMedia({ audio: true }).then(() => 'granted', (e) => e.name);`,
    );
    await shell.useWindow('main');
    assert.notEqual(inWidget.value, 'granted', JSON.stringify(inWidget));
  });
});
