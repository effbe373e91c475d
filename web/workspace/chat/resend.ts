// The failed bubble's resend: the message goes again through the window's sending pipeline (else the
// chat store's send), and what went wrong shows as a toast.
import { toast } from 'sonner';
import { getTranslationInstance } from '@/i18n';
import { useChatStore } from './chat-store';
import { TakeoverConfirmationRequiredError } from './message-actions';
import type { SendInput } from './send-input';
import { TakeoverCancelledError } from './service/use-takeover-send';

export async function resendFailedMessage(roomId: string, messageId: string, send?: (input: SendInput) => Promise<unknown>): Promise<void> {
  const t = (key: string) => getTranslationInstance().t(key, { ns: 'chat' });
  try {
    const outcome = await useChatStore.getState().resendMessage(roomId, messageId, send);
    if (outcome === 'not-resendable') toast.error(t('resend.notResendable'));
    else if (outcome === 'failed') toast.error(t('resend.failed'));
  } catch (error) {
    // The agent declined the takeover: nothing went wrong, the message simply stays failed.
    if (error instanceof TakeoverCancelledError) return;
    // Without the window's pipeline nobody asks about the takeover: the code is no text for the agent.
    const text = error instanceof TakeoverConfirmationRequiredError ? '' : error instanceof Error ? error.message : '';
    toast.error(text || t('resend.failed'));
  }
}
