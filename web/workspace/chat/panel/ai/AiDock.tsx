// The AI helpers over a service room's messages: the suggestions panel in the floating dock and the consult
// panel (their switches sit in the header and beside the composer). Sending a suggestion or an answer goes
// through the window's text sending; quoting puts the text into the composer.
import { toast } from 'sonner';
import { useChatStore } from '../../chat-store';
import type { SendInput } from '../../send-input';
import { localMessageId } from '../../message-merge';
import { ConsultPanel } from './ConsultPanel';
import { useComposerBridge } from './composer-bridge';
import { SuggestionPanel } from './SuggestionPanel';
import type { AiAssist } from './use-ai-assist';

interface Props {
  roomId: string;
  ai: AiAssist;
  /** The window's sending pipeline; without one the chat store sends. */
  send?: (input: SendInput) => Promise<unknown>;
}

export function AiDock({ roomId, ai, send }: Props) {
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

  return (
    <>
      {ai.consultOpen && <ConsultPanel roomId={roomId} onSend={sendText} onQuote={quote} onClose={ai.closeConsult} />}
      <div className="pointer-events-none absolute bottom-2 right-3 z-[5] flex max-w-[min(420px,90%)] flex-col items-end gap-2" data-testid="ai-dock">
        {ai.suggestionsOpen && <SuggestionPanel suggestions={ai.suggestions} onSend={sendText} onQuote={quote} onClose={ai.closeSuggestions} />}
      </div>
    </>
  );
}
