// The workspace speaks the chosen interface language on its screens: in English no Chinese is left on
// screen and a count of one is written in the singular, in Simplified Chinese no Traditional-only
// character, in Traditional Chinese (the default) no Simplified-only one, apart from what people wrote
// (names, messages, team and task titles from the development backend's seed, what fields hold) and what
// the backend itself names (robots, packages, mini-apps).
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { startChatShell } from './lib/chat_shell.mjs';
import { clickWhenUncovered, waitFor } from './lib/shell.mjs';
import { openAdminTab, openTeamHome } from './lib/team_home.mjs';
import { findWindow, openChoiceLists } from './lib/x11.mjs';

// Elements that show what people wrote or named (mini-apps are named by the team that adds them): their
// texts stay as written in any language.
// The robots' names, the packages' descriptions and the quotas' names, hints, plans, units and records are the backend's, and so are the WebChat texts a team
// has not written yet (the stored defaults visitors see). The layout lock's tooltip is given in Simplified
// Chinese for both Chinese interfaces and stays as given.
const PEOPLES_WORDS = /avatar|initials|^message-|room-list-row|chat-window-title|mini-app|service-bar-end|crm-profile-(name|remark)|task-card-(title|customer-name|owner-name|last-message)|task-summary-name|client-dashboard-item|memo-card-content|sidebar-team|drawer-(current-team-name|team-)|tenant-member-|tenant-service-number|tenant-channels-team-name|robot-settings-service-number|robot-card-name|robot-current-name|quota-retention-(name|hint|plan|unit)|quota-audit-description|robot-card-attach|robot-package-description|tenant-webchat-(about|terms)-preview|tenant-webchat-chat-preview-header|nubo-frame|search-result-row|right-panel-tab-app:|crm-customer-detail-tab-extra:nubo:|chat-window-layout-lock/;


// Traditional forms whose Simplified form differs, and the reverse (a sample of the interface's common words).
const SIMPLIFIED_ONLY = '发们这说时对设图开关页项钮户务会个为与来员态载网络录码请输选择删确认机号线账专业话讯视频显应级续统计过还进间问题无实现点击条标签长数据库单备错误败转让编辑传语订购买费价钱动启队报处览结东门见观听声书广离难样节产历归当从头种类权体导总闭亲画绑积额细档连邮达触营销场组领区筛预试测验证简读写复乐帮纪扫团执优质';
const TRADITIONAL_ONLY = '發們這說時對設圖開關頁項鈕戶務會個為與來員態載網絡錄碼請輸選擇刪確認機號線帳專業話訊視頻顯應級續統計過還進間問題無實現點擊條標簽長數據庫單備錯誤敗轉讓編輯傳語訂購買費價錢動啟隊報處覽結東門見觀聽聲書廣離難樣節產歷歸當從頭種類權體導總閉親畫綁積額細檔連郵達觸營銷場組領區篩預試測驗證簡讀寫複樂幫紀掃團執優質';

// Visible texts, tooltips, accessible names and placeholders in the wrong language, each with the test
// id of the element that holds it.
const WRONG_LANGUAGE = `
  const english = args[0] === 'en';
  const otherScript = new Set(args[1]);
  // In English also a plural after the number one ("1 months").
  const wrong = (text) => english ? /[\\u3000-\\u303f\\u3400-\\u9fff\\uff00-\\uffef]/.test(text) || /(^|[^\\d.,])1 [a-z]+s\\b/.test(text) : [...text].some((ch) => otherScript.has(ch));
  const people = new RegExp(args[2]);
  const shown = (el) => el.getClientRects().length > 0 && getComputedStyle(el).visibility !== 'hidden' && !el.closest('[aria-hidden="true"]');
  const owner = (el) => el.closest('[data-testid]')?.dataset.testid ?? el.tagName;
  const written = (el) => { for (let e = el.closest('[data-testid]'); e; e = e.parentElement?.closest('[data-testid]')) if (people.test(e.dataset.testid)) return true; return false; };
  const found = new Set();
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const el = node.parentElement;
    const text = node.textContent.trim();
    if (el && el.tagName !== 'TEXTAREA' && text && shown(el) && wrong(text) && !written(el)) found.add(owner(el) + ': ' + text);
  }
  for (const el of document.querySelectorAll('[title], [aria-label], [placeholder]')) {
    if (!shown(el) || written(el)) continue;
    for (const name of ['title', 'aria-label', 'placeholder']) {
      const value = el.getAttribute(name);
      if (value && wrong(value)) found.add(owner(el) + ' ' + name + ': ' + value);
    }
  }
  return [...found];`;

// What does not fit the team administration at the smallest window: a page wider than its panel (the panel
// then cuts it off at the right), a short name (eight characters at most: a heading, a label, a state) broken
// over two lines, a select narrower than its longest choice, a text cut with an ellipsis down to less than
// two characters (its neighbours took its place).
const ADMIN_MISFITS = `
  const page = document.querySelector('[data-testid="tenant-management-page"]');
  if (!page) return [];
  const found = [];
  if (page.scrollWidth > page.clientWidth + 1) found.push('page ' + page.scrollWidth + ' wide in ' + page.clientWidth);
  const walker = document.createTreeWalker(page, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const text = node.textContent.trim();
    if (!text || text.length > 8 || !node.parentElement.getClientRects().length) continue;
    const range = document.createRange();
    range.selectNodeContents(node);
    if (new Set([...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top))).size > 1) found.push(text + ' on two lines');
  }
  for (const cut of page.querySelectorAll('*')) {
    const style = getComputedStyle(cut);
    if (style.textOverflow !== 'ellipsis' || !cut.textContent.trim() || !cut.getClientRects().length) continue;
    if (cut.clientWidth < 2 * parseFloat(style.fontSize)) found.push(cut.textContent.trim() + ' squeezed to ' + cut.clientWidth + 'px');
  }
  for (const select of page.querySelectorAll('select')) {
    const style = getComputedStyle(select);
    const g = document.createElement('canvas').getContext('2d');
    g.font = style.font;
    const widest = Math.max(...[...select.options].map((o) => g.measureText(o.text).width));
    if (widest > select.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight)) found.push('select ' + select.dataset.testid + ' narrower than ' + Math.round(widest));
  }
  return found;`;

// The team administration's tab labels in each language, to find a tab the strip put in its overflow menu.
const adminTabs = (language) => JSON.parse(readFileSync(new URL(`../../web/i18n/locales/${language}/tenant.json`, import.meta.url), 'utf8')).tenantManagement.tabs;

describe('the interface language on the workspace\'s screens', () => {
  for (const language of ['en', 'zh-CN', 'zh-TW']) {
    it(`${language}: messages, a customer's window, tasks, customers, memos, the team's administration at the smallest window, the mini-app view and search`, async () => {
      const chat = await startChatShell({ language: language === 'zh-TW' ? undefined : language, keyring: true });
      const otherScript = language === 'zh-CN' ? TRADITIONAL_ONLY : language === 'zh-TW' ? SIMPLIFIED_ONLY : '';
      const seen = {};
      const look = async (screen) => {
        const wrong = await chat.page(WRONG_LANGUAGE, [language, otherScript, PEOPLES_WORDS.source]);
        const misfits = await chat.page(ADMIN_MISFITS);
        if (wrong.length || misfits.length) seen[screen] = [...wrong, ...misfits];
      };
      // The smallest window the program allows (with a chat's right panel open it keeps the least size that
      // holds the panel): the team's administration is at its narrowest beside the chat.
      const main = findWindow(chat.shell.pid, 'KovaDesktop');
      execFileSync('xdotool', ['windowsize', '--sync', main.id, '892', '800']);
      await waitFor(async () => (await chat.page('return innerWidth;')) === 892, 'the smallest window');
      const go = async (path, ready) => {
        await chat.page('location.hash = args[0]; return true;', [path]);
        await waitFor(() => chat.has(ready), `the ${path} page`);
      };
      const click = (selector) => clickWhenUncovered(chat.shell, selector);
      const adminTab = async (id, ready) => {
        await openAdminTab(chat.shell, id, adminTabs(language)[id]);
        await waitFor(() => chat.has(ready), `the ${id} tab`);
      };
      try {
        await look('messages');
        await chat.openWindow('room-svc-1');
        await click(`${chat.windowOf('room-svc-1')} [data-testid="chat-window-panel-toggle"]`);
        await waitFor(() => chat.has('[data-testid="right-panel"]'), 'the customer profile');
        await look('customer window');
        await click(`${chat.windowOf('room-svc-1')} [data-testid="chat-window-mini-app"]`);
        await waitFor(() => chat.has('[data-testid^="right-panel-tab-app:"]'), 'a mini-app tab');
        await look('mini-app tab');

        await go('#/tasks', '[data-testid="task-card"]');
        await look('tasks');
        // The card's labels stay whole beside the names, whichever language is longer.
        const labels = await chat.page(`return [...document.querySelectorAll('[data-testid="task-card-customer-label"], [data-testid="task-card-owner-label"]')].map((el) => {
          const r = el.getBoundingClientRect(); const card = el.closest('[data-testid="task-card"]').getBoundingClientRect();
          return { text: el.textContent, whole: el.scrollWidth <= el.clientWidth && r.right <= card.right }; });`);
        assert.equal(labels.length, 2, 'the customer and owner labels of the task card');
        assert.deepEqual(labels.filter((l) => !l.whole), [], 'labels cut off');
        // Short names stay whole too: the due day and the owner have room beside and below them.
        const names = await chat.page(`return [...document.querySelectorAll('[data-testid="task-card-customer-name"], [data-testid="task-card-owner-name"]')]
          .filter((el) => el.scrollWidth > el.clientWidth).map((el) => el.textContent);`);
        assert.deepEqual(names, [], 'names of the task card cut off');
        // Every line of a card shows: the card fits its place in the list, and nothing in it lies below its edge.
        const below = await chat.page(`return [...document.querySelectorAll('[data-testid="task-card"]')].flatMap((card) => {
          const box = card.getBoundingClientRect(); const place = card.closest('[data-index]').getBoundingClientRect();
          return [card, ...card.querySelectorAll('[data-testid^="task-card-"]')]
            .filter((el) => el.getBoundingClientRect().bottom > Math.min(el === card ? place.bottom : box.bottom, place.bottom) + 0.5)
            .map((el) => el.dataset.testid); });`);
        assert.deepEqual(below, [], 'task card lines cut off at the bottom');
        await go('#/customers', '[data-testid^="client-dashboard-item"]');
        await look('customers');
        await go('#/todos', '[data-testid="memo-card-content"]');
        await look('memos');

        await go('#/messages', '[data-testid="messages-view"]');
        await openTeamHome(chat.shell);
        await look('team home');
        await adminTab('robot', '[data-testid="robot-choose"]');
        await look('robot settings');
        await click('[data-testid="robot-choose"]');
        await waitFor(() => chat.has('[data-testid="robot-card"]'), 'the team\'s robots');
        await look('robots');
        await click('[data-testid="robot-buy"]');
        await waitFor(() => chat.has('[data-testid="robot-package"]'), 'the robot packages');
        await look('robot purchase');
        await click('[data-testid="robot-back"]');
        await waitFor(() => chat.has('[data-testid="robot-choose"]'), 'the robot settings');
        await click('[data-testid="robot-choose"]');
        await click('[data-testid="robot-card"][data-state="available"] [data-testid="robot-card-attach"]');
        await waitFor(() => chat.has('[data-testid="robot-configure"]'), 'the attached robot');
        await look('attached robot');
        await click('[data-testid="robot-configure"]');
        await waitFor(() => chat.page('return document.querySelector(\'[data-testid="role-save"]\')?.disabled === false;'), 'the role settings read');
        await look('robot role and knowledge');
        // A role choice opens under the real pointer and takes the choice made there; a help button shows its tip.
        await chat.page('document.querySelector(\'[data-testid="role-tone"]\').scrollIntoView({ block: "center" }); return true;');
        const [x, y] = await chat.page('const r = document.querySelector(\'[data-testid="role-tone"]\').getBoundingClientRect(); return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];');
        execFileSync('xdotool', ['mousemove', '--window', main.id, String(x), String(y), 'click', '1']);
        await waitFor(() => openChoiceLists().length > 0, 'the tone choices open');
        execFileSync('xdotool', ['key', 'Down', 'Return']);
        await waitFor(async () => (await chat.page('return document.querySelector(\'[data-testid="role-tone"]\').value;')) === 'formal', 'the next tone chosen');
        await click('[data-testid="role-tip-tone"]');
        const tip = JSON.parse(readFileSync(new URL(`../../web/i18n/locales/${language}/tenant.json`, import.meta.url), 'utf8')).robotSettingsPanel.role.tips.tone;
        await waitFor(async () => (await chat.textOf('[data-testid="role-tip"]')) === tip, 'the tone\'s tip');
        await adminTab('quota', '[data-testid="quota-audit-row"]');
        await look('quota');
        // The audit records' headings each stay on one line; the table scrolls sideways in its own box.
        const headings = await chat.page(`return [...document.querySelectorAll('[data-testid="quota-audit-table"] th')].filter((th) => {
          const range = document.createRange(); range.selectNodeContents(th);
          return new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size > 1; }).map((th) => th.textContent);`);
        assert.deepEqual(headings, [], 'audit headings broken over lines');
        for (const [id, ready] of [['entry', 'entry-create'], ['tags', 'tags-tab'], ['service', 'tenant-service-tab'], ['channels', 'tenant-channels-tab']]) {
          await adminTab(id, `[data-testid="${ready}"]`);
          await look(id);
        }
        await adminTab('broadcast', '[data-testid="broadcast-create"]');
        await look('broadcasts');
        await click('[data-testid="broadcast-create"]');
        await waitFor(() => chat.has('[data-testid="broadcast-match-or"]'), 'the broadcast form');
        await look('new broadcast');
        await adminTab('webchat', '[data-testid="tenant-webchat-panel-feature"]');
        await look('WebChat features');
        // Each panel tab's name stays on one line (a Chinese name would otherwise break between any two characters).
        const broken = await chat.page(`return [...document.querySelectorAll('[data-testid^="tenant-webchat-panel-"]')].filter((el) => {
          const range = document.createRange(); range.selectNodeContents(el);
          return new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size > 1; }).map((el) => el.textContent);`);
        assert.deepEqual(broken, [], 'WebChat panel tabs broken over lines');
        for (const panel of ['floating', 'theme', 'rules']) {
          await click(`[data-testid="tenant-webchat-panel-${panel}"]`);
          await look(`WebChat ${panel}`);
        }

        await go('#/messages', '[data-testid="messages-view"]');
        await click('[data-testid="sidebar-mini-app"]');
        await waitFor(() => chat.has('[data-testid="nubo-frame"]'), 'the mini-app view');
        await look('mini-app view');

        await go('#/messages', '[data-testid="messages-view"]');
        await chat.page('document.body.dispatchEvent(new KeyboardEvent("keydown", { key: "k", ctrlKey: true, bubbles: true })); return true;');
        await waitFor(() => chat.has('[data-testid="search-input"]'), 'the search panel');
        await chat.page(`const field = document.querySelector('[data-testid="search-input"]'); field.focus();
          Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, args[0]);
          field.dispatchEvent(new Event('input', { bubbles: true })); return true;`, ['A1024']);
        await waitFor(() => chat.has('[data-testid^="search-result-row"]'), 'the search results');
        await look('search');
        assert.deepEqual(seen, {});
      } finally {
        await chat.stop();
      }
    });
  }
});
