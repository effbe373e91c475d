// The pop-up mini-app open over the workspace, if any: one at a time, opened from where pop-up apps are listed.
import { create } from 'zustand';

interface PopupState {
  openId: string | null;
  open(id: string): void;
  close(): void;
}

export const useNuboPopup = create<PopupState>((set) => ({
  openId: null,
  open: (id) => set({ openId: id }),
  close: () => set({ openId: null }),
}));
