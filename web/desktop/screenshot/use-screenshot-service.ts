// One screenshot service per chat window, living as long as the window.
import { useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { useStore } from 'zustand';
import type { PendingScreenshot } from './screenshot-rules';
import { createScreenshotService, type ScreenshotService, type ScreenshotState } from './screenshot-service';

export function useScreenshotService(options: { addPendingAttachment(attachment: PendingScreenshot): void; isMerged(): boolean }): ScreenshotService {
  const { t } = useTranslation('chat');
  const latest = useRef(options);
  latest.current = options;
  const service = useRef<ScreenshotService | null>(null);
  service.current ??= createScreenshotService({
    t: (key, values) => t(key, values),
    addPendingAttachment: (attachment) => latest.current.addPendingAttachment(attachment),
    isMerged: () => latest.current.isMerged(),
    alert: (text) => window.alert(text),
    confirm: (text) => window.confirm(text),
  });
  return service.current;
}

export function useScreenshotState<T>(service: ScreenshotService, pick: (state: ScreenshotState) => T): T {
  return useStore(service.store, pick);
}
