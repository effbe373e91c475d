// The AI helpers at the bottom of a service room's window: the suggestions panel in the floating dock, the
// consult panel over the messages, and their two switches. Sending a suggestion or an answer goes through
// the window's text sending; quoting puts the text into the composer.
import { Bot, Sparkles } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import type { ChatRoom } from '@/data/records';
import { useChatStore } from '../../chat-store';
import type { SendInput } from '../../message-actions';
import { localMessageId } from '../../message-merge';
import { ConsultPanel } from './ConsultPanel';
import { useComposerBridge } from './composer-bridge';
import { SuggestionPanel } from './SuggestionPanel';
import { useAiAssist } from './use-ai-assist';

interface Props {
  roomId: string;
  room: ChatRoom | undefined;
  /** The window's sending pipeline; without one the chat store sends. */
  send?: (input: SendInput) => Promise<unknown>;
}

export function AiDock({ roomId, room, send }: Props) {
  const { t } = useTranslation('chat');
  const ai = useAiAssist(roomId, room);
  if (!ai.suggestionsAllowed && !ai.consultAllowed) return null;

  const sendText = (text: string) => {
    ai.closeSuggestions();
    ai.closeConsult();
    const input: SendInput = { roomId, type: 'text', text: text.trim(), id: localMessageId(roomId) };
    if (!input.text) return;
    (send ? send(input) : useChatStore.getState().sendMessage(input)).catch((error: unknown) => {
      const message = error instanceof Error ? error.message : '';
      if (message) toast.error(message);
    });
  };
  const quote = (text: string) => {
    ai.closeSuggestions();
    ai.closeConsult();
    useComposerBridge.getState().insert(roomId, text);
  };

  const switchClass = 'inline-flex items-center gap-1 rounded-full border bg-white px-2.5 py-1 text-xs shadow-sm hover:bg-slate-50 aria-pressed:border-blue-400 aria-pressed:text-blue-600';
  return (
    <>
      {ai.consultOpen && <ConsultPanel roomId={roomId} onSend={sendText} onQuote={quote} onClose={ai.closeConsult} />}
      <div className="pointer-events-none absolute bottom-2 right-3 z-[5] flex max-w-[min(420px,90%)] flex-col items-end gap-2" data-testid="ai-dock">
        {ai.suggestionsOpen && <SuggestionPanel suggestions={ai.suggestions} onSend={sendText} onQuote={quote} onClose={ai.closeSuggestions} />}
        <div className="pointer-events-auto flex gap-2">
          <button type="button" className={switchClass} aria-pressed={ai.suggestionsOpen} onClick={ai.toggleSuggestions} data-testid="ai-suggestions-toggle">
            <Sparkles className="size-3.5" />
            {t('aiAssist.title')}
          </button>
          {ai.consultAllowed && (
            <button type="button" className={switchClass} aria-pressed={ai.consultOpen} onClick={ai.toggleConsult} data-testid="ai-consult-toggle">
              <Bot className="size-3.5" />
              {t('aiConsult.button')}
            </button>
          )}
        </div>
      </div>
    </>
  );
}
