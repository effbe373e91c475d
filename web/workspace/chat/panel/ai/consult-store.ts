// The AI consultations of the page, per room: the consult id and its messages, kept while the page lives so
// a reopened window shows the earlier conversation without starting another one. One start and one send
// run at a time per room; a failed send takes the agent's line back out. Cleared when the session ends.
import { create } from 'zustand';
import { onSessionReset } from '@/auth/session-reset';
import { localId } from '@/data/local/local-ids';
import { backendAiSource, type AiSource } from './ai-data';
import { consultMessage, mergeById, type AiItem, type ConsultNames, type PanelMessage } from './ai-rules';

export interface RoomConsult {
  consultId: string | null;
  messages: PanelMessage[];
  loading: boolean;
  sending: boolean;
}

interface ConsultState {
  rooms: Record<string, RoomConsult>;
  /** Starts the consult when the room has none yet, then reads its messages into the panel. */
  open(roomId: string, names: ConsultNames, isMe: (id: string | undefined) => boolean): Promise<void>;
  /** The agent's question: shown at once, removed again when the send fails (the caller keeps the text). */
  send(roomId: string, text: string, sender: string): Promise<void>;
  /** A pushed answer for the room's consult. */
  receive(roomId: string, consultId: string, item: AiItem, names: ConsultNames, isMe: (id: string | undefined) => boolean): void;
  reset(): void;
}

const EMPTY: RoomConsult = { consultId: null, messages: [], loading: false, sending: false };
const starting = new Map<string, Promise<string>>();
let source: AiSource = backendAiSource;
/** Counts session resets: a consult start that answers after one is dropped. */
let generation = 0;

/** Tests put a source of their own in place of the backend. */
export function setConsultSource(next: AiSource): void {
  source = next;
}

export const useConsultStore = create<ConsultState>((set, get) => {
  const room = (roomId: string) => get().rooms[roomId] ?? EMPTY;
  const patch = (roomId: string, change: Partial<RoomConsult> | ((r: RoomConsult) => Partial<RoomConsult>)) =>
    set((s) => {
      const current = s.rooms[roomId] ?? EMPTY;
      return { rooms: { ...s.rooms, [roomId]: { ...current, ...(typeof change === 'function' ? change(current) : change) } } };
    });

  const consultIdOf = async (roomId: string): Promise<string> => {
    const known = room(roomId).consultId;
    if (known) return known;
    let pending = starting.get(roomId);
    if (!pending) {
      pending = source.startConsult(roomId).finally(() => starting.delete(roomId));
      starting.set(roomId, pending);
    }
    const mine = generation;
    const id = await pending;
    if (mine !== generation) throw new Error('session changed');
    patch(roomId, { consultId: id });
    return id;
  };

  return {
    rooms: {},
    async open(roomId, names, isMe) {
      patch(roomId, { loading: true });
      try {
        const consultId = await consultIdOf(roomId);
        const items = await source.consultMessages(consultId);
        const now = Date.now();
        const read = items.map((item, i) => consultMessage(item, `consult-${now}-${i}`, isMe, names, now));
        patch(roomId, (r) => ({ messages: mergeById(r.messages, read) }));
      } catch (error) {
        console.warn('[AiConsult] open failed', { roomId, error });
      } finally {
        patch(roomId, { loading: false });
      }
    },
    async send(roomId, text, sender) {
      const body = text.trim();
      if (!body) return;
      // A second question while one is on its way is refused without a message; the caller keeps its text.
      if (room(roomId).sending) throw new Error('');
      const local: PanelMessage = { id: localId('ai-user-', Date.now()), content: body, timestamp: new Date().toISOString(), isAI: false, senderName: sender };
      patch(roomId, (r) => ({ messages: [...r.messages, local], sending: true }));
      try {
        await consultIdOf(roomId);
        await source.sendConsult(roomId, body);
      } catch (error) {
        patch(roomId, (r) => ({ messages: r.messages.filter((m) => m.id !== local.id) }));
        throw error;
      } finally {
        patch(roomId, { sending: false });
      }
    },
    receive(roomId, consultId, item, names, isMe) {
      if (!consultId || room(roomId).consultId !== consultId) return;
      const message = consultMessage(item, `consult-${Date.now()}`, isMe, names);
      patch(roomId, (r) => ({ messages: mergeById(r.messages, [message]) }));
    },
    reset() {
      generation += 1;
      starting.clear();
      set({ rooms: {} });
    },
  };
});

onSessionReset(() => useConsultStore.getState().reset());
