// The AI consult panel: a private conversation with the AI about the room, sliding up over the lower third
// of the window. What the agent types while it is open goes here (the composer routes it). AI answers can
// be sent to the customer or quoted into the input.
import { Bot, X } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { transition } from '@/ui/motion';
import { MessageText } from '../../markdown/MarkdownMessage';
import { useConsultStore } from './consult-store';
import type { PanelMessage } from './ai-rules';

interface Props {
  roomId: string;
  onSend(text: string): void;
  onQuote(text: string): void;
  onClose(): void;
}

const NO_MESSAGES: PanelMessage[] = [];
const clock = (iso: string) => {
  const d = new Date(iso);
  return Number.isFinite(d.getTime()) ? `${String(d.getHours()).padStart(2, '0')}:${String(d.getMinutes()).padStart(2, '0')}` : '';
};

export function ConsultPanel({ roomId, onSend, onQuote, onClose }: Props) {
  const { t } = useTranslation('chat');
  const messages = useConsultStore((s) => s.rooms[roomId]?.messages ?? NO_MESSAGES);
  const thinking = useConsultStore((s) => !!(s.rooms[roomId]?.loading || s.rooms[roomId]?.sending));
  const end = useRef<HTMLDivElement>(null);
  useEffect(() => end.current?.scrollIntoView?.({ block: 'end' }), [messages.length]);
  // Slides up once it is on screen.
  const [up, setUp] = useState(false);
  useEffect(() => {
    const frame = requestAnimationFrame(() => setUp(true));
    return () => cancelAnimationFrame(frame);
  }, []);

  return (
    <section
      className="absolute inset-x-3 bottom-12 z-[6] flex h-[33vh] flex-col rounded-lg border border-indigo-200 bg-white shadow-xl"
      style={{ transform: up ? 'none' : 'translateY(24px)', opacity: up ? 1 : 0, transition: transition(['transform', 'opacity'], 'slow', 'decelerate') }}
      data-testid="ai-consult"
    >
      <header className="flex items-center border-b px-3 py-1.5 text-sm font-medium text-slate-700">
        <span className="flex-1">{t('aiConsult.title')}</span>
        <button type="button" className="rounded p-1 hover:bg-slate-100" aria-label={t('rightPanel.actions.close')} title={t('rightPanel.actions.close')} onClick={onClose}>
          <X className="size-4" />
        </button>
      </header>
      <ul className="min-h-0 flex-1 space-y-3 overflow-auto p-3">
        {messages.map((m) => (
          <li key={m.id} className="flex gap-2" data-testid="ai-consult-message" data-message-id={m.id} data-ai={m.isAI}>
            {m.isAI ? (
              <span className="flex size-7 shrink-0 items-center justify-center rounded-full bg-indigo-100 text-indigo-600"><Bot className="size-4" /></span>
            ) : m.senderAvatar ? (
              <img src={m.senderAvatar} alt="" className="size-7 shrink-0 rounded-full object-cover" />
            ) : (
              <span className="flex size-7 shrink-0 items-center justify-center rounded-full bg-slate-300 text-xs text-white">{Array.from(m.senderName)[0] ?? 'U'}</span>
            )}
            <div className="min-w-0 flex-1">
              <div className="text-xs text-slate-400">{`${m.isAI ? t('aiConsult.title') : m.senderName} ${clock(m.timestamp)}`}</div>
              <div className="text-sm text-slate-800" data-testid="ai-consult-text"><MessageText text={m.content} /></div>
              {m.isAI && (
                <div className="mt-1 flex gap-2 text-xs">
                  <button type="button" className="text-blue-600" onClick={() => onSend(m.content)} data-testid="ai-consult-send">{t('aiConsult.sendToRoom')}</button>
                  <button type="button" className="text-blue-600" onClick={() => onQuote(m.content)} data-testid="ai-consult-quote">{t('aiConsult.quoteEdit')}</button>
                </div>
              )}
            </div>
          </li>
        ))}
        {thinking && <li className="text-xs text-slate-400" data-testid="ai-consult-thinking">{t('aiConsult.thinking')}</li>}
        <div ref={end} />
      </ul>
    </section>
  );
}
