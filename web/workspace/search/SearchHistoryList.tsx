// The recent keywords shown while the query is blank: choose one to search it again, delete one, or clear all.
import { Clock, X } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import type { SearchHistoryEntry } from '@/data/local/search-history-repository';

interface Props {
  history: SearchHistoryEntry[];
  onChoose(keyword: string): void;
  onDelete(entry: SearchHistoryEntry): void;
  onClearAll(): void;
}

export function SearchHistoryList({ history, onChoose, onDelete, onClearAll }: Props) {
  const { t } = useTranslation('search');
  return (
    <div className="p-3" data-testid="search-history">
      <div className="mb-2 flex items-center justify-between text-xs text-slate-500">
        <span>{t('history.title')}</span>
        {history.length ? (
          <button type="button" className="hover:text-slate-800" onClick={onClearAll} data-testid="search-history-clear">
            {t('history.clearAll')}
          </button>
        ) : null}
      </div>
      {history.length === 0 ? (
        <p className="py-6 text-center text-sm text-slate-400" data-testid="search-history-empty">{t('history.empty')}</p>
      ) : (
        <ul className="space-y-0.5">
          {history.map((entry) => (
            <li key={entry.id} className="group flex items-center gap-2 rounded-md px-2 hover:bg-slate-50">
              <Clock role="img" aria-label={t('history.avatarLabel', { keyword: entry.keyword })} className="size-4 shrink-0 text-slate-400" />
              <button type="button" className="min-w-0 flex-1 truncate py-1.5 text-left text-sm text-slate-700" onClick={() => onChoose(entry.keyword)} data-search-row data-testid="search-history-item">
                {entry.keyword}
              </button>
              <button type="button" aria-label={t('history.deleteLabel', { keyword: entry.keyword })} className="invisible rounded p-0.5 text-slate-400 hover:text-slate-700 group-hover:visible" onClick={() => onDelete(entry)}>
                <X className="size-3.5" />
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
