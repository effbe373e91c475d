// The robot settings tab in the real program against the development backend, driven by the team's owner
// with clicks and keys: choosing and attaching a robot, the AI switches, time-out and hand-over rules saved,
// the role saved, knowledge texts and files added with their processing followed to the end (a file downloaded
// again), a refused save shown with the backend's message,
// renaming and deleting robots, and detaching — each read on screen and checked against what the backend holds.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { control } from './lib/dev_backend.mjs';
import { homeWithRecorder } from './lib/opener.mjs';
import { programPerTest } from './lib/program_per_test.mjs';
import { clickWhenUncovered, waitFor } from './lib/shell.mjs';
import { openAdminTab, openTeamHome } from './lib/team_home.mjs';

const TEAM = 'tenant-demo-1';
const SERVICE_NUMBER = 'sn-demo-1';
const FIRST = `robot-${TEAM}-1`;
const UNPAID = `robot-${TEAM}-3`;

const teamPart = (kind) => control(`workspace?tenantId=${TEAM}&kind=${kind}`);
const storedSettings = async () => (await teamPart('admin')).robot?.[SERVICE_NUMBER] ?? null;

describe('robot settings tab', () => {
  const program = programPerTest();

  it('attaches a robot, saves its rules, adds knowledge, shows a refusal, renames and deletes robots and detaches it', async () => {
    const { home, opened } = homeWithRecorder();
    const { shell, page, q } = await program.start({ home });
    const click = (selector) => clickWhenUncovered(shell, selector);
    const card = (id, part) => `[data-testid="robot-card"][data-robot-id="${id}"] [data-testid="robot-card-${part}"]`;
    const chooseFile = (name, text, size = 0) =>
      page(
        `const input = document.querySelector('[data-testid="knowledge-file-input"]');
         const data = new DataTransfer();
         data.items.add(new File(args[2] ? [new Uint8Array(args[2])] : [args[1]], args[0]));
         input.files = data.files;
         input.dispatchEvent(new Event('change', { bubbles: true }));`,
        [name, text, size],
      );
    const typeInto = (selector, value) => shell.session.sendKeys(selector, `\uE009a\uE009${value}`);
    await openTeamHome(shell);
    await openAdminTab(shell, 'robot', '分身設定');
    await waitFor(async () => (await q.text('[data-testid="robot-current-name"]')) === '未掛接', 'no robot attached yet');

    // The team's robots: one free, one waiting on a payment that ran out (deletable, not attachable).
    await click('[data-testid="robot-choose"]');
    await waitFor(async () => (await page('return document.querySelectorAll(\'[data-testid="robot-card"]\').length;')) === 3, 'the three robots');
    assert.equal(await q.text(card(UNPAID, 'badge')), '已到期 / 停用');
    assert.equal(await q.text(card(UNPAID, 'countdown')), '支付倒數 已超時');
    assert.equal(await page('return document.querySelector(args[0]).disabled;', [card(UNPAID, 'attach')]), true);
    assert.equal(await page('return document.querySelector(args[0]).disabled;', [card(FIRST, 'delete')]), true);
    await click(card(FIRST, 'attach'));
    await waitFor(async () => (await q.text('[data-testid="robot-current-name"]')) === '客服小幫手', 'the attached robot on the settings view');
    assert.equal(await q.text('[data-testid="robot-current-availability"]'), '可用');
    let stored = await storedSettings();
    assert.deepEqual([stored.useRobot, stored.robotServiceId, stored.robotName], [true, `${FIRST}-svc`, '客服小幫手']);
    assert.equal((await teamPart('robots'))[FIRST].bindingServiceNumber.id, SERVICE_NUMBER);

    // Switches, time-out and a hand-over rule with its count; a count over 100 is not taken.
    await click('[data-testid="robot-useAssistAI"]');
    await typeInto('[data-testid="robot-timeout"]', '10');
    await click('[data-testid="robot-useSameQuestion"]');
    await typeInto('[data-testid="robot-sameQuestionCount"]', '35');
    await shell.session.sendKeys('[data-testid="robot-sameQuestionCount"]', '0');
    assert.equal(await page('return document.querySelector(args[0]).value;', ['[data-testid="robot-sameQuestionCount"]']), '35');
    await click('[data-testid="robot-save"]');
    await waitFor(async () => (await storedSettings())?.sameQuestionCount === 35, 'the rules saved');
    stored = await storedSettings();
    assert.deepEqual([stored.useAssistAI, stored.useConsultAI, stored.robotTimeoutTime, stored.useSameQuestion, stored.robotServiceId], [true, false, 10, true, `${FIRST}-svc`]);

    // The robot's knowledge: a text is processed with its progress polled to done; a web site must be http(s).
    await click('[data-testid="robot-configure"]');
    await waitFor(async () => (await q.has('[data-testid="robot-knowledge"]')) && !(await q.has('[data-testid="knowledge-busy"]')), 'the knowledge read');
    // The robot's role: read with its defaults, saved with a greeting typed in.
    await waitFor(async () => !(await page('return document.querySelector(\'[data-testid="role-save"]\').disabled;')), 'the role settings read');
    await shell.session.sendKeys('[data-testid="role-greetingText"]', '您好，我是小幫手');
    await click('[data-testid="role-save"]');
    await waitFor(async () => (await q.text('[data-testid="role-notice"]')) === '角色設定已更新', 'the role saved');
    const prompt = (await teamPart('admin')).prompts[SERVICE_NUMBER];
    assert.deepEqual([prompt.persona, prompt.tone, prompt.greetingText, prompt.domainTerms.userLabel], ['assistant', 'friendly', '您好，我是小幫手', '']);
    await click('[data-testid="knowledge-text-add"]');
    await waitFor(async () => (await q.text('[data-testid="knowledge-error"]')) === '請輸入文本內容', 'a blank text refused');
    await shell.session.sendKeys('[data-testid="knowledge-text-input"]', '營業時間 9–18 點');
    await click('[data-testid="knowledge-text-add"]');
    await waitFor(() => q.has('[data-testid="knowledge-pending"] [role="progressbar"][aria-label="文本上傳進度"]'), 'the text processing');
    const seen = new Set();
    await waitFor(async () => {
      const percent = await q.text('[data-testid="knowledge-pending-percent"]');
      if (percent) seen.add(percent);
      return !(await q.has('[data-testid="knowledge-pending"]')) && (await q.text('[data-testid="knowledge-entry-text"]')) === '營業時間 9–18 點';
    }, 'the text processed and listed');
    assert.ok([...seen].some((p) => p !== '0%' && p !== '100%'), `progress between 0 and 100 was shown: ${[...seen]}`);
    assert.deepEqual((await teamPart('admin')).robotAssets[SERVICE_NUMBER].tasks.map((t) => t.task_status), ['Succeeded']);
    await click('[data-testid="knowledge-tab-websites"]');
    await shell.session.sendKeys('[data-testid="knowledge-website-url"]', 'javascript:alert(1)');
    await click('[data-testid="knowledge-website-add"]');
    await waitFor(async () => (await q.text('[data-testid="knowledge-error"]')) === '請輸入有效的網站連結', 'a non-http address refused');
    await typeInto('[data-testid="knowledge-website-url"]', 'https://example.com/faq');
    await click('[data-testid="knowledge-website-add"]');
    await waitFor(async () => (await q.text('[data-testid="knowledge-entry-text"]')) === 'https://example.com/faq' && !(await q.has('[data-testid="knowledge-pending"]')), 'the web site listed');
    assert.equal(await page('return document.querySelector(args[0]).disabled;', ['[data-testid="knowledge-website-add"]']), true, 'one web site only');
    await click('[data-testid="knowledge-tab-youtube"]');
    await shell.session.sendKeys('[data-testid="knowledge-video-url"]', 'youtu.be/abc123');
    await click('[data-testid="knowledge-video-add"]');
    await waitFor(async () => (await q.text('[data-testid="knowledge-entry-text"]')) === 'https://youtu.be/abc123' && !(await q.has('[data-testid="knowledge-pending"]')), 'the video link listed with its scheme');

    // A knowledge file: a refused kind or size never leaves; one being sent can be cancelled; one sent is
    // processed to done and downloads as it was sent.
    await click('[data-testid="knowledge-tab-files"]');
    const uploadsSent = async () => (await control('requests')).filter((e) => e.kind === 'graphql' && e.operationName === 'UploadRobotServiceAttachment').length;
    await chooseFile('setup.exe', 'MZ');
    await waitFor(async () => (await q.text('[data-testid="knowledge-error"]')) === '支援：Word、Excel、PPT、TXT、MD、JPG、PNG、PDF', 'a refused kind');
    await chooseFile('big.pdf', '', 10 * 1024 * 1024 + 1);
    await waitFor(async () => (await q.text('[data-testid="knowledge-error"]')) === '單個文件不超過 10MB', 'a file over the limit');
    assert.equal(await uploadsSent(), 0, 'nothing sent for refused files');
    await control('hold', { operationName: 'UploadRobotServiceAttachment' });
    await chooseFile('草稿.txt', '草稿');
    await waitFor(() => q.has('[data-testid="knowledge-file-sending"] [role="progressbar"][aria-label="草稿.txt 上傳進度"]'), 'the file being sent');
    await click('[data-testid="knowledge-file-cancel"]');
    await waitFor(async () => !(await q.has('[data-testid="knowledge-file-sending"]')) && !(await q.has('[data-testid="knowledge-pending"]')), 'the upload cancelled');
    assert.equal(await q.has('[data-testid="knowledge-error"]'), false, 'a cancel is no error');
    await control('release', { operationName: 'UploadRobotServiceAttachment' });
    const body = '# 退貨說明\n七天內可退。\n';
    await chooseFile('退貨.md', body);
    await waitFor(() => q.has('[data-testid="knowledge-pending"] [role="progressbar"][aria-label="退貨.md 上傳進度"]'), 'the file processing');
    await waitFor(async () => !(await q.has('[data-testid="knowledge-pending"]')) && (await page('return [...document.querySelectorAll(\'[data-testid="knowledge-file-name"]\')].map((e) => e.textContent);')).includes('退貨.md'), 'the file processed and listed');
    const kept = (await teamPart('admin')).robotAssets[SERVICE_NUMBER].uploadFiles.find((f) => f.file_name === '退貨.md');
    assert.equal(kept.size, Buffer.byteLength(body));
    await click('[aria-label="下載 退貨.md"]');
    await waitFor(() => opened().includes('/files/'), 'the file\'s address handed to the system');
    const address = opened().split('\n').find((line) => line.includes('/files/'));
    assert.equal(await (await fetch(address)).text(), body, 'the address serves the file as sent');
    await click('[data-testid="knowledge-tab-texts"]');
    await click('[data-testid="knowledge-entry-delete"]');
    await waitFor(async () => !(await q.has('[data-testid="knowledge-entry"]')), 'the text deleted');
    assert.deepEqual((await teamPart('admin')).robotAssets[SERVICE_NUMBER].plainTextContents, []);
    await click('[data-testid="robot-back"]');

    // A refused save shows the backend's message and leaves what was typed.
    await control('fault', { match: { operationName: 'SaveServiceNumberRobot' }, envelope: { success: false, msg: '機器人服務維護中', code: 'MAINTENANCE' }, times: 1 });
    await click('[data-testid="robot-useConsultAI"]');
    await click('[data-testid="robot-save"]');
    await waitFor(async () => (await q.text('[data-testid="robot-error"]')) === '機器人服務維護中', 'the refusal shown');
    assert.equal(await page('return document.querySelector(args[0]).checked;', ['[data-testid="robot-useConsultAI"]']), true);
    assert.equal((await storedSettings()).useConsultAI, false);

    // Renaming the attached robot reaches the settings; the timed-out one is deleted.
    await click('[data-testid="robot-choose"]');
    await waitFor(async () => (await q.text(card(FIRST, 'badge'))) === '已掛接（當前號）', 'the attached robot marked');
    await click(card(FIRST, 'rename'));
    await typeInto(card(FIRST, 'rename-input'), '前台助理');
    await click(card(FIRST, 'rename-confirm'));
    await waitFor(async () => (await q.text(card(FIRST, 'name'))) === '前台助理', 'the new name');
    assert.equal((await teamPart('robots'))[FIRST].name, '前台助理');
    await click(card(UNPAID, 'delete'));
    await waitFor(async () => (await page('return document.querySelectorAll(\'[data-testid="robot-card"]\').length;')) === 2, 'the deleted robot gone');
    assert.equal((await teamPart('robots'))[UNPAID].status, 'Delete');

    // Detaching keeps the rules and frees the robot.
    await click('[data-testid="robot-back"]');
    assert.equal(await q.text('[data-testid="robot-current-name"]'), '前台助理');
    await click('[data-testid="robot-unbind"]');
    await click('[data-testid="search-confirm-action"]');
    await waitFor(async () => (await q.text('[data-testid="robot-current-name"]')) === '未掛接', 'the robot detached');
    stored = await storedSettings();
    assert.deepEqual([stored.useRobot, stored.robotServiceId ?? null, stored.useSameQuestion, stored.sameQuestionCount], [false, null, true, 35]);
    assert.equal((await teamPart('robots'))[FIRST].bindingServiceNumber, null);
  });
});
