// What covers the page where child webviews are drawn. A child webview is a window of its own above the page,
// so it would hide a panel the page opens over it (the team panel); while anything covers, they are suspended.
import { create } from 'zustand';

interface CoverState {
  covers: readonly string[];
  setCovered(reason: string, covered: boolean): void;
}

export const useChildWebviewCover = create<CoverState>((set) => ({
  covers: [],
  setCovered: (reason, covered) =>
    set((state) => {
      const has = state.covers.includes(reason);
      if (has === covered) return state;
      return { covers: covered ? [...state.covers, reason] : state.covers.filter((entry) => entry !== reason) };
    }),
}));
