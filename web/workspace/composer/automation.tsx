// The composer drawn on its own over the signed-in workspace, so the end-to-end tests and the
// benchmarks reach it in the real shell before any chat window hosts it. Only registered while
// WebDriver controls the page.
import { createRoot, type Root } from 'react-dom/client';
import { flushSync } from 'react-dom';
import { I18nextProvider } from 'react-i18next';
import { registerAutomationHooks } from '@/boot/automation-hooks';
import { getTranslationInstance } from '@/i18n';
import { Composer, type ComposerProps } from './Composer';
import { useUploadQueue } from './upload-queue';

let root: Root | null = null;

function mountComposer(roomId: string, options: Pick<ComposerProps, 'compact'> = {}): boolean {
  if (!root) {
    const host = document.createElement('div');
    host.id = 'automation-composer';
    host.style.cssText = 'position: fixed; left: 0; right: 0; bottom: 0; z-index: 2147483647; background: white;';
    document.body.appendChild(host);
    root = createRoot(host);
  }
  flushSync(() => root!.render(<I18nextProvider i18n={getTranslationInstance()}><Composer key={roomId} roomId={roomId} {...options} /></I18nextProvider>));
  return true;
}

function unmountComposer(): boolean {
  root?.unmount();
  root = null;
  document.getElementById('automation-composer')?.remove();
  return true;
}

export function installComposerAutomationHooks(): void {
  registerAutomationHooks({
    mountComposer: mountComposer as (...args: never[]) => unknown,
    unmountComposer,
    uploadQueue: () => useUploadQueue,
  });
}
