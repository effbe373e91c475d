// Ways in for the end-to-end tests and benchmarks (present only under WebDriver): share a message, pick a
// file with the desktop dialog, take a screenshot, and time a picked picture's way to the backend.
import { registerAutomationHooks } from '@/shell/automation-hooks';
import { prepareImageForUpload, uploadMessageAttachment } from '@/data/upload';
import { chooseMediaFile, MEDIA_FILTERS, readLentFile } from './media-picker';
import { createScreenshotService } from './screenshot/screenshot-service';
import type { PendingScreenshot } from './screenshot/screenshot-rules';
import { shareChatMessage, type ShareableMessage } from './share';
import { getTranslationInstance } from '@/i18n';

type Hook = (...args: never[]) => unknown;

const t = (key: string, values?: Record<string, unknown>) => getTranslationInstance().t(key, { ns: 'chat', ...values });

async function shareMessage(message: ShareableMessage): Promise<string[]> {
  const notes: string[] = [];
  await shareChatMessage(message, { t, success: (text) => notes.push(`success: ${text}`), error: (text) => notes.push(`error: ${text}`) });
  return notes;
}

/** A pick in the desktop dialog, read as the picker reads it; the address it was read from comes back too. */
async function pickMedia(): Promise<unknown> {
  const lent = await chooseMediaFile(MEDIA_FILTERS);
  if (!lent) return { status: 'cancelled' };
  const { url, scaledUrl, ...meta } = lent;
  const file = await readLentFile(lent);
  return { status: 'selected', meta, url, scaledUrl, name: file.name, type: file.type, bytes: Array.from(new Uint8Array(await file.arrayBuffer())) };
}

async function captureScreenshot(settings: { flameshotPath: string; flameshotConsent: boolean }): Promise<unknown> {
  const pending: PendingScreenshot[] = [];
  const alerts: string[] = [];
  const service = createScreenshotService({ t, addPendingAttachment: (a) => pending.push(a), isMerged: () => false, alert: (text) => alerts.push(text), confirm: () => false });
  service.updateSettings(settings);
  await service.capture();
  const { dialogOpen, dialogMessage } = service.store.getState();
  return {
    alerts,
    dialogOpen,
    dialogMessage,
    pending: await Promise.all(pending.map(async (a) => ({ id: a.id, name: a.name, type: a.type, source: a.source, urlStart: a.url.slice(0, 22), fileName: a.file.name, fileType: a.file.type, size: a.file.size, head: Array.from(new Uint8Array(await a.file.slice(0, 8).arrayBuffer())) }))),
  };
}

/** A picture picked in the desktop dialog, then read, prepared and uploaded, with the time of each step after the pick and the page's heap. */
async function uploadPickedPicture(): Promise<unknown> {
  const heap = () => (performance as Performance & { memory?: { usedJSHeapSize: number } }).memory?.usedJSHeapSize ?? null;
  const heapBefore = heap();
  const lent = await chooseMediaFile(MEDIA_FILTERS);
  if (!lent) return { status: 'cancelled' };
  const start = performance.now();
  const file = await readLentFile(lent);
  const read = performance.now();
  const prepared = await prepareImageForUpload(file);
  const ready = performance.now();
  const uploaded = await uploadMessageAttachment(prepared.file, 'Image', { onProgress: () => undefined });
  const done = performance.now();
  return {
    readMs: read - start, prepareMs: ready - read, uploadMs: done - ready, totalMs: done - start,
    originalBytes: file.size, uploadedBytes: prepared.file.size, resized: prepared.resized, width: prepared.width, height: prepared.height,
    fileUrl: uploaded.fileUrl, scaledUrl: lent.scaledUrl, heapBefore, heapAfter: heap(),
  };
}

export function installDesktopAutomationHooks(): void {
  registerAutomationHooks({
    shareMessage: shareMessage as Hook,
    pickMedia,
    captureScreenshot: captureScreenshot as Hook,
    uploadPickedPicture,
  });
}
