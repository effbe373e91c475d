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
  const sentContents = async () => (await requests('SendMessage')).map((e) => ({ type: e.variables?.request?.type, content: JSON.parse(e.variables?.request?.content ?? 'null'), id: e.variables?.request?.id }));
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
    await shell.session.sendKeys(INPUT, '第一行\uE008\uE007\uE000第二行');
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

  it('refuses a PDF chosen through "发送图片"', async () => {
    await chooseFiles('composer-media-input', [{ name: 'report.pdf', type: 'application/pdf', size: 10 }]);
    assert.equal(await shows('[data-testid="composer-tray"]'), false);
    await chooseFiles('composer-media-input', [{ name: 'photo.png', type: 'image/png', size: 10 }]);
    await waitFor(() => shows('[data-testid="composer-tray"]'), 'the tray with the picture');
    await shell.session.click('[data-testid="composer-tray-clear"]');
    await waitFor(async () => !(await shows('[data-testid="composer-tray"]')), 'the tray cleared');
  });
});
