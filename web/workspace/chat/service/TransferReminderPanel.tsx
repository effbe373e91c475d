// The waiting handovers of a team room's service number: read on entering the room, on every transfer
// notice and when the window comes back; a panel of cards that open their rooms, and an entry button that
// stays while there are items (or the last read failed).
import { X } from 'lucide-react';
import { useCallback, useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import { getSocketSession } from '@/transport/socket/connect-socket';
import { SOCKET_MESSAGE } from '@/transport/socket/socket-session';
import { listTransferReminders } from './service-data';
import { handoverReasonText } from './service-rules';
import { useTransferReminders } from './transfer-reminders';

const TRANSFER_EVENTS = new Set(['TransferStart', 'TransferCancel', 'TransferComplete']);

export interface TransferReminderPanelProps {
  serviceNumberId: string;
  onOpenRoom(roomId: string): void;
}

export function TransferReminderPanel({ serviceNumberId, onOpenRoom }: TransferReminderPanelProps) {
  const { t } = useTranslation('chat');
  const entry = useTransferReminders((s) => s.byServiceNumber[serviceNumberId]);
  const read = useCallback((byUser = false) => useTransferReminders.getState().refresh(serviceNumberId, listTransferReminders, t, { byUser }), [serviceNumberId, t]);

  useEffect(() => {
    void read();
    const again = () => document.visibilityState === 'visible' && void read();
    window.addEventListener('focus', again);
    document.addEventListener('visibilitychange', again);
    const session = getSocketSession();
    const onEnvelope = (...args: unknown[]) => {
      const envelope = args[0] as { name?: string; code?: string; event?: string } | undefined;
      if (envelope?.name === 'Kova.Notice' && envelope.code === 'Session' && TRANSFER_EVENTS.has(envelope.event ?? '')) void read();
    };
    session?.on(SOCKET_MESSAGE, onEnvelope);
    return () => {
      window.removeEventListener('focus', again);
      document.removeEventListener('visibilitychange', again);
      session?.off(SOCKET_MESSAGE, onEnvelope);
    };
  }, [read]);

  useEffect(() => {
    if (entry?.error) toast.error(entry.error);
  }, [entry?.error]);

  const items = entry?.items ?? [];
  const showEntry = items.length > 0 || !!entry?.error;
  return (
    <>
      {showEntry && (
        <button type="button" className="absolute bottom-24 right-4 z-30 rounded-full bg-indigo-600 px-3 py-1.5 text-sm text-white shadow-lg" onClick={() => void read(true)} data-testid="transfer-reminder-entry">
          {`${t('transferReminder.entry')} ${items.length}`}
        </button>
      )}
      {entry?.open && (
        <aside className="absolute bottom-36 right-4 z-30 w-80 rounded-lg border border-slate-200 bg-white shadow-xl" data-testid="transfer-reminder">
          <div className="flex items-start justify-between border-b border-slate-100 p-3">
            <div>
              <p className="text-sm font-medium">{t('transferReminder.title')}</p>
              <p className="text-xs text-slate-500">{t('transferReminder.subtitle', { count: items.length })}</p>
            </div>
            <button type="button" aria-label={t('dialogs.actions.cancel')} onClick={() => useTransferReminders.getState().close(serviceNumberId)} data-testid="transfer-reminder-close">
              <X className="size-4" />
            </button>
          </div>
          <div className="max-h-80 space-y-1 overflow-y-auto p-2">
            {entry.loading && items.length === 0 && <p className="p-3 text-center text-xs text-slate-400">{t('transferReminder.loading')}</p>}
            {!entry.loading && items.length === 0 && <p className="p-3 text-center text-xs text-slate-400">{t('transferReminder.empty')}</p>}
            {items.map((item) => (
              <button
                key={item.id}
                type="button"
                className="w-full rounded-md p-2 text-left hover:bg-slate-50"
                data-testid="transfer-reminder-card"
                onClick={() => {
                  if (!item.roomId) {
                    toast.error(t('transferReminder.roomNotFound'));
                    return;
                  }
                  useTransferReminders.getState().close(serviceNumberId);
                  onOpenRoom(item.roomId);
                }}
              >
                <p className="truncate text-sm">{item.roomName}</p>
                <p className="truncate text-xs text-slate-500">{`${item.sponsorName}: ${item.reasonText || handoverReasonText(item.reason, t)}`}</p>
              </button>
            ))}
          </div>
        </aside>
      )}
    </>
  );
}
