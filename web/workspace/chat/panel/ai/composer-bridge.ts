// What the AI panels need from a window's composer: while the consult panel of a room is open its text goes
// to the AI instead of the customer, and "quote and edit" puts a text into the input.
import { create } from 'zustand';
import { getCurrentActor } from '@/data/records/currentContext';
import { useConsultStore } from './consult-store';

interface BridgeState {
  consultOpen: Record<string, boolean>;
  inserts: Record<string, { text: string; nonce: number }>;
  setConsultOpen(roomId: string, open: boolean): void;
  insert(roomId: string, text: string): void;
  /** The composer took the text: a window opened later does not take it again. */
  taken(roomId: string): void;
}

export const useComposerBridge = create<BridgeState>((set) => ({
  consultOpen: {},
  inserts: {},
  setConsultOpen: (roomId, open) => set((s) => ({ consultOpen: { ...s.consultOpen, [roomId]: open } })),
  insert: (roomId, text) => set((s) => ({ inserts: { ...s.inserts, [roomId]: { text, nonce: (s.inserts[roomId]?.nonce ?? 0) + 1 } } })),
  taken: (roomId) =>
    set((s) => {
      const rest = { ...s.inserts };
      delete rest[roomId];
      return { inserts: rest };
    }),
}));

/** The room's consult send while its panel is open, else null (the composer sends to the customer). */
export function consultRoute(roomId: string, fallbackName: string): ((text: string) => Promise<void>) | null {
  if (!useComposerBridge.getState().consultOpen[roomId]) return null;
  return (text) => useConsultStore.getState().send(roomId, text, getCurrentActor().name || fallbackName);
}
