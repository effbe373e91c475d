import { describe, expect, it } from 'vitest';
import {
  cardOf, contentOf, fileSizeText, isSafeLink, labelsMatching, messageComplete, messageOfEntry, newButton, newMessage, templateImageProblem, thumbnailOf,
  type MessageDraft, type TemplateButton,
} from './message-rules';

const picture = { fileId: 'f1', url: 'https://cdn.example/uploaded/a.png', previewUrl: 'https://cdn.example/uploaded/a.png', name: 'a.png', size: 2048, mimeType: 'image/png', rawFile: null };
const link = (text: string, url: string): TemplateButton => ({ ...newButton('b'), text, action: { type: 'link', url, leadReasonId: '', leadReasonName: '' } });
const reason = (text: string, id: string): TemplateButton => ({ ...newButton('r'), text, action: { type: 'leadReason', url: '', leadReasonId: id, leadReasonName: '官網' } });
const template = (buttons: TemplateButton[], patch: Partial<MessageDraft> = {}): MessageDraft => ({ ...newMessage('template', 't'), templateTitle: '新品', templateImage: picture, templateButtons: buttons, ...patch });

describe('template cards', () => {
  it.each([
    [0, false],
    [1, true],
    [3, true],
    [4, false],
  ])('with %i buttons complete: %s', (count, complete) => {
    expect(messageComplete(template(Array.from({ length: count }, (_, i) => link(`看看 ${i}`, 'https://shop.example/new'))))).toBe(complete);
  });

  it.each([
    ['https://shop.example/a?b=1', true],
    ['http://shop.example', true],
    ['  https://shop.example  ', true],
    ['javascript:alert(1)', false],
    ['JavaScript:alert(1)', false],
    ['data:text/html,<script>alert(1)</script>', false],
    ['file:///etc/passwd', false],
    ['shop.example', false],
    ['', false],
  ])('a button linking to %j is accepted: %s', (url, ok) => {
    expect(isSafeLink(url)).toBe(ok);
    expect(messageComplete(template([link('看看', url)]))).toBe(ok);
  });

  it.each([
    ['a button with text but no address', [link('看看', '')]],
    ['a button without text', [link(' ', 'https://shop.example')]],
    ['an entry-reason button without its reason', [reason('詢問', '')]],
  ])('%s keeps the card incomplete', (_, buttons) => expect(messageComplete(template(buttons))).toBe(false));

  it('needs a title and a picture (uploaded, previewed or only chosen)', () => {
    const ok = [link('看看', 'https://shop.example')];
    expect(messageComplete(template(ok, { templateTitle: ' ' }))).toBe(false);
    expect(messageComplete(template(ok, { templateImage: { ...picture, url: '', previewUrl: '' } }))).toBe(false);
    expect(messageComplete(template(ok, { templateImage: { ...picture, url: '', previewUrl: '', rawFile: new Blob(['x']) } }))).toBe(true);
    expect(messageComplete(template([reason('詢問', 'inbound-1')]))).toBe(true);
  });

  it.each([
    [10 * 1024 * 1024, { width: 800, height: 600 }, null],
    [10 * 1024 * 1024 + 1, { width: 800, height: 600 }, 'imageSizeLimitError'],
    [100, null, 'imageDimensionReadError'],
    [100, { width: 0, height: 10 }, 'imageDimensionReadError'],
    [100, { width: 10000, height: 10000 }, null],
    [100, { width: 10001, height: 10 }, 'imageDimensionLimitError'],
  ])('a template picture of %i bytes and %j: %s', (bytes, size, problem) => expect(templateImageProblem(bytes, size)).toBe(problem));
});

describe('saved content', () => {
  it('keeps the filled messages in order, numbered, each kind in its shape', () => {
    const messages: MessageDraft[] = [
      { ...newMessage('text'), text: ' 你好 ' },
      { ...newMessage('text'), text: '  ' },
      { ...newMessage('image'), image: picture },
      { ...newMessage('file'), file: { ...picture, fileId: 'f2', url: 'https://cdn.example/broadcast/menu.pdf', name: 'menu.pdf', mimeType: '', size: 3000 } },
      template([link('看看', ' https://shop.example/new '), reason('詢問', 'inbound-1'), link(' ', 'https://ignored.example')]),
    ];
    const saved = contentOf(messages);
    expect(saved.map((e) => [e.index, e.type])).toEqual([[1, 'Text'], [2, 'Image'], [3, 'File'], [4, 'Template']]);
    expect(saved.map((e) => JSON.parse(e.content))).toEqual([
      { text: '你好' },
      { type: 'image', fileId: 'f1', name: 'a.png', size: 2048, url: picture.url, thumbnailUrl: 'https://cdn.example/uploaded/thumb-a.png' },
      { type: 'file', fileId: 'f2', name: 'menu.pdf', size: 3000, mimeType: 'application/pdf', url: 'https://cdn.example/broadcast/menu.pdf' },
      {
        type: 'Carousel', title: '新品', subTitle: '', text: '', fileId: 'f1', imageUrl: picture.url,
        actions: [
          { type: 'Url', label: '看看', url: 'https://shop.example/new' },
          { type: 'Postback', label: '詢問', displayText: '詢問', data: '{"event":"InboundReason","sourceId":"inbound-1"}' },
        ],
      },
    ]);
  });

  it('reads its own saved content back into the same messages', () => {
    const messages = [{ ...newMessage('image'), image: picture }, template([link('看看', 'https://shop.example/new'), reason('詢問', 'inbound-1')])];
    const back = contentOf(messages).map((entry, i) => messageOfEntry(entry, i + 1));
    expect(back.map((m) => m.type)).toEqual(['image', 'template']);
    expect(back[0]!.image).toMatchObject({ fileId: 'f1', url: picture.url, name: 'a.png', size: 2048 });
    expect(back[1]!.templateButtons.map((b) => [b.id, b.text, b.action.type, b.action.url || b.action.leadReasonId])).toEqual([
      ['template-button-2-1', '看看', 'link', 'https://shop.example/new'],
      ['template-button-2-2', '詢問', 'leadReason', 'inbound-1'],
    ]);
    expect(back.every(messageComplete)).toBe(true);
  });

  it.each([
    [{ type: 'Other', content: '{"templateType":"carousel","name":"卡"}' }, 'template'],
    [{ content: '{"contentType":"image/jpeg","fileUrl":"u"}' }, 'image'],
    [{ content: '{"mimeType":"application/zip","url":"u"}' }, 'file'],
    [{ type: 'Text', content: '{"text":"a"}' }, 'text'],
  ])('the kind of %j is %s', (entry, kind) => expect(messageOfEntry(entry, 1).type).toBe(kind));

  it.each([
    ['https://x/uploaded/a.png', 'https://x/uploaded/thumb-a.png'],
    ['https://x/broadcast/a.png', 'https://x/broadcast/thumb-a.png'],
    ['https://x/files/a.png', 'https://x/files/a.png'],
  ])('thumbnail of %s', (url, thumb) => expect(thumbnailOf(url)).toBe(thumb));
});

describe('preview', () => {
  it.each([
    [{ ...newMessage('text'), text: 'Hi {customer}' }, { kind: 'text', text: 'Hi {customer}' }],
    [{ ...newMessage('text'), text: ' ' }, null],
    [{ ...newMessage('image'), image: { ...picture, url: '', previewUrl: 'blob:local' } }, { kind: 'image', url: 'blob:local', name: 'a.png' }],
    [newMessage('image'), null],
    [{ ...newMessage('file'), file: { ...picture, name: '', url: 'u' } }, { kind: 'file', name: '', size: 2048, mimeType: 'image/png' }],
    [template([link(' 看看 ', 'https://a.example'), link('', 'https://b.example')], { templateSubtitle: ' 限時 ' }), { kind: 'template', title: '新品', subtitle: '限時', imageUrl: picture.url, buttons: ['看看'] }],
    [newMessage('template'), null],
  ])('%#: a message shows as %j', (message, card) => expect(cardOf(message)).toEqual(card));

  it.each([
    [0, '0 B'],
    [1023, '1023 B'],
    [1024, '1.0 KB'],
    [1048575, '1024.0 KB'],
    [1048576, '1.00 MB'],
    [5 * 1048576 + 5243, '5.01 MB'],
  ])('%i bytes read %s', (bytes, text) => expect(fileSizeText(bytes)).toBe(text));
});

describe('label search', () => {
  const labels = [{ name: 'VIP' }, { name: '新客戶' }, { name: 'vip 舊客' }];
  it.each([
    ['', ['VIP', '新客戶', 'vip 舊客']],
    ['  vip ', ['VIP', 'vip 舊客']],
    ['客', ['新客戶', 'vip 舊客']],
    ['無', []],
  ])('%j finds %j', (search, names) => expect(labelsMatching(labels, search).map((l) => l.name)).toEqual(names));
});
