import { act, render } from '@testing-library/react';
import { beforeAll, expect, it, vi } from 'vitest';
import { ResolvedImage } from './ResolvedImage';
import { readCachedMedia } from '@/data/media/media-cache';

// The backend's answers are held here, to be released in whatever order a test wants.
const pending = new Map<string, (blob: Blob) => void>();
vi.mock('@/transport/rest', () => ({
  downloadFile: (fileId: string) => new Promise<Blob>((resolve) => pending.set(fileId, resolve)),
  getFileDownloadUrl: async () => '',
}));

beforeAll(() => {
  let n = 0;
  URL.createObjectURL = (blob: Blob) => `blob:test/${++n}/${(blob as Blob & { tag?: string }).tag ?? ''}`;
  URL.revokeObjectURL = () => undefined;
});

const tagged = (tag: string) => Object.assign(new Blob([tag], { type: 'image/png' }), { tag });

it('drops a late answer for media the bubble no longer shows', async () => {
  const view = render(<ResolvedImage fileId="old" alt="x" />);
  await vi.waitFor(() => expect(pending.has('old')).toBe(true));
  view.rerender(<ResolvedImage fileId="new" alt="x" />);
  await vi.waitFor(() => expect(pending.has('new')).toBe(true));
  await act(async () => pending.get('new')!(tagged('new')));
  await vi.waitFor(() => expect(view.container.querySelector('img')?.getAttribute('src')).toMatch(/\/new$/));
  await act(async () => pending.get('old')!(tagged('old')));
  // The old answer has gone all the way through the cache before the bubble is looked at again.
  await vi.waitFor(async () => expect(await readCachedMedia('old', 'thumbnail')).toMatch(/\/old$/));
  await act(async () => undefined);
  expect(view.container.querySelector('img')?.getAttribute('src')).toMatch(/\/new$/);
});
