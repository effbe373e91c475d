// Figures of the message texts. Run with:
//   npx vitest bench --run workspace/chat/chat-texts.bench.ts
import { createElement } from 'react';
import { renderToStaticMarkup } from 'react-dom/server';
import { I18nextProvider } from 'react-i18next';
import { bench, describe } from 'vitest';
import { createTranslationInstance } from '@/i18n';
import { MarkdownMessage, MessageText } from './markdown/MarkdownMessage';
import { formatMessagePreview, type MessageTextContext, type Translate } from './previews';

const i18n = createTranslationInstance('en');
const t = i18n.getFixedT(null, 'chat') as Translate;

const members: NonNullable<MessageTextContext['memberInfoMap']> = {};
for (let i = 0; i < 1000; i++) members[i % 10 === 0 ? `Assst_bot${i}` : `member-${i}`] = { name: `成員${i}`, type: i % 10 === 0 ? 'assistant' : 'member' };

const LAST_MESSAGES = [
  (i: number) => `member-${i % 1000} 說：今天下午三點可以嗎？`,
  (i: number) => `請 Asst_bot${(i % 100) * 10} 協助處理訂單 ${i}`,
  (i: number) => JSON.stringify({ type: 'file', content: { fileName: `報價單-${i}.pdf`, fileSize: 2048 + i } }),
  () => JSON.stringify({ type: 'event', eventName: 'AgentStop', content: JSON.stringify({ agentName: '阿明', serviceTime: 0, endTime: 65000 }) }),
  () => '機器人結束服務 服務時長 05:12',
  () => '[图片]',
  () => 'AgentStart',
];
const rooms = Array.from({ length: 10_000 }, (_, i) => ({ lastMessage: LAST_MESSAGES[i % LAST_MESSAGES.length]!(i), messageSource: i % 5 === 0 ? 'me' : 'customer' }));

const paragraph = (i: number) =>
  `## 第 ${i} 節\n這是 **重點 ${i}** 與 ~~舊價~~ 以及 \`code-${i}\`，詳見 [說明](https://kova.example/doc/${i}) 或寫信 a${i}@kova.example。\n- 項目一 *斜體*\n  - 子項目 https://kova.example/x/${i}\n1. 步驟\n> 引用 ${i}\n\n| 欄 | 值 |\n| --- | --- |\n| a | ${i} |\n\n`;
let big = '';
for (let i = 0; big.length < 100 * 1024; i++) big += paragraph(i);

// What a customer can send: 100 KB of unclosed openers, each of which once made the parser search on to
// the end of the line; beside it plain text of the same length, the reference of the same run.
const hostile = '[a]('.repeat(8000) + '![b]('.repeat(4000) + '**c'.repeat(6000) + '~~d'.repeat(4000) + '_e'.repeat(6000) + '`f'.repeat(4000);
const openers = '[a]('.repeat(25000);
const plainOf = (length: number) => 'plain words without markup '.repeat(Math.ceil(length / 27)).slice(0, length);
const hostilePlain = plainOf(hostile.length);
const openersPlain = plainOf(openers.length);

const bubbles = Array.from({ length: 200 }, (_, i) => (i % 3 === 0 ? paragraph(i) : `好的，明天 ${i} 點見，連結 https://kova.example/r/${i} 謝謝！`));

const render = (children: ReturnType<typeof createElement>[]) => renderToStaticMarkup(createElement(I18nextProvider, { i18n }, ...children));

// References measured in the same run (the machines are shared; figures count as ratios):
// reading every stored last message once, and drawing the texts as bare paragraphs.
describe('references', () => {
  bench('reference: parse/trim the 10k last messages', () => {
    for (const room of rooms) {
      const text = room.lastMessage.trim();
      if (text.startsWith('{')) JSON.parse(text);
    }
  }, { time: 3000, warmupIterations: 2 });

  bench('reference: the 100 KB text as one bare paragraph', () => {
    render([createElement('p', { key: 'p' }, big)]);
  }, { time: 3000, warmupIterations: 2 });

  bench(`reference: plain text of ${hostile.length} characters as a message`, () => {
    render([createElement(MessageText, { text: hostilePlain, key: 'p' })]);
  }, { time: 3000, warmupIterations: 2 });

  bench(`reference: plain text of ${openers.length} characters as a message`, () => {
    render([createElement(MessageText, { text: openersPlain, key: 'p' })]);
  }, { time: 3000, warmupIterations: 2 });

  bench('reference: 200 bare paragraphs', () => {
    render(bubbles.map((text, i) => createElement('p', { key: i }, text)));
  }, { time: 3000, warmupIterations: 2 });
});

describe('message texts', () => {
  bench('previews of 10k rooms, 1k-member map', () => {
    for (const room of rooms) formatMessagePreview(room, { t, memberInfoMap: members });
  }, { time: 3000, warmupIterations: 2 });

  bench(`markdown of one ${Math.round(big.length / 1024)} KB message`, () => {
    render([createElement(MessageText, { text: big, key: 'big' })]);
  }, { time: 3000, warmupIterations: 2 });

  bench(`unclosed openers of six kinds, ${hostile.length} characters, as a message`, () => {
    render([createElement(MessageText, { text: hostile, key: 'h' })]);
  }, { time: 3000, warmupIterations: 2 });

  bench(`"[a](" × 25000 as a message`, () => {
    render([createElement(MessageText, { text: openers, key: 'o' })]);
  }, { time: 3000, warmupIterations: 2 });

  bench(`markdown of one ${Math.round(big.length / 1024)} KB message, every part shown`, () => {
    render([createElement(MarkdownMessage, { text: big, key: 'big' })]);
  }, { time: 3000, warmupIterations: 2 });

  bench(`unclosed openers of six kinds, every part shown`, () => {
    render([createElement(MarkdownMessage, { text: hostile, key: 'h' })]);
  }, { time: 3000, warmupIterations: 2 });

  bench('200 message bubbles (a third markdown)', () => {
    render(bubbles.map((text, i) => createElement(MessageText, { text, key: i, searchWords: ['明天'] })));
  }, { time: 3000, warmupIterations: 2 });
});
