import { afterEach, describe, expect, test, vi } from 'vitest';
import type { ChatMessage } from '@/data/records/types';
import { shareChatMessage } from './share-message';
import { isShareableMessage, sharedFileName, shareTextOf, type ShareableMessage } from './share-text';

const message = (type: ChatMessage['type'], extra: Partial<ShareableMessage> = {}): ShareableMessage => ({ id: 'm1', type, text: '', ...extra });

describe('the text a message shares', () => {
  test.each([
    ['text', message('text', { text: '您好' }), '您好'],
    ['file with a name', message('file', { attachment: { fileName: '報價.pdf' } }), '報價.pdf'],
    ['file without one', message('file', { attachment: { fileName: ' ' } }), '附件消息'],
    ['image', message('image', { attachment: { fileUrl: 'https://cdn/x.jpg' } }), 'https://cdn/x.jpg'],
    ['image without an address', message('image'), '图片消息'],
    ['video without an address', message('video'), '视频消息'],
    ['voice without an address', message('voice'), '语音消息'],
    ['template', message('template', { template: { title: '新品' } as ShareableMessage['template'] }), '新品'],
    ['template without a title', message('template'), '模板消息'],
    ['location with a title', message('location', { location: { title: '總店', address: '台北市信義路' } }), '[位置] 總店'],
    ['location with an address only', message('location', { location: { address: '台北市信義路' } }), '[位置] 台北市信義路'],
    ['sticker', message('sticker'), '消息'],
  ])('%s', (_name, m, expected) => expect(shareTextOf(m)).toBe(expected));

  test.each([
    ['image', undefined, 'image-m1.jpg'],
    ['video', undefined, 'video-m1.mp4'],
    ['voice', undefined, 'voice-m1.m4a'],
    ['file', 'a.zip', 'a.zip'],
    ['file', undefined, 'file-m1'],
  ] as const)('a shared %s named %s is %s', (type, fileName, expected) => {
    expect(sharedFileName(message(type, { attachment: fileName ? { fileName } : {} }))).toBe(expected);
  });

  test.each([['text', true], ['sticker', true], ['location', true], ['markdown', false], ['template', false], ['event', false]] as const)(
    '%s can be shared: %s',
    (type, expected) => expect(isShareableMessage({ type })).toBe(expected),
  );
});

describe('the ways a message is shared outside the shell', () => {
  const feedback = () => {
    const notes: string[] = [];
    return { notes, t: (key: string) => key, success: (text: string) => notes.push(`ok ${text}`), error: (text: string) => notes.push(`error ${text}`) };
  };
  afterEach(() => vi.unstubAllGlobals());

  test('a closed share sheet falls through to the page clipboard', async () => {
    const writeText = vi.fn(async () => undefined);
    vi.stubGlobal('navigator', { share: vi.fn(async () => { throw new DOMException('closed', 'AbortError'); }), clipboard: { writeText } });
    const f = feedback();
    await shareChatMessage(message('location', { location: { address: '台北市' } }), f);
    expect(writeText).toHaveBeenCalledWith('[位置] 台北市');
    expect(f.notes).toEqual(['ok share.copied']);
  });

  test('a share sheet that fails otherwise shows the failure', async () => {
    vi.stubGlobal('navigator', { share: vi.fn(async () => { throw new TypeError('broken'); }) });
    const f = feedback();
    await shareChatMessage(message('text', { text: 'x' }), f);
    expect(f.notes).toEqual(['error share.failed']);
  });

  test.each([
    ['no share sheet and no clipboard', {}, message('text', { text: 'x' }), ['error share.unavailable']],
    ['a message that cannot be shared', {}, message('markdown'), ['error share.unsupportedMessage']],
  ])('%s', async (_name, nav, m, notes) => {
    vi.stubGlobal('navigator', nav);
    const f = feedback();
    await shareChatMessage(m, f);
    expect(f.notes).toEqual(notes);
  });
});
