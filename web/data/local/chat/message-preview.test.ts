import { describe, expect, it } from 'vitest';
import type { ChatMessage } from '../../records/types';
import { storedPreviewOf } from './message-preview';

const message = (patch: Partial<ChatMessage>): ChatMessage => ({ id: 'm1', roomId: 'r1', sender: 'customer', type: 'text', text: '', createdAt: 0, status: 'sent', ...patch });

describe("a room's stored preview", () => {
  it.each([
    ['structured content as it is', message({ text: 'hi', structuredContent: ' {"text":"hi"} ' }), '{"text":"hi"}'],
    ['an object written as JSON', message({ text: 'hi', structuredContent: { text: 'hi' } }), '{"text":"hi"}'],
    ['without structured content, the text', message({ text: 'hi' }), 'hi'],
    ['a huge text: its beginning', message({ text: 'x'.repeat(5_000_000), structuredContent: JSON.stringify({ text: 'x'.repeat(5_000_000) }) }), `${'x'.repeat(500)}…`],
  ])('%s', (_, input, preview) => expect(storedPreviewOf(input)).toBe(preview));
});
