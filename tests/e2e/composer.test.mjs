// The composer in the real shell against the development backend: its keys (Enter sends once,
// Shift+Enter and an input method's Enter do not), attachments uploaded with progress before their
// messages, cancelled and refused uploads, stickers, a voice message recorded from WebKit's mock
// microphone, and the microphone refused outside the application's own page.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { BACKEND, control, startDevBackend } from './lib/dev_backend.mjs';
import { signInByPhone } from './lib/signed_in.mjs';
import { startShell, waitFor } from './lib/shell.mjs';

const ROOM = 'room-person-1';
const INPUT = '[data-testid="composer-input"]';

describe('the composer in the shell', () => {
  let backend;
  let shell;
  const page = async (body, args = []) => {
    const answer = await shell.evaluate(
      `const hooks = window.__kovaAutomation; const chat = () => hooks.chatStore().getState(); const queue = () => hooks.uploadQueue().getState(); ${body}`,
      args,
    );
    assert.equal(answer.rejected, undefined, answer.rejected);
    return answer.value;
  };
  const requests = async (operationName) => (await control('requests')).filter((e) => e.kind === 'graphql' && e.operationName === operationName);
  const contentOf = (content) => (typeof content === 'string' ? JSON.parse(content) : content ?? null);
  const sentContents = async () => (await requests('SendMessage')).map((e) => ({ type: e.variables?.request?.type, content: contentOf(e.variables?.request?.content), id: e.variables?.request?.id }));
  const uploads = async () => (await control('requests')).filter((e) => e.kind === 'rest' && e.path === '/base/attachment/v2/message/upload' && e.files);
  const shows = async (selector) => page('return document.querySelector(args[0]) !== null;', [selector]);
  const inputValue = () => page('return document.querySelector(args[0]).value;', [INPUT]);
  const toastShown = (text) => page('return [...document.querySelectorAll("[data-sonner-toast]")].some((t) => t.textContent.includes(args[0]));', [text]);
  /** Chooses files for one of the composer's file inputs, as the page's file dialog would. */
  const chooseFiles = (testId, files) =>
    page(
      `const input = document.querySelector('[data-testid="' + args[0] + '"]');
       const data = new DataTransfer();
       for (const f of args[1]) data.items.add(new File([new Uint8Array(f.size).fill(7)], f.name, { type: f.type }));
       input.files = data.files;
       input.dispatchEvent(new Event('change', { bubbles: true }));
       return input.files.length;`,
      [testId, files],
    );

  before(async () => {
    backend = await startDevBackend();
    await control('reset', {});
    shell = await startShell();
    await signInByPhone(shell);
    await waitFor(async () => (await shell.evaluate('return typeof window.__kovaAutomation?.mountComposer;')).value === 'function', 'the composer hooks');
    await page('await chat().loadRooms({ source: "composer-test" }); await chat().loadRoomMessages(args[0]);', [ROOM]);
    await page('return hooks.mountComposer(args[0]);', [ROOM]);
  });
  after(async () => {
    await shell?.stop();
    await backend?.stop();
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
    assert.equal((await sentContents()).filter((s) => s.content?.text?.startsWith('第一行')).length, 0);

    await shell.session.sendKeys(INPUT, '\uE007');
    await waitFor(async () => (await inputValue()) === '', 'the input emptied once the message is stored');
    const mine = () => page('return (chat().messages[args[0]] ?? []).filter((m) => m.text === "第一行\\n第二行").map((m) => m.status);', [ROOM]);
    await waitFor(async () => (await mine()).join() === 'sent', 'the message sent');
    const sends = (await sentContents()).filter((s) => s.content?.text === '第一行\n第二行');
    assert.equal(sends.length, 1, 'the backend got the text once');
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
    await waitFor(async () => (await page('return Object.keys(queue().tasks).length;')) === 0, 'the queue let the task go');
  });

  it('uploads a picked image with rising progress and sends it as an image with the uploaded address', async () => {
    // A noisy picture of a few megabytes, so the upload reports progress on its way.
    await page(`const canvas = document.createElement('canvas');
      canvas.width = 1200; canvas.height = 900;
      const context = canvas.getContext('2d');
      const image = context.createImageData(1200, 900);
      for (let i = 0; i < image.data.length; i++) image.data[i] = i % 4 === 3 ? 255 : (Math.random() * 256) | 0;
      context.putImageData(image, 0, 0);
      const blob = await new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
      const input = document.querySelector('[data-testid="composer-media-input"]');
      const data = new DataTransfer();
      data.items.add(new File([blob], 'noise.png', { type: 'image/png' }));
      input.files = data.files;
      input.dispatchEvent(new Event('change', { bubbles: true }));
      window.__progress = [];
      hooks.uploadQueue().subscribe((s) => { for (const t of Object.values(s.tasks)) if (t.fileName === 'noise.png') window.__progress.push(t.progress.percent); });`);
    await waitFor(() => shows('[data-testid="composer-tray"]'), 'the picture in the tray');
    await shell.session.click('[data-testid="composer-tray-send"]');
    await waitFor(async () => (await sentContents()).some((s) => s.type === 'Image' && s.content?.name === 'noise.png'), 'the image message');
    const progress = await page('return window.__progress;');
    assert.ok(progress.every((p, i) => i === 0 || p >= progress[i - 1]), `progress never goes back: ${progress}`);
    assert.equal(progress.at(-1), 100);
    const sent = (await sentContents()).find((s) => s.content?.name === 'noise.png');
    assert.match(sent.content.url, new RegExp(`^${BACKEND}/files/`));
    assert.deepEqual([sent.content.width, sent.content.height], [1200, 900]);
    const upload = (await uploads()).find((u) => u.files.some((f) => f.filename === 'noise.png'));
    assert.equal(upload.fields.messageType, 'Image');
    const bubble = () => page('return (chat().messages[args[0]] ?? []).find((m) => m.id === args[1]) ?? null;', [ROOM, sent.id]);
    await waitFor(async () => (await bubble())?.status === 'sent', 'the image message sent');
    assert.equal(String((await bubble()).attachment.fileUrl).startsWith('blob:'), false);
  });

  it('refuses a PDF chosen through "发送图片"', async () => {
    await chooseFiles('composer-media-input', [{ name: 'report.pdf', type: 'application/pdf', size: 10 }]);
    assert.equal(await shows('[data-testid="composer-tray"]'), false);
    await chooseFiles('composer-media-input', [{ name: 'photo.png', type: 'image/png', size: 10 }]);
    await waitFor(() => shows('[data-testid="composer-tray"]'), 'the tray with the picture');
    await shell.session.click('[data-testid="composer-tray-clear"]');
    await waitFor(async () => !(await shows('[data-testid="composer-tray"]')), 'the tray cleared');
  });

  it('sends a sticker once its package is downloaded, and refuses an archive out of bounds', async () => {
    const downloads = async (id) => (await control('requests')).filter((e) => e.kind === 'rest' && e.path === `/base/sticker/package/v1/download/${id}`);
    await shell.session.click('[data-testid="composer-emoji-button"]');
    await waitFor(async () => (await page('return document.querySelectorAll(\'[data-testid="composer-picker-tab-package"]\').length;')) === 2, 'the package tabs');
    assert.equal(await page('return document.querySelectorAll(\'[data-testid="composer-emoji"]\').length;'), 142);
    await shell.session.click('[data-package-id="pkg-cats"]');
    await waitFor(() => shows('[data-testid="composer-sticker-download"]'), 'the download button');
    assert.equal(await shows('[data-testid="composer-sticker"]'), false, 'no grid before the download');
    assert.equal((await downloads('pkg-cats')).length, 0, 'nothing downloaded before the user asked');
    await shell.session.click('[data-testid="composer-sticker-download"]');
    await waitFor(async () => (await page('return document.querySelectorAll(\'[data-testid="composer-sticker"] img\').length;')) === 3, 'the three stickers');
    assert.equal((await downloads('pkg-cats')).length, 1);
    await shell.session.click('[data-testid="composer-sticker"]');
    await waitFor(async () => (await sentContents()).some((s) => s.type === 'Sticker'), 'the sticker message');
    assert.deepEqual((await sentContents()).find((s) => s.type === 'Sticker').content, { id: '101', packageId: 'pkg-cats' });
    assert.equal(await shows('[data-testid="composer-picker"]'), false, 'the picker closed');

    await control('sticker-archive', { packageId: 'pkg-dogs', kind: 'too-large' });
    await shell.session.click('[data-testid="composer-emoji-button"]');
    await waitFor(async () => (await page('return document.querySelectorAll(\'[data-testid="composer-picker-tab-package"]\').length;')) === 2, 'the package tabs again');
    await shell.session.click('[data-package-id="pkg-dogs"]');
    await shell.session.click('[data-testid="composer-sticker-download"]');
    await waitFor(() => toastShown('下載貼圖包失敗'), 'the refused archive');
    assert.equal(await shows('[data-testid="composer-sticker"]'), false);
    await control('sticker-archive', { packageId: 'pkg-dogs' });
    await shell.session.click('[data-testid="composer-emoji-button"]');
  });

  it('cancels an upload without sending anything, and refuses a sixth upload with its text', async () => {
    const UPLOAD = '/base/attachment/v2/message/upload';
    await control('hold', { path: UPLOAD });
    try {
      for (let i = 1; i <= 6; i++) await chooseFiles('composer-file-input', [{ name: `queued-${i}.bin`, type: '', size: 64 * 1024 }]);
      await waitFor(() => toastShown('上傳任務過多，請稍後再試'), 'the sixth refused');
      const tasks = () => page('return Object.values(queue().tasks).map((t) => ({ key: t.key, name: t.fileName, status: t.status }));');
      const listed = await tasks();
      assert.deepEqual(listed.map((t) => t.name).sort(), ['queued-1.bin', 'queued-2.bin', 'queued-3.bin', 'queued-4.bin', 'queued-5.bin']);
      assert.deepEqual(listed.map((t) => t.status).sort(), ['queued', 'queued', 'queued', 'queued', 'uploading']);
      // The waiting ones first: cancelling the running upload first would start the next one.
      const waitingFirst = [...listed].sort((a, b) => (a.status === 'queued' ? 0 : 1) - (b.status === 'queued' ? 0 : 1));
      for (const task of waitingFirst) await page('queue().cancel(args[0]);', [task.key]);
      assert.deepEqual((await tasks()).map((t) => t.status), ['cancelled', 'cancelled', 'cancelled', 'cancelled', 'cancelled']);
      for (const task of listed) await page('queue().remove(args[0]);', [task.key]);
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

  it('records a voice message from the mock microphone, uploads it and sends the uploaded address', async () => {
    // Every stream the page opens is kept here, so the test can see whether its tracks were stopped.
    await page(`window.__streams = [];
      const open = navigator.mediaDevices.getUserMedia.bind(navigator.mediaDevices);
      navigator.mediaDevices.getUserMedia = async (c) => { const s = await open(c); window.__streams.push(s); return s; };`);
    const liveTracks = () => page('return window.__streams.flatMap((s) => s.getTracks()).filter((t) => t.readyState === "live").length;');
    await page(`window.__voiceErrors = [];
      new MutationObserver(() => { const e = document.querySelector('[data-testid="composer-voice-error"]'); if (e) window.__voiceErrors.push(e.textContent); })
        .observe(document.body, { childList: true, subtree: true });`);
    await shell.session.click('[data-testid="composer-voice"]');
    await waitFor(async () => (await liveTracks()) === 1, 'the microphone open').catch(async (error) => {
      console.log(await page('return JSON.stringify(window.__voiceErrors);'));
      throw error;
    });
    await shell.session.click('[data-testid="composer-voice-stop"]');
    const errorText = () => page('return document.querySelector(\'[data-testid="composer-voice-error"]\')?.textContent ?? "";');
    await waitFor(async () => (await errorText()) === '说话时间太短', 'the short recording refused');
    assert.equal(await liveTracks(), 0, 'the microphone is closed after a short recording');

    await shell.session.click('[data-testid="composer-voice"]');
    await waitFor(async () => (await page('return document.querySelector(\'[data-testid="composer-voice-elapsed"]\')?.textContent ?? "";')) >= '0:01', 'a second recorded');
    await shell.session.click('[data-testid="composer-voice-stop"]');
    await waitFor(() => shows('[data-testid="composer-voice-ready"]'), 'the recording waiting');
    assert.equal(await liveTracks(), 0, 'the microphone is closed once stopped');
    await shell.session.click('[data-testid="composer-voice-send"]');
    await waitFor(async () => (await sentContents()).some((s) => s.type === 'Voice'), 'the voice message');
    const sent = (await sentContents()).find((s) => s.type === 'Voice');
    assert.match(sent.content.url, new RegExp(`^${BACKEND}/files/`), 'sent with the uploaded address');
    assert.ok(sent.content.duration >= 1, JSON.stringify(sent.content));
    const upload = (await uploads()).find((u) => u.fields.messageType === 'Voice');
    assert.match(upload.files[0].filename, /^voice-\d+\.(webm|mp4|audio)$/);
    const stored = await page('return (chat().messages[args[0]] ?? []).filter((m) => m.type === "voice").map((m) => m.attachment?.fileUrl);', [ROOM]);
    assert.equal(stored.some((url) => String(url).startsWith('blob:')), false, `no page address kept: ${stored}`);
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
    await shell.session.switchToFrame(0);
    const inFrame = await shell.evaluate(
      `if (!navigator.mediaDevices?.getUserMedia) return 'no capture';
       return navigator.mediaDevices.getUserMedia({ audio: true }).then((s) => { s.getTracks().forEach((t) => t.stop()); return 'granted'; }, (e) => e.name);`,
    );
    await shell.session.switchToFrame(null);
    assert.notEqual(inFrame.value, 'granted', JSON.stringify(inFrame));
    await page('document.querySelectorAll("iframe").forEach((f) => f.remove());');

    await shell.useWindow('widget');
    const inWidget = await shell.evaluate(
      `if (!navigator.mediaDevices?.getUserMedia) return 'no capture';
       return navigator.mediaDevices.getUserMedia({ audio: true }).then(() => 'granted', (e) => e.name);`,
    );
    await shell.useWindow('main');
    assert.notEqual(inWidget.value, 'granted', JSON.stringify(inWidget));
  });
});
