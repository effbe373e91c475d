// The waiting handovers of a service number, kept per service number so a team room shows the last list at
// once. Reads may overlap (entering the room, a transfer notice, the window regaining focus): only the newest
// read lands; a failed read keeps the items it had.
import { create } from 'zustand';
import { onSessionReset } from '@/auth/session-reset';
import type { Translate } from '../previews';
import { toPendingHandovers, type PendingHandover } from './service-rules';

interface Entry {
  items: PendingHandover[];
  loading: boolean;
  error: string | null;
  /** The user closed the panel: automatic reads leave it closed. */
  closedByUser: boolean;
  open: boolean;
}

interface TransferReminderState {
  byServiceNumber: Record<string, Entry>;
  refresh(serviceNumberId: string, read: (id: string) => Promise<object[]>, t: Translate, options?: { byUser?: boolean }): Promise<void>;
  close(serviceNumberId: string): void;
}

const empty = (): Entry => ({ items: [], loading: false, error: null, closedByUser: false, open: false });
const latest = new Map<string, number>();

export const useTransferReminders = create<TransferReminderState>()((set, get) => {
  const patch = (id: string, change: Partial<Entry>) =>
    set((s) => ({ byServiceNumber: { ...s.byServiceNumber, [id]: { ...(s.byServiceNumber[id] ?? empty()), ...change } } }));
  return {
    byServiceNumber: {},
    async refresh(serviceNumberId, read, t, options = {}) {
      if (!serviceNumberId) return;
      const ticket = (latest.get(serviceNumberId) ?? 0) + 1;
      latest.set(serviceNumberId, ticket);
      patch(serviceNumberId, { loading: true, ...(options.byUser ? { closedByUser: false } : {}) });
      try {
        const items = toPendingHandovers(await read(serviceNumberId), t);
        if (latest.get(serviceNumberId) !== ticket) return;
        const closed = get().byServiceNumber[serviceNumberId]?.closedByUser ?? false;
        patch(serviceNumberId, { items, loading: false, error: null, open: items.length > 0 && !closed });
      } catch (error) {
        if (latest.get(serviceNumberId) !== ticket) return;
        patch(serviceNumberId, { loading: false, error: (error instanceof Error && error.message) || t('transferReminder.loadFailed') });
      }
    },
    close(serviceNumberId) {
      patch(serviceNumberId, { open: false, closedByUser: true });
    },
  };
});

export function resetTransferReminders(): void {
  latest.clear();
  useTransferReminders.setState({ byServiceNumber: {} });
}

onSessionReset(resetTransferReminders);
