import { describe, expect, it } from 'vitest';
import type { ChatMessage } from '@/data/records';
import { resendInput } from './resend-rules';

const failed = (patch: Partial<ChatMessage>): ChatMessage => ({ id: 'm1', roomId: 'r1', sender: 'me', type: 'text', text: '', createdAt: 1, status: 'failed', ...patch });

describe('what a failed message sends again', () => {
  it.each<[string, Partial<ChatMessage>, object | null]>([
    ['a text with its reply target', { text: 'hi', replyToId: 'm0' }, { roomId: 'r1', id: 'm1', type: 'text', text: 'hi', replyToId: 'm0' }],
    ['a blank text', { text: '  ' }, null],
    ['an uploaded image with its file', { type: 'image', attachment: { fileUrl: 'https://cdn/x.png', fileSize: 9, width: 3 } },
      { roomId: 'r1', id: 'm1', type: 'image', text: '', attachment: { fileUrl: 'https://cdn/x.png', fileSize: 9, width: 3 } }],
    ['a voice held only at a page address', { type: 'voice', attachment: { fileUrl: 'blob:app://x' } }, null],
    ['a file without an address', { type: 'file', attachment: { fileName: 'a.pdf' } }, null],
    ['a template with its fields', { type: 'template', template: { title: 'T' } as ChatMessage['template'] }, { roomId: 'r1', id: 'm1', type: 'template', text: '', template: { title: 'T' } }],
    ['a location', { type: 'location', location: { address: 'x' } }, null],
  ])('%s', (_name, patch, input) => {
    expect(resendInput(failed(patch))).toEqual(input);
  });
});
