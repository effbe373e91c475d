// The handover controls of the service bar: "換手" opens the reasons and a short note; while a handover
// waits its sponsor may cancel it and everybody else may accept it.
import * as Popover from '@radix-ui/react-popover';
import { cn } from '@/ui/cn';
import { layer } from '@/ui/layers';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import type { ChatRoom } from '@/data/records';
import { getCurrentActor, getCurrentEmployeeId, getOwnIds } from '@/data/records/currentContext';
import { useChatStore } from '../chat-store';
import { cancelHandover, completeHandover, startHandover, writeRoomState } from './service-data';
import {
  acceptedLabel, capCodePoints, handoverReasonText, handoverRequest, HANDOVER_NOTE_MAX, HANDOVER_REASONS, mayCancelHandover, shownHandover,
  type HandoverReason, type LocalHandover,
} from './service-rules';

const failure = (error: unknown, fallback: string) => (error instanceof Error && error.message) || fallback;
const button = 'rounded-md border border-slate-200 bg-white px-2 py-1 text-xs hover:bg-slate-50 disabled:opacity-50';

export function HandoverControls({ room, serves, identityName }: { room: ChatRoom; serves: boolean; identityName: string }) {
  const { t } = useTranslation('chat');
  const [local, setLocal] = useState<LocalHandover>({ status: 'idle' });
  const [panel, setPanel] = useState(false);
  const [reason, setReason] = useState<HandoverReason | null>(HANDOVER_REASONS[0]);
  const [note, setNote] = useState('');
  const [busy, setBusy] = useState(false);
  // A handover that ends elsewhere (accepted by a colleague, cancelled from a card) ends the waiting shown here.
  const wasTransfer = useRef(!!room.isTransfer);
  useEffect(() => {
    if (wasTransfer.current && !room.isTransfer) setLocal((current) => (current.status === 'waiting' ? { status: 'idle' } : current));
    wasTransfer.current = !!room.isTransfer;
  }, [room.isTransfer]);
  const shown = shownHandover(room, local, t);
  const ownIds = getOwnIds();
  const patchRoom = (patch: Partial<ChatRoom>) => {
    useChatStore.getState().updateRoom(room.id, patch);
    void writeRoomState(room.id, patch as Record<string, unknown>).catch((error: unknown) => console.warn('[ChatService] error write room state', error));
  };
  const closePanel = () => {
    setPanel(false);
    setReason(HANDOVER_REASONS[0]);
    setNote('');
  };

  const send = async () => {
    const request = handoverRequest(room.id, reason, note);
    if (!request) {
      toast.error(t('handover.errors.missingReason'));
      return;
    }
    setBusy(true);
    try {
      await startHandover(request);
      setLocal({ status: 'waiting', reason: handoverReasonText(request.reason, t), note: note.trim(), initiatedBy: identityName, startedAt: Date.now() });
      patchRoom({ sponsorId: getCurrentEmployeeId() ?? undefined, isTransfer: true, transferReason: request.reason });
      toast.success(t('handover.success.sent'));
      closePanel();
    } catch (error) {
      toast.error(failure(error, t('handover.failed.sent')));
    } finally {
      setBusy(false);
    }
  };

  const cancel = async () => {
    setBusy(true);
    try {
      await cancelHandover(room.id);
      setLocal({ status: 'idle' });
      patchRoom({ sponsorId: undefined, isTransfer: false, transferReason: undefined });
      toast.success(t('handover.success.cancelled'));
    } catch (error) {
      toast.error(failure(error, t('handover.failed.cancelled')));
    } finally {
      setBusy(false);
    }
  };

  const accept = async () => {
    setBusy(true);
    try {
      await completeHandover(room.id);
      const me = getCurrentActor();
      setLocal({ status: 'accepted', acceptedBy: me.name, acceptedAt: Date.now() });
      patchRoom({ status: 'my_serving', sessionStatus: 'AgentActive', agentId: me.id, agentName: me.name, sponsorId: undefined, isTransfer: false, transferReason: undefined });
      toast.success(t('handover.success.continued'));
    } catch (error) {
      toast.error(failure(error, t('handover.failed.continued')));
    } finally {
      setBusy(false);
    }
  };

  if (shown.status === 'accepted' && shown.acceptedBy) {
    return <button type="button" className={button} disabled data-testid="handover-accepted">{acceptedLabel(shown.acceptedBy, getCurrentActor().name, t)}</button>;
  }
  if (shown.status === 'waiting') {
    return mayCancelHandover(room, local, { ownIds, serves, identityName }) ? (
      <button type="button" className={button} disabled={busy} onClick={() => void cancel()} data-testid="handover-cancel">{t('handover.cancel')}</button>
    ) : (
      <button type="button" className={button} disabled={busy} onClick={() => void accept()} data-testid="handover-continue">{t('handover.continue')}</button>
    );
  }
  if (!serves) return null;
  return (
    // On the pop-over layer of the page: no chat window's or panel's stacking can hold it under another.
    <Popover.Root open={panel} onOpenChange={setPanel}>
      <Popover.Trigger asChild>
        <button type="button" className={button} data-testid="handover-change">{t('handover.change')}</button>
      </Popover.Trigger>
      <Popover.Portal>
        <Popover.Content align="end" sideOffset={4} aria-label={t('handover.title')}
          className={cn(layer.menu, 'w-72 space-y-2 rounded-md border border-slate-200 bg-white p-3 shadow-lg')} data-testid="handover-panel">
          <p className="text-sm font-medium">{t('handover.title')}</p>
          <div className="space-y-1">
            {HANDOVER_REASONS.map((code) => (
              <label key={code} className="flex items-center gap-2 text-sm">
                <input type="radio" name={`handover-${room.id}`} checked={reason === code} onChange={() => setReason(code)} data-testid={`handover-reason-${code}`} />
                {handoverReasonText(code, t)}
              </label>
            ))}
          </div>
          <label className="block space-y-1 text-sm">
            <span>{t('handover.noteLabel')}</span>
            <div className="flex items-center gap-1">
              <input className="h-8 min-w-0 flex-1 rounded-md border border-slate-200 px-2 text-sm" placeholder={t('handover.notePlaceholder')} value={note}
                onChange={(e) => setNote(capCodePoints(e.target.value, HANDOVER_NOTE_MAX))} data-testid="handover-note" />
              <span className="shrink-0 text-xs text-slate-400">{`${Array.from(note).length}/${HANDOVER_NOTE_MAX}`}</span>
            </div>
          </label>
          <div className="flex justify-end gap-2">
            <button type="button" className={button} onClick={closePanel}>{t('dialogs.actions.cancel')}</button>
            <button type="button" className={cn(button, 'bg-indigo-600 text-white hover:bg-indigo-700')} disabled={busy} onClick={() => void send()} data-testid="handover-submit">
              {t('handover.submit')}
            </button>
          </div>
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}
