// Message texts and pictures drawn outside any chat screen, so the end-to-end tests and the
// benchmarks can reach them in the real shell. Only registered while WebDriver controls the page.
import { createRoot, type Root } from 'react-dom/client';
import { flushSync } from 'react-dom';
import { I18nextProvider } from 'react-i18next';
import { registerAutomationHooks } from '@/shell/automation-hooks';
import { getTranslationInstance } from '@/i18n';
import { MessageText } from './markdown/MarkdownMessage';
import { ResolvedImage } from './media';
import { settleMediaCache, writeCachedMedia } from '@/data/media/media-cache';

const roots = new Map<string, Root>();

function draw(id: string, element: JSX.Element): void {
  let root = roots.get(id);
  if (!root) {
    const host = document.createElement('div');
    host.id = id;
    host.style.cssText = 'position: fixed; left: 10px; top: 10px; z-index: 2147483647; background: white; font-size: 32px; max-height: 90vh; overflow: auto;';
    document.body.appendChild(host);
    root = createRoot(host);
    roots.set(id, root);
  }
  flushSync(() => root.render(<I18nextProvider i18n={getTranslationInstance()}>{element}</I18nextProvider>));
}

function renderMessage(text: string, searchWords: string[] = []): boolean {
  draw('automation-message', <MessageText text={text} searchWords={searchWords} />);
  return true;
}

/** A distinct picture of `size` px, as a bubble's cached thumbnail would be. */
function picture(index: number, size: number): Promise<Blob> {
  const canvas = document.createElement('canvas');
  canvas.width = size;
  canvas.height = size;
  const context = canvas.getContext('2d')!;
  const image = context.createImageData(size, size);
  let seed = index + 1;
  for (let i = 0; i < image.data.length; i++) {
    seed = (seed * 1103515245 + 12345) >>> 0;
    image.data[i] = i % 4 === 3 ? 255 : seed >>> 24;
  }
  context.putImageData(image, 0, 0);
  return new Promise((resolve, reject) => canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error('no blob'))), 'image/png'));
}

/**
 * Stores `count` pictures in the media cache and shows them as bubbles' pictures, 100 at a time as
 * a scrolled message list would; answers how many were shown loaded.
 */
async function showCachedPictures(count: number, size = 160): Promise<number> {
  let shown = 0;
  for (let start = 0; start < count; start += 100) {
    const ids: string[] = [];
    for (let i = start; i < Math.min(count, start + 100); i++) {
      const id = `automation-picture-${i}`;
      await writeCachedMedia(id, await picture(i, size), 'thumbnail');
      ids.push(id);
    }
    await settleMediaCache();
    draw('automation-pictures', <div>{ids.map((id) => <ResolvedImage key={id} fileId={id} width={size / 4} height={size / 4} />)}</div>);
    const loaded = () => [...document.querySelectorAll<HTMLImageElement>('#automation-pictures img')].filter((img) => img.complete && img.naturalWidth > 0).length;
    for (let tries = 0; tries < 600 && loaded() < ids.length; tries++) await new Promise((r) => setTimeout(r, 50));
    shown += loaded();
  }
  return shown;
}

function removePictures(): boolean {
  draw('automation-pictures', <div />);
  return true;
}

export function installChatAutomationHooks(): void {
  registerAutomationHooks({
    renderMessage: renderMessage as (...args: never[]) => unknown,
    showCachedPictures: showCachedPictures as (...args: never[]) => unknown,
    removePictures,
  });
}
