import { afterEach, describe, expect, it, vi } from 'vitest';
import type { SendInput } from '@/workspace/chat/send-input';
import { useChatStore } from '@/workspace/chat/chat-store';
import { attachmentJob, type AttachmentTransport, type JobFailure } from './attachment-jobs';
import { useUploadQueue } from './upload-queue';

const stored = { fileUrl: 'https://files.example/f1', fileId: 'f1', fileKey: 'k1', bucketName: 'b', fileName: 'a.png', fileSize: 3, mimeType: 'image/png' };
const settle = () => new Promise((r) => setTimeout(r, 0));

/** A send that stores its message as the chat store does, before answering. */
function storingSend() {
  const sent: SendInput[] = [];
  const send = vi.fn(async (input: SendInput) => {
    sent.push(input);
    useChatStore.setState((s) => ({ messages: { ...s.messages, [input.roomId]: [...(s.messages[input.roomId] ?? []), { id: input.id!, roomId: input.roomId, sender: 'me' as const, type: input.type, text: '', createdAt: 1, status: 'sending' as const, attachment: input.attachment }] } }));
  });
  return { send, sent };
}

describe('attachment jobs', () => {
  afterEach(() => {
    useUploadQueue.getState().clear();
    useChatStore.setState({ messages: {} });
  });

  it.each([
    ['image', 'Image', { fileId: 'f1', fileKey: 'k1', bucketName: 'b', width: 40, height: 30 }],
    ['video', 'Video', { width: 640, height: 360 }],
    ['file', 'File', {}],
    ['voice', 'Voice', { duration: 3 }],
  ] as const)('a %s is uploaded as %s and sent with the uploaded address under the task key', async (kind, messageType, extra) => {
    const upload = vi.fn(async (_f: File, _type: string, o: { onProgress(p: number): void }) => {
      o.onProgress(50);
      return { ...stored, ...(kind === 'video' ? { width: 640, height: 360 } : {}) };
    });
    const transport: AttachmentTransport = { prepareImage: async (file) => ({ file, width: 40, height: 30 }), upload };
    const { send, sent } = storingSend();
    const file = new File(['abc'], 'a.png', { type: 'image/png' });
    const job = attachmentJob({ roomId: 'r1', file, kind, previewUrl: 'blob:local-preview', duration: kind === 'voice' ? 3 : undefined }, transport, send, () => undefined);
    useUploadQueue.getState().enqueue(job);
    await vi.waitFor(() => expect(sent).toHaveLength(1));
    expect(upload.mock.calls[0]![1]).toBe(messageType);
    const message = sent[0]!;
    expect(message.id).toBe(job.key);
    expect(message.type).toBe(kind);
    expect(message.attachment).toMatchObject({ fileUrl: stored.fileUrl, fileName: 'a.png', ...extra });
    expect(JSON.stringify(message)).not.toContain('blob:');
    await vi.waitFor(() => expect(useUploadQueue.getState().tasks[job.key]).toBeUndefined());
  });

  it('a failed upload is reported and leaves a failed task; a cancelled one is silent and sends nothing', async () => {
    const failures: JobFailure[] = [];
    let reject: (e: Error) => void = () => undefined;
    const transport: AttachmentTransport = {
      prepareImage: async (file) => ({ file }),
      upload: (_f, _t, o) => new Promise((_, r) => {
        reject = r;
        o.signal.addEventListener('abort', () => r(Object.assign(new Error('aborted'), { name: 'AbortError' })));
      }),
    };
    const { send } = storingSend();
    const failing = attachmentJob({ roomId: 'r1', file: new File(['x'], 'x.bin'), kind: 'file' }, transport, send, (f) => failures.push(f));
    useUploadQueue.getState().enqueue(failing);
    await settle();
    reject(new Error('上传失败：网络错误'));
    await vi.waitFor(() => expect(useUploadQueue.getState().tasks[failing.key]?.status).toBe('failed'));
    expect(failures).toEqual([{ stage: 'upload', error: new Error('上传失败：网络错误') }]);

    const cancelled = attachmentJob({ roomId: 'r1', file: new File(['y'], 'y.bin'), kind: 'file' }, transport, send, (f) => failures.push(f));
    useUploadQueue.getState().enqueue(cancelled);
    await settle();
    useUploadQueue.getState().cancel(cancelled.key);
    await settle();
    expect(useUploadQueue.getState().tasks[cancelled.key]?.status).toBe('cancelled');
    expect(failures).toHaveLength(1);
    expect(send).not.toHaveBeenCalled();
  });
});
