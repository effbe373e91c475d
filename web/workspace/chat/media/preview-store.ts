// The one preview dialog of a window: what it shows, and whether it fills the screen.
import { create } from 'zustand';
import type { PreviewKind } from './file-kind';

export interface PreviewItem {
  id: string;
  name: string;
  url: string;
  previewUrl?: string;
  fullUrl?: string;
  posterUrl?: string;
  type: PreviewKind;
  source?: string;
  width?: number;
  height?: number;
  isLongImage?: boolean;
  fileId?: string;
}

interface PreviewState {
  item: PreviewItem | null;
  fullscreen: boolean;
  open(item: PreviewItem): void;
  close(): void;
  toggleFullscreen(): void;
}

export const usePreviewStore = create<PreviewState>((set) => ({
  item: null,
  fullscreen: false,
  open: (item) => set({ item, fullscreen: false }),
  close: () => set({ item: null, fullscreen: false }),
  toggleFullscreen: () => set((s) => ({ fullscreen: !s.fullscreen })),
}));
