// The messages as customers will see them: the live preview of the form and the content of a broadcast's
// details share these cards.
import { useTranslation } from 'react-i18next';
import { FileText, ImageOff } from 'lucide-react';
import { fileSizeText, type MessageCard } from './message-rules';

export function MessageCards({ cards, testId }: { cards: MessageCard[]; testId: string }) {
  const { t } = useTranslation('tenant');
  const m = (key: string) => t(`broadcastTab.${key}`);
  return (
    <div className="grid gap-2">
      {cards.map((card, i) => (
        <div key={i} className="rounded-md bg-slate-50 p-2 text-xs text-slate-800" data-testid={`${testId}-${card.kind}`}>
          {card.kind === 'text' ? <p className="whitespace-pre-wrap break-words" data-testid={`${testId}-text-body`}>{card.text}</p> : null}
          {card.kind === 'image' ? (
            <figure className="grid gap-1">
              <img className="max-h-40 rounded object-contain" src={card.url} alt={card.name || m('message.fallback.unnamedImage')} />
              <figcaption className="text-slate-500">{card.name || m('message.fallback.unnamedImage')}</figcaption>
            </figure>
          ) : null}
          {card.kind === 'file' ? (
            <p className="flex items-center gap-2">
              <FileText className="h-4 w-4 text-slate-500" />
              <span className="break-all" data-testid={`${testId}-file-name`}>{card.name || m('message.fallback.unnamedFile')}</span>
              <span className="text-slate-500">{card.size > 0 ? fileSizeText(card.size) : card.mimeType || m('message.types.file')}</span>
            </p>
          ) : null}
          {card.kind === 'template' ? (
            <div className="grid gap-1 overflow-hidden rounded border bg-white">
              {card.imageUrl ? <img className="max-h-40 w-full object-cover" src={card.imageUrl} alt={m('template.imagePreviewAlt')} /> : (
                <span className="flex items-center gap-1 p-2 text-slate-400"><ImageOff className="h-4 w-4" />{m('preview.noImage')}</span>
              )}
              <p className="px-2 font-semibold" data-testid={`${testId}-template-title`}>{card.title || m('message.fallback.unnamedTemplate')}</p>
              {card.subtitle ? <p className="px-2 text-slate-500">{card.subtitle}</p> : null}
              <div className="grid border-t">
                {card.buttons.map((label, b) => <span key={b} className="border-b px-2 py-1 text-center text-sky-700 last:border-b-0" data-testid={`${testId}-template-button`}>{label}</span>)}
              </div>
            </div>
          ) : null}
        </div>
      ))}
    </div>
  );
}
