// The suggestions panel: collapsed it shows the newest suggestion, expanded all of them (scrolling past
// 180 px). Each text is clamped to two lines with "more" when it overflows, drawn as markdown.
import { cn } from '@/ui/cn';
import { ChevronDown, ChevronUp, X } from 'lucide-react';
import { useLayoutEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { MessageText } from '../../markdown/MarkdownMessage';
import type { PanelMessage } from './ai-rules';

interface Props {
  suggestions: PanelMessage[];
  onSend(text: string): void;
  onQuote(text: string): void;
  onClose(): void;
}

export function SuggestionPanel({ suggestions, onSend, onQuote, onClose }: Props) {
  const { t } = useTranslation('chat');
  const [expanded, setExpanded] = useState(false);
  const shown = expanded ? suggestions : suggestions.slice(-1);
  return (
    <section className="pointer-events-auto w-full rounded-lg border border-blue-200 bg-white shadow-lg" data-testid="ai-suggestions" data-count={suggestions.length}>
      <header className="flex items-center gap-1 border-b px-3 py-1.5 text-sm font-medium text-slate-700">
        <span className="flex-1">{`${t('aiAssist.title')} (${suggestions.length})`}</span>
        <button type="button" className="rounded p-1 hover:bg-slate-100" aria-label={t(expanded ? 'aiAssist.collapsePanel' : 'aiAssist.expandPanel')} title={t(expanded ? 'aiAssist.collapsePanel' : 'aiAssist.expandPanel')} onClick={() => setExpanded((v) => !v)} data-testid="ai-suggestions-expand">
          {expanded ? <ChevronDown className="size-4" /> : <ChevronUp className="size-4" />}
        </button>
        <button type="button" className="rounded p-1 hover:bg-slate-100" aria-label={t('aiAssist.close')} title={t('aiAssist.close')} onClick={onClose}>
          <X className="size-4" />
        </button>
      </header>
      {suggestions.length === 0 ? (
        <p className="p-3 text-sm text-slate-400">{t('aiAssist.empty')}</p>
      ) : (
        <ul className={cn('divide-y', expanded && 'max-h-[180px] overflow-auto')}>
          {shown.map((s) => (
            <li key={s.id} className="space-y-1 px-3 py-2" data-testid="ai-suggestion" data-suggestion-id={s.id}>
              <ClampedText text={s.content} />
              <div className="flex justify-end gap-2 text-xs">
                <button type="button" className="rounded border px-2 py-0.5 hover:bg-slate-50" onClick={() => onQuote(s.content)} data-testid="ai-suggestion-edit">{t('aiAssist.edit')}</button>
                <button type="button" className="rounded bg-blue-500 px-2 py-0.5 text-white hover:bg-blue-600" onClick={() => onSend(s.content)} data-testid="ai-suggestion-send">{t('aiAssist.send')}</button>
              </div>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}

function ClampedText({ text }: { text: string }) {
  const { t } = useTranslation('chat');
  const box = useRef<HTMLDivElement>(null);
  const [open, setOpen] = useState(false);
  const [overflows, setOverflows] = useState(false);
  useLayoutEffect(() => {
    const element = box.current;
    if (element && !open) setOverflows(element.scrollHeight > element.clientHeight + 1);
  }, [text, open]);
  return (
    <div className="text-sm text-slate-800">
      <div ref={box} className={cn(!open && 'line-clamp-2')} data-testid="ai-suggestion-text">
        <MessageText text={text} />
      </div>
      {(overflows || open) && (
        <button type="button" className="text-xs text-blue-600" onClick={() => setOpen((v) => !v)}>
          {t(open ? 'aiAssist.collapse' : 'aiAssist.expand')}
        </button>
      )}
    </div>
  );
}
