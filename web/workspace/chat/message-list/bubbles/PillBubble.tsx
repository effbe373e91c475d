// System lines, events and recalls: a centred pill in the reader's language.
import { useRowT } from '../list-texts';
import { localizeSystemText } from '../../previews/system-text';

export function PillBubble({ text, onReedit }: { text: string; onReedit?: () => void }) {
  const t = useRowT();
  return (
    <div className="flex justify-center px-4" data-testid="message-list-pill">
      <span className="max-w-[80%] whitespace-pre-wrap break-words rounded-full bg-slate-100 px-3 py-1 text-center text-xs text-slate-500">
        {localizeSystemText(text, t)}
        {onReedit && (
          <button type="button" className="ml-2 text-sky-600 hover:underline" onClick={onReedit} data-testid="message-list-reedit">
            {t('messageList.reedit')}
          </button>
        )}
      </span>
    </div>
  );
}
