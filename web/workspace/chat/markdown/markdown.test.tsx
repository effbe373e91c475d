import { fireEvent, render } from '@testing-library/react';
import { renderToStaticMarkup } from 'react-dom/server';
import { I18nextProvider } from 'react-i18next';
import { describe, expect, it, vi } from 'vitest';
import { createTranslationInstance } from '@/i18n';
import { parseBlocks } from './blocks';
import { isMarkdownText } from './detect';
import { parseInline } from './inline';
import { MarkdownMessage, MessageText } from './MarkdownMessage';
import { TEXT_STEP } from './visible-part';

const i18n = createTranslationInstance('zh-TW');
const html = (text: string, searchWords?: string[]) =>
  renderToStaticMarkup(
    <I18nextProvider i18n={i18n}>
      <MessageText text={text} searchWords={searchWords} />
    </I18nextProvider>,
  ).replace(/^<div class="message-markdown message-markdown--align-left" data-testid="messagebubble-markdown">|<\/div>$/g, '');

describe('markdown detection', () => {
  it.each([
    ['**重要** 通知', true],
    ['2*3*4 = 24', false],
    ['# 標題', true],
    ['#沒有空格', false],
    ['> 引用', true],
    ['- 項目', true],
    ['12. 項目', true],
    ['```', true],
    ['* * *', true],
    ['___', true],
    ['~~刪除~~', true],
    ['用 `npm` 安裝', true],
    ['[官網](https://kova.example)', true],
    ['![圖](https://kova.example/a.png)', true],
    ['a | b\n--- | ---', true],
    ['a | b\n-- | --', false],
    ['只是文字 https://kova.example', false],
    ['    - 縮排太多', false],
  ])('%j → %s', (text, expected) => {
    expect(isMarkdownText(text)).toBe(expected);
  });
});

describe('markdown blocks', () => {
  it.each<[string, string, string]>([
    ['heading levels', '# 一\n###### 六', '<h1 class="message-markdown-heading message-markdown-heading-1">一</h1><h6 class="message-markdown-heading message-markdown-heading-6">六</h6>'],
    ['rule', '---', '<hr class="message-markdown-hr"/>'],
    ['quote lines', '> 甲\n>乙', '<blockquote class="message-markdown-blockquote"><span class="message-markdown-blockquote-line">甲</span><span class="message-markdown-blockquote-line"><br/>乙</span></blockquote>'],
    ['fence with language', '```ts\nconst a = `<b>`;\n```', '<pre class="message-markdown-code-block" data-language="ts"><code>const a = `&lt;b&gt;`;</code></pre>'],
    ['unclosed fence takes the rest', '```\n# 不是標題\n**不粗**', '<pre class="message-markdown-code-block"><code># 不是標題\n**不粗**</code></pre>'],
    ['paragraph lines', '**甲**\n乙\n\n丙', '<p class="message-markdown-paragraph"><strong class="message-markdown-strong">甲</strong><br/>乙</p><p class="message-markdown-paragraph">丙</p>'],
    [
      'table with escaped bar; short row ends it',
      '| a | b |\n|:---|---:|\n| 1 | x\\|y |\n| only |',
      '<div class="message-markdown-table-wrapper"><table class="message-markdown-table" data-testid="messagebubble-markdown-table"><thead><tr><th>a</th><th>b</th></tr></thead><tbody><tr><td>1</td><td>x|y</td></tr></tbody></table></div><p class="message-markdown-paragraph">| only |</p>',
    ],
    [
      'nested list and a change of kind',
      '1. 一\n   - 子\n2. 二\n- 無序',
      '<ol class="message-markdown-list"><li>一<ul class="message-markdown-list"><li>子</li></ul></li><li>二</li></ol><ul class="message-markdown-list"><li>無序</li></ul>',
    ],
    ['item continued by a plain line', '- 甲\n  接續', '<ul class="message-markdown-list"><li>甲<br/>接續</li></ul>'],
  ])('%s', (_, text, expected) => {
    expect(html(text)).toBe(expected);
  });

  it('caps the depth of nested lists', () => {
    const text = Array.from({ length: 40 }, (_, i) => `${' '.repeat(i * 2)}- L${i}`).join('\n');
    let depth = 0;
    let block = parseBlocks(text)[0];
    while (block?.kind === 'list') {
      depth++;
      block = block.items[0]?.children[0];
    }
    expect(depth).toBe(8);
    expect(html(text)).toContain('L39');
  });
});

describe('markdown inline', () => {
  it.each<[string, string, string]>([
    ['strong, strike, italic, code', '**粗** ~~刪~~ *斜* _斜_ `碼`', '<strong class="message-markdown-strong">粗</strong> <del class="message-markdown-strike">刪</del> <em class="message-markdown-italic">斜</em> <em class="message-markdown-italic">斜</em> <code class="message-markdown-inline-code">碼</code>'],
    ['web link', '[官網](https://kova.example/a?b=1)', '<a class="message_link" data-link-type="markdown-link" href="https://kova.example/a?b=1" target="_blank" rel="noopener noreferrer">官網</a>'],
    ['mailto link keeps its text', '**[寫信](<mailto:a@b.example>)**', '<strong class="message-markdown-strong"><a class="message_link" data-link-type="markdown-link" href="mailto:a@b.example">寫信</a></strong>'],
    ['javascript link is text', '**x** [a](javascript:alert(1))', '<strong class="message-markdown-strong">x</strong> [a](javascript:alert(1))'],
    ['hidden scheme is text', '**x** [a](java\tscript:alert(1))', '<strong class="message-markdown-strong">x</strong> [a](java\tscript:alert(1))'],
    ['relative link is text', '**x** [a](/etc/passwd)', '<strong class="message-markdown-strong">x</strong> [a](/etc/passwd)'],
    ['data image is text', '**x** ![x](data:image/png;base64,AAAA)', '<strong class="message-markdown-strong">x</strong> ![x](data:image/png;base64,AAAA)'],
    ['mail image is text', '**x** ![x](mailto:a@b.example)', '<strong class="message-markdown-strong">x</strong> ![x](mailto:<a class="message_link" data-link-type="plain-link" href="mailto:a@b.example">a@b.example</a>)'],
    ['image in a button', '![貓](https://kova.example/c.png)', '<button type="button" class="message-markdown-image-button" data-testid="messagebubble-markdown-image-button" aria-label="貓" disabled=""><img class="message-markdown-image" src="https://kova.example/c.png" alt="貓" loading="lazy"/></button>'],
    ['image without alt', '![](https://kova.example/c.png)', '<button type="button" class="message-markdown-image-button" data-testid="messagebubble-markdown-image-button" aria-label="查看圖片" disabled=""><img class="message-markdown-image" src="https://kova.example/c.png" alt="查看圖片" loading="lazy"/></button>'],
    ['earliest match wins', '`**不粗**` **粗**', '<code class="message-markdown-inline-code">**不粗**</code> <strong class="message-markdown-strong">粗</strong>'],
    ['plain links inside markdown', '**看** https://kova.example/x. 或 a.b@c.example', '<strong class="message-markdown-strong">看</strong> <a class="message_link" data-link-type="plain-link" href="https://kova.example/x" target="_blank" rel="noopener noreferrer">https://kova.example/x</a>. 或 <a class="message_link" data-link-type="plain-link" href="mailto:a.b@c.example">a.b@c.example</a>'],
  ])('%s', (_, text, expected) => {
    const out = html(text);
    expect(out.startsWith('<p class="message-markdown-paragraph">') ? out.slice(38, -4) : out).toBe(expected);
  });

  it('shows what is nested seven levels deep as plain text', () => {
    const out = html('~~__**_[*`深`*](https://kova.example)_**__~~');
    expect((out.match(/<(strong|em|del|a) /g) ?? []).length).toBe(6);
    expect(out).toContain('<em class="message-markdown-italic">`深`</em>');
  });
});

describe('what customers send', () => {
  it('keeps text of unclosed openers as it was written', () => {
    const text = '[a]('.repeat(500) + '![b]('.repeat(500) + '_e'.repeat(5);
    expect(parseInline(text)).toEqual([{ kind: 'text', text: '[a]('.repeat(500) + '![b]('.repeat(500) }, { kind: 'italic', children: [{ kind: 'text', text: 'e' }] }, { kind: 'text', text: 'e' }, { kind: 'italic', children: [{ kind: 'text', text: 'e' }] }, { kind: 'text', text: 'e_e' }]);
  });

  it('draws a very long message a part at a time, and "顯示更多" adds the next part', () => {
    const line = '**粗** 一行文字\n';
    const text = line.repeat(Math.ceil((TEXT_STEP * 2.5) / line.length));
    const view = render(
      <I18nextProvider i18n={i18n}>
        <MessageText text={text} />
      </I18nextProvider>,
    );
    const strongCount = () => view.container.querySelectorAll('strong').length;
    const perPart = strongCount();
    expect(perPart).toBeGreaterThan(0);
    expect(perPart * line.length).toBeLessThanOrEqual(TEXT_STEP);
    fireEvent.click(view.getByText('顯示更多'));
    expect(strongCount()).toBe(perPart * 2);
    fireEvent.click(view.getByText('顯示更多'));
    expect(strongCount()).toBe(text.length / line.length);
    expect(view.queryByText('顯示更多')).toBeNull();
  });
});

describe('plain text and search words', () => {
  it.each<[string, string[], string]>([
    ['Price 2*3 (a.b) at https://kova.example/p?x=1)', ['(A.B)'], '<span class="whitespace-pre-wrap break-words">Price 2*3 <mark class="search-keyword-highlight">(a.b)</mark> at <a class="message_link" data-link-type="plain-link" href="https://kova.example/p?x=1" target="_blank" rel="noopener noreferrer">https://kova.example/p?x=1</a>)</span>'],
    ['.* 不是萬用字元', ['.*', '  '], '<span class="whitespace-pre-wrap break-words"><mark class="search-keyword-highlight">.*</mark> 不是萬用字元</span>'],
    ['submit://quick 不開', [], '<span class="whitespace-pre-wrap break-words">submit://quick 不開</span>'],
  ])('%j', (text, words, expected) => {
    expect(html(text, words)).toBe(expected);
  });
});

it('hands a clicked image to the callback and keeps link clicks from the bubble', () => {
  const onImageClick = vi.fn();
  const onBubble = vi.fn();
  const view = render(
    <I18nextProvider i18n={i18n}>
      <div onClick={onBubble}>
        <MarkdownMessage text={'![](https://kova.example/c.png) [a](https://kova.example)'} onImageClick={onImageClick} />
      </div>
    </I18nextProvider>,
  );
  fireEvent.click(view.getByTestId('messagebubble-markdown-image-button'));
  expect(onImageClick).toHaveBeenCalledWith('https://kova.example/c.png');
  const link = view.container.querySelector('a')!;
  link.addEventListener('click', (e) => e.preventDefault());
  fireEvent.click(link);
  expect(onBubble).not.toHaveBeenCalled();
});
