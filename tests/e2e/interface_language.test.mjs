// The workspace speaks the chosen interface language on its main screens: in English no Chinese is
// left on screen, in Simplified Chinese no Traditional-only character, apart from what people wrote
// (names, messages, team and task titles from the development backend's seed).
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { startChatShell } from './lib/chat_shell.mjs';
import { clickWhenUncovered, waitFor } from './lib/shell.mjs';
import { openTeamHome } from './lib/team_home.mjs';

// Elements that show what people wrote or named (mini-apps are named by the team that adds them): their
// texts stay as written in any language.
const PEOPLES_WORDS = /avatar|initials|^message-|room-list-row|chat-window-title|mini-app|service-bar-end|crm-profile-(name|remark)|task-card|task-summary-name|client-dashboard-item|memo-card-content|sidebar-team|drawer-(current-team-name|team-)|tenant-member-|tenant-service-number/;

// Traditional forms whose Simplified form differs (a sample of the interface's common words).
const TRADITIONAL_ONLY = '發們這說時對設圖開關頁項鈕戶務會個為與來員態載網絡錄碼請輸選擇刪確認機號線帳專業話訊視頻顯應級續統計過還進間問題無實現點擊條標簽長數據庫單備錯誤敗轉讓編輯傳語訂購買費價錢動啟隊報處覽結東門見觀聽聲書廣離難樣節產歷歸當從頭種類權體導總閉親畫綁積額細檔連郵達觸營銷場組領區篩預試測驗證簡讀寫複樂幫紀掃團執優質';

// Visible texts, tooltips, accessible names and placeholders in the wrong language, each with the test
// id of the element that holds it.
const WRONG_LANGUAGE = `
  const english = args[0] === 'en';
  const traditional = new Set(args[1]);
  const wrong = (text) => english ? /[\\u3000-\\u303f\\u3400-\\u9fff\\uff00-\\uffef]/.test(text) : [...text].some((ch) => traditional.has(ch));
  const people = new RegExp(args[2]);
  const shown = (el) => el.getClientRects().length > 0 && getComputedStyle(el).visibility !== 'hidden' && !el.closest('[aria-hidden="true"]');
  const owner = (el) => el.closest('[data-testid]')?.dataset.testid ?? el.tagName;
  const written = (el) => { for (let e = el.closest('[data-testid]'); e; e = e.parentElement?.closest('[data-testid]')) if (people.test(e.dataset.testid)) return true; return false; };
  const found = new Set();
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const el = node.parentElement;
    const text = node.textContent.trim();
    if (el && text && shown(el) && wrong(text) && !written(el)) found.add(owner(el) + ': ' + text);
  }
  for (const el of document.querySelectorAll('[title], [aria-label], [placeholder]')) {
    if (!shown(el) || written(el)) continue;
    for (const name of ['title', 'aria-label', 'placeholder']) {
      const value = el.getAttribute(name);
      if (value && wrong(value)) found.add(owner(el) + ' ' + name + ': ' + value);
    }
  }
  return [...found];`;

describe('the interface language on the main screens', () => {
  for (const language of ['en', 'zh-CN']) {
    it(`${language}: messages, a customer's window and profile, tasks, customers, memos and the team home`, async () => {
      const chat = await startChatShell({ language, keyring: true });
      const seen = {};
      const look = async (screen) => {
        const wrong = await chat.page(WRONG_LANGUAGE, [language, TRADITIONAL_ONLY, PEOPLES_WORDS.source]);
        if (wrong.length) seen[screen] = wrong;
      };
      const go = async (path, ready) => {
        await chat.page('location.hash = args[0]; return true;', [path]);
        await waitFor(() => chat.has(ready), `the ${path} page`);
      };
      try {
        await look('messages');
        await chat.openWindow('room-svc-1');
        await clickWhenUncovered(chat.shell, `${chat.windowOf('room-svc-1')} [data-testid="chat-window-panel-toggle"]`);
        await waitFor(() => chat.has('[data-testid="right-panel"]'), 'the customer profile');
        await look('customer window');
        await go('#/tasks', '[data-testid="task-card"]');
        await look('tasks');
        await go('#/customers', '[data-testid^="client-dashboard-item"]');
        await look('customers');
        await go('#/todos', '[data-testid="memo-card-content"]');
        await look('memos');
        await go('#/messages', '[data-testid="messages-view"]');
        await openTeamHome(chat.shell);
        await look('team home');
        assert.deepEqual(seen, {});
      } finally {
        await chat.stop();
      }
    });
  }
});
