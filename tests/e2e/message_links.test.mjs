// Links inside message texts in the real shell: a click on a web link of a message hands it to the
// system browser (xdg-open here records what it is given) and the main window stays on the
// application. The message is drawn by the page's own renderer through its automation hook.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { recordingOpener } from './lib/opener.mjs';
import { startShell, waitFor } from './lib/shell.mjs';

describe('links in messages', () => {
  let shell;
  const opened = recordingOpener();
  const page = async (body, args = []) => (await shell.evaluate(body, args)).value;
  const render = (text) => page('return window.__kovaAutomation.renderMessage(args[0]);', [text]);

  before(async () => {
    shell = await startShell({ env: opened.env });
    await shell.useWindow('main');
    await waitFor(() => page('return typeof window.__kovaAutomation?.renderMessage === "function";'), 'the automation hook');
  });
  after(() => shell?.stop());

  const links = [
    ['a markdown link', '**優惠** [看這裡](https://kova.example/offer?id=7)', 'https://kova.example/offer?id=7', 'markdown-link'],
    ['a plain link', '詳情請看 https://kova.example/plain/path', 'https://kova.example/plain/path', 'plain-link'],
  ];
  for (const [what, text, href, type] of links) {
    it(`hands ${what} to the system browser and keeps the main window on the application`, async () => {
      assert.equal(await render(text), true);
      assert.equal(await page('return document.querySelector("#automation-message a.message_link")?.dataset.linkType;'), type);
      await shell.session.click('#automation-message a.message_link');
      await waitFor(() => opened.lines().includes(href), `xdg-open ${href}`);
      assert.equal(await page('return location.origin + location.pathname;'), 'kova://localhost/index.html');
    });
  }

  it('draws a script link as text that cannot be clicked', async () => {
    await render('**注意** [點我](javascript:document.title="x")');
    assert.equal(await page('return document.querySelectorAll("#automation-message a").length;'), 0);
    assert.match(await page('return document.getElementById("automation-message").textContent;'), /\[點我\]\(javascript:/);
  });
});
