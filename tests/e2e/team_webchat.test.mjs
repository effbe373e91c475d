// The team's WebChat settings in the real program against the development backend: the owner turns a
// feature off and restyles the floating button and the theme by clicks and keys, is stopped by a colour that is not a
// colour, sees a refused save with the backend's own message and the edits kept, saves, finds the backend
// holding the settings, and copies the embed code (read back with xclip) built on the backend's WebChat
// address with the button's saved side and offset, and adds a monitoring rule that is stored at once; then
// starts from a system theme, uploads the button's icon, writes service terms, and downloads the QR code.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { BACKEND, control } from './lib/dev_backend.mjs';
import { chooseInFileDialog } from './lib/file_dialog.mjs';
import { programPerTest } from './lib/program_per_test.mjs';
import { clickWhenUncovered, typeInto, waitFor } from './lib/shell.mjs';
import { openAdminTab, openTeamHome } from './lib/team_home.mjs';

const TEAM = 'tenant-demo-1';
const READER = { token: 'webchat-reader-token', accountId: 'acc-demo-1' };

const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==', 'base64');
const clipboard = () => execFileSync('xclip', ['-selection', 'clipboard', '-o'], { timeout: 10000 }).toString();
const stored = async () => Object.values((await control(`workspace?tenantId=${TEAM}&kind=admin`)).webchat ?? {})[0];

/** The team's WebChat record as the backend answers it to any client of the team. */
async function backendRecord() {
  await control('tokens', { token: READER.token, accountId: READER.accountId });
  const response = await fetch(`${BACKEND}/graphql`, {
    method: 'POST',
    headers: { 'content-type': 'application/json', satoken: READER.token, 'x-tenant-id': TEAM },
    body: JSON.stringify({
      operationName: 'ServiceNumberWebchatItem',
      query: 'query ServiceNumberWebchatItem($request: ServiceNumberWebchatItemRequest!) { serviceNumberWebchatItem(request: $request) { success data { serviceNumberId webchatUrl } } }',
      variables: { request: {} },
    }),
  });
  return (await response.json()).data.serviceNumberWebchatItem.data;
}

describe('team WebChat settings', () => {
  const program = programPerTest();

  it('saves a feature and the button\'s look through refusals, and copies the embed code on the backend\'s address', async () => {
    const { shell, page, q } = await program.start();
    await openTeamHome(shell);
    await openAdminTab(shell, 'webchat', 'WebChat 設定');
    const attr = (selector, name) => page('return document.querySelector(args[0])?.getAttribute(args[1]) ?? null;', [selector, name]);
    const disabled = (selector) => page('return document.querySelector(args[0]).disabled;', [selector]);
    const save = '[data-testid="tenant-webchat-save"]';
    const voice = '[data-testid="tenant-webchat-feature-showVoiceButton"]';
    await waitFor(() => q.has(voice), 'the feature switches');
    assert.equal(await disabled(save), true, 'nothing to save yet');

    await clickWhenUncovered(shell, voice);
    await waitFor(async () => (await attr(voice, 'aria-checked')) === 'false', 'the voice button switched off');
    await clickWhenUncovered(shell, '[data-testid="tenant-webchat-panel-floating"]');
    const colour = '[data-testid="tenant-webchat-badgeColor"]';
    await waitFor(() => q.has(colour), 'the floating button panel');
    await typeInto(shell, colour, 'blue-ish');
    await waitFor(async () => (await q.text('[data-testid="tenant-webchat-floating"] [role="alert"]')) !== '', 'the colour refused');
    assert.equal(await disabled(save), true, 'no save with a colour that is not a colour');
    await typeInto(shell, colour, '#ff5500');
    await typeInto(shell, '[data-testid="tenant-webchat-bottomOffset"]', '44');
    await clickWhenUncovered(shell, '[data-testid="tenant-webchat-panel-theme"]');
    const headerBg = '[data-testid="tenant-webchat-theme-headerBg"]';
    await waitFor(() => q.has(headerBg), 'the theme panel');
    await typeInto(shell, headerBg, '#112233');
    await waitFor(async () => !(await disabled(save)), 'the save enabled');
    assert.equal(await disabled('[data-testid="tenant-webchat-embed-open"]'), true, 'no embed code while edits are unsaved');

    await control('fault', { match: { operationName: 'SaveServiceNumberWebchat' }, envelope: { success: false, msg: 'WebChat 設定暫時無法儲存', code: 'BUSY' }, times: 1 });
    await clickWhenUncovered(shell, save);
    await waitFor(async () => (await q.text('[data-testid="tenant-webchat-failure"]')) === 'WebChat 設定暫時無法儲存', 'the backend\'s reason shown');
    assert.equal(await page('return document.querySelector(args[0]).value;', [headerBg]), '#112233', 'the input kept');
    assert.equal((await stored())?.floatWindowJson, undefined, 'nothing stored by the refused save');

    await clickWhenUncovered(shell, save);
    await waitFor(async () => (await attr('[data-testid="tenant-webchat-tab"]', 'data-changed')) === 'false', 'the saved settings read back');
    const record = await stored();
    assert.deepEqual(JSON.parse(record.featureConfigJson).showVoiceButton, false);
    assert.deepEqual(JSON.parse(record.floatWindowJson), { ...JSON.parse(record.floatWindowJson), badgeColor: '#ff5500', bottomOffset: 44, position: 'right-bottom' });
    assert.equal(JSON.parse(record.themeConfigJson).headerBg, '#112233');

    const { webchatUrl, serviceNumberId } = await backendRecord();
    await clickWhenUncovered(shell, '[data-testid="tenant-webchat-embed-open"]');
    await waitFor(() => q.has('[data-testid="tenant-webchat-embed-copy"]'), 'the embed code');
    await clickWhenUncovered(shell, '[data-testid="tenant-webchat-embed-copy"]');
    await waitFor(() => clipboard().includes('KovaWebChatConfig'), 'the embed code on the clipboard');
    const code = clipboard();
    assert.equal(code, await page('return document.querySelector(\'[data-testid="tenant-webchat-embed-code"]\').value;'), 'what is copied is what is shown');
    const config = JSON.parse(code.match(/KovaWebChatConfig = (\{[\s\S]*?\n {2}\});/)[1]);
    assert.deepEqual(
      [config.hostUrl, config.id, config.position, config.bottomOffset, config.badgeColor, 'leftOffset' in config],
      [webchatUrl, serviceNumberId, 'bottom-right', 44, '#ff5500', false],
    );

    await clickWhenUncovered(shell, '[data-testid="tenant-webchat-share-open"]');
    await waitFor(() => q.has('[data-testid="tenant-webchat-share-link"]'), 'the share link');
    const link = new URL(await q.text('[data-testid="tenant-webchat-share-link"]'));
    assert.equal(`${link.origin}${link.pathname}`, webchatUrl);
    assert.deepEqual([link.searchParams.get('id'), link.searchParams.get('loginMode')], [serviceNumberId, 'anonymous']);
    await clickWhenUncovered(shell, '[data-testid="tenant-webchat-share-qr"]');
    await waitFor(async () => (await attr('[data-testid="tenant-webchat-share-qr-image"]', 'src'))?.startsWith('data:image/png') ?? false, 'the share link\'s QR code');

    await clickWhenUncovered(shell, '[data-testid="tenant-webchat-panel-rules"]');
    await clickWhenUncovered(shell, '[data-testid="tenant-webchat-rule-add"]');
    const ruleSave = '[data-testid="tenant-webchat-rule-save"]';
    await waitFor(() => q.has(ruleSave), 'the rule form');
    await typeInto(shell, '[data-testid="tenant-webchat-rule-name"]', '價格頁提示');
    await typeInto(shell, '[data-testid="tenant-webchat-rule-keyword"]', '/pricing');
    assert.equal(await disabled(ruleSave), true, 'no rule without its content');
    await typeInto(shell, '[data-testid="tenant-webchat-rule-content"]', '需要報價嗎？');
    await typeInto(shell, '[data-testid="tenant-webchat-rule-dwell"]', '0');
    assert.equal(await disabled(ruleSave), true, 'no rule with a dwell of 0 seconds');
    await typeInto(shell, '[data-testid="tenant-webchat-rule-dwell"]', '15');
    await clickWhenUncovered(shell, ruleSave);
    await waitFor(() => q.has('[data-testid="tenant-webchat-rule"]'), 'the rule listed');
    const [rule] = JSON.parse((await stored()).monitorRulesJson);
    assert.deepEqual([rule.name, rule.pageMatchKeyword, rule.dwellSeconds, rule.content], ['價格頁提示', '/pricing', 15, '需要報價嗎？']);
    assert.equal(JSON.parse((await stored()).floatWindowJson).badgeColor, '#ff5500', 'the rule saved with the settings it stood beside');
  });

  it('starts from a system theme seen in the live preview, takes an icon but not text named as a picture, saves terms and reads them back, and downloads the QR code', async () => {
    const { shell, page, q } = await program.start();
    await openTeamHome(shell);
    await openAdminTab(shell, 'webchat', 'WebChat 設定');
    const value = (selector) => page('return document.querySelector(args[0])?.value ?? null;', [selector]);
    const headerColour = () => page('const e = document.querySelector(\'[data-testid="tenant-webchat-chat-preview-header"]\'); return e && getComputedStyle(e).backgroundColor;');
    const click = (selector) => clickWhenUncovered(shell, selector);

    // A system theme replaces the whole theme, and the chat preview shows it at once.
    await waitFor(() => q.has('[data-testid="tenant-webchat-panel-theme"]'), 'the settings loaded');
    await click('[data-testid="tenant-webchat-panel-theme"]');
    await waitFor(async () => (await headerColour()) === 'rgb(24, 144, 255)', 'the preview in the default colours');
    await click('[data-testid="tenant-webchat-theme-source"]');
    await click('[data-testid="tenant-webchat-theme-source"] option[value="theme-2"]');
    await waitFor(async () => (await headerColour()) === 'rgb(20, 20, 20)', 'the preview in the dark theme\'s colours');
    assert.deepEqual([await value('[data-testid="tenant-webchat-theme-headerBg"]'), await value('[data-testid="tenant-webchat-theme-bubbleRadius"]')], ['#141414', '8']);
    assert.equal(await q.text('[data-testid="tenant-webchat-theme-source-name"]'), '目前主題來源：深色主題');
    await typeInto(shell, '[data-testid="tenant-webchat-theme-headerBg"]', '#203040');
    await waitFor(async () => (await headerColour()) === 'rgb(32, 48, 64)', 'the preview following a typed colour');

    // Service terms: the fields show once the switch is on, the preview follows the text.
    await click('[data-testid="tenant-webchat-panel-feature"]');
    await click('[data-testid="tenant-webchat-feature-serviceTerms"]');
    await waitFor(() => q.has('[data-testid="tenant-webchat-terms-content"]'), 'the terms fields');
    await typeInto(shell, '[data-testid="tenant-webchat-terms-content"]', '使用前請同意隱私條款');
    await typeInto(shell, '[data-testid="tenant-webchat-terms-cancelButtonText"]', '不同意');
    await waitFor(async () => (await q.text('[data-testid="tenant-webchat-terms-preview"]'))?.includes('使用前請同意隱私條款不同意同意'), 'the terms preview');

    // The button's icon: text named as a picture is refused before anything is sent, a picture is shown at once.
    await click('[data-testid="tenant-webchat-panel-floating"]');
    const folder = shell.home.env.HOME;
    const notes = join(folder, 'notes.png');
    const picture = join(folder, 'icon.png');
    writeFileSync(notes, 'not a picture');
    writeFileSync(picture, PNG);
    await chooseInFileDialog(shell.pid, () => click('[data-testid="tenant-webchat-icon-upload"]'), notes, () => q.has('[data-testid="tenant-webchat-icon-problem"]'));
    assert.equal(await q.text('[data-testid="tenant-webchat-icon-problem"]'), '請上傳圖片文件');
    const iconSource = () => page('return document.querySelector(\'[data-testid="tenant-webchat-icon-image"]\')?.getAttribute("src") ?? "";');
    await chooseInFileDialog(shell.pid, () => click('[data-testid="tenant-webchat-icon-upload"]'), picture, async () => (await iconSource()).startsWith('data:image/png'));
    assert.equal(await q.has('[data-testid="tenant-webchat-icon-problem"]'), false);

    await click('[data-testid="tenant-webchat-save"]');
    await waitFor(async () => (await page('return document.querySelector(\'[data-testid="tenant-webchat-tab"]\').dataset.changed;')) === 'false', 'the saved settings read back');
    const record = await stored();
    assert.deepEqual([record.sourceThemeId, record.sourceThemeName], ['theme-2', '深色主題']);
    assert.deepEqual([JSON.parse(record.themeConfigJson).headerBg, JSON.parse(record.themeConfigJson).windowRadius], ['#203040', '12']);
    assert.deepEqual(JSON.parse(record.featureConfigJson).serviceTermsConfig, { enabled: true, title: '服務條款確認', version: 'v1', content: '使用前請同意隱私條款', agreeButtonText: '同意', cancelButtonText: '不同意' });
    const iconUrl = JSON.parse(record.floatWindowJson).headerImage.url;
    assert.deepEqual(Buffer.from(await (await fetch(iconUrl)).arrayBuffer()), PNG, 'the backend holds the chosen picture');
    // What the page shows now is what it read back: the stored icon's address and the theme it came from.
    assert.equal(await iconSource(), iconUrl);
    await click('[data-testid="tenant-webchat-panel-theme"]');
    await waitFor(async () => (await value('[data-testid="tenant-webchat-theme-source"]')) === 'theme-2', 'the source theme read back');
    assert.equal(await headerColour(), 'rgb(32, 48, 64)');

    // The share link's QR code goes where the desktop saves downloads, as a PNG picture.
    await click('[data-testid="tenant-webchat-share-qr"]');
    await waitFor(() => q.has('[data-testid="tenant-webchat-share-qr-image"]'), 'the QR code');
    await click('[data-testid="tenant-webchat-share-qr-download"]');
    const saved = join(folder, 'webchat-qrcode-anonymous.png');
    await waitFor(() => {
      try {
        return readFileSync(saved).subarray(0, 8).equals(PNG.subarray(0, 8));
      } catch {
        return false;
      }
    }, 'the QR code saved as a PNG');
    assert.ok(readFileSync(saved).length > 1000, 'a whole QR picture, not an empty file');
  });
});
