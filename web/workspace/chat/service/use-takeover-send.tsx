// Sending into a room a robot or a colleague serves asks first whether to take the service over. Confirmed,
// the room is taken over and the message sent; cancelled, the send is refused quietly so the composer keeps
// the text.
import { useCallback, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import { getCurrentActor } from '@/data/records/currentContext';
import { useChatStore } from '../chat-store';
import { TakeoverConfirmationRequiredError } from '../message-actions';
import type { SendInput } from '../send-input';
import { ActionDialog, dialogButton } from '../actions/ActionDialog';

/** A refused send with no message: the composer shows nothing and keeps its text. */
export class TakeoverCancelledError extends Error {
  constructor() {
    super('');
    this.name = 'TakeoverCancelledError';
  }
}

interface Pending {
  kind: 'robot' | 'agent';
  settle(confirmed: boolean): void;
}

export function useTakeoverSend(roomId: string): { send(input: SendInput): Promise<unknown>; dialog: ReactNode } {
  const { t } = useTranslation('chat');
  const [pending, setPending] = useState<Pending | null>(null);

  const send = useCallback(async (input: SendInput) => {
    const store = useChatStore.getState();
    try {
      return await store.sendMessage(input);
    } catch (error) {
      if (!(error instanceof TakeoverConfirmationRequiredError)) throw error;
      const confirmed = await new Promise<boolean>((settle) => setPending({ kind: error.kind, settle }));
      setPending(null);
      if (!confirmed) throw new TakeoverCancelledError();
      const me = getCurrentActor();
      try {
        await useChatStore.getState().takeoverRoom(roomId, me.id, me.name);
      } catch (takeover) {
        toast.error((takeover instanceof Error && takeover.message) || t('serviceBar.takeoverFailed'));
        throw new TakeoverCancelledError();
      }
      return useChatStore.getState().sendMessage(input);
    }
  }, [roomId, t]);

  const answer = (confirmed: boolean) => {
    pending?.settle(confirmed);
  };

  const dialog = (
    <ActionDialog
      open={!!pending}
      onOpenChange={(open) => !open && answer(false)}
      title={t('takeoverDialog.title')}
      testId="takeover-dialog"
      footer={
        <>
          <button type="button" className={dialogButton()} onClick={() => answer(false)} data-testid="takeover-cancel">{t('takeoverDialog.cancel')}</button>
          <button type="button" className={dialogButton(true)} onClick={() => answer(true)} data-testid="takeover-confirm">{t('takeoverDialog.confirm')}</button>
        </>
      }
    >
      <p className="whitespace-pre-line text-sm text-slate-600" data-testid="takeover-description">
        {pending ? t(pending.kind === 'robot' ? 'takeoverDialog.robotDescription' : 'takeoverDialog.agentDescription') : ''}
      </p>
    </ActionDialog>
  );
  return { send, dialog };
}
