// The global search panel. A page that hosts it shows it in its left column while it is open and gives it
// the navigation that fits the page (see `SearchNavigation`):
//
//   {searchOpen ? <GlobalSearch isOpen onClose={closeSearch} onNavigateToTask={…} … /> : <PageList … />}
//
// The messages and customers pages do so today; the tasks and memos pages mount it the same way. Ctrl+K (or
// Cmd+K) opens it wherever the workspace frame is shown; Escape closes it.
import * as DropdownMenu from '@radix-ui/react-dropdown-menu';
import { ChevronDown, Loader2, Search, X } from 'lucide-react';
import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { ConfirmDialog } from './ConfirmDialog';
import { SearchHistoryList } from './SearchHistoryList';
import { SearchResults } from './SearchResults';
import { DEBOUNCE_MS, type SearchTab } from './search-rules';
import { useSearchStore, type ResultTexts } from './search-store';
import { useSearchNavigation, type SearchNavigation } from './use-search-navigation';
import { cn } from '@/ui/cn';
import { layer } from '@/ui/layers';

export interface GlobalSearchProps extends SearchNavigation {
  isOpen: boolean;
  onClose(): void;
}

const MAIN_TABS: SearchTab[] = ['all', 'customers', 'messages'];
const MORE_TABS: SearchTab[] = ['tasks', 'todos', 'files'];

type Confirming = { kind: 'delete'; id: string; keyword: string } | { kind: 'clear' } | null;

export function GlobalSearch({ isOpen, onClose, ...navigation }: GlobalSearchProps) {
  const { t } = useTranslation('search');
  const { t: common } = useTranslation('common');
  const store = useSearchStore();
  const [draft, setDraft] = useState(store.query);
  const composing = useRef(false);
  const inputRef = useRef<HTMLInputElement>(null);
  const bodyRef = useRef<HTMLDivElement>(null);
  const [activeRow, setActiveRow] = useState(-1);
  const [confirming, setConfirming] = useState<Confirming>(null);

  const close = () => {
    useSearchStore.getState().reset();
    onClose();
  };
  const go = useSearchNavigation(navigation, close);

  // Opening reads the recent keywords; closing empties the store (answers still on their way land nowhere).
  useEffect(() => {
    if (!isOpen) return;
    void useSearchStore.getState().loadHistory();
    inputRef.current?.focus();
    return () => useSearchStore.getState().reset();
  }, [isOpen]);

  // The query typed is searched once it rested for a moment.
  useEffect(() => {
    if (!isOpen) return;
    const texts: ResultTexts = {
      status: (completed) => t(completed ? 'task.status.completed' : 'task.status.inProgress'),
      messageCount: (count) => t('messageList.relatedCount', { count }),
      failed: t('states.failed'),
    };
    const timer = setTimeout(() => void useSearchStore.getState().search(store.query, texts), DEBOUNCE_MS);
    return () => clearTimeout(timer);
  }, [store.query, isOpen, t]);

  useEffect(() => setDraft(store.query), [store.query]);
  useEffect(() => setActiveRow(-1), [store.status, store.activeTab, store.selectedMessageRoomId]);

  const rows = () => [...(bodyRef.current?.querySelectorAll<HTMLElement>('[data-search-row]') ?? [])];
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.nativeEvent.isComposing || composing.current) return;
    if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      close();
      return;
    }
    if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp' && event.key !== 'Enter') return;
    const list = rows();
    if (!list.length) return;
    event.preventDefault();
    if (event.key === 'Enter') {
      list[Math.max(0, activeRow)]?.click();
      return;
    }
    const next = event.key === 'ArrowDown' ? Math.min(list.length - 1, activeRow + 1) : Math.max(0, activeRow - 1);
    setActiveRow(next);
    list[next]?.scrollIntoView({ block: 'nearest' });
  };
  useEffect(() => {
    rows().forEach((row, index) => row.toggleAttribute('data-search-active', index === activeRow));
  });

  const moreActive = MORE_TABS.includes(store.activeTab);
  const tabLabel = (tab: SearchTab) => t(`tabs.${tab}`);
  const count = (tab: SearchTab) => store.counts[tab];

  return (
    <section className="flex h-full min-h-0 flex-col bg-white" data-testid="global-search" onKeyDown={(event) => event.key === 'Escape' && close()}>
      <div className="flex shrink-0 items-center gap-2 border-b px-3 py-2">
        <Search className="size-4 shrink-0 text-slate-400" />
        <input
          ref={inputRef}
          className="min-w-0 flex-1 bg-transparent text-sm outline-none"
          placeholder={t('input.placeholder')}
          value={draft}
          onChange={(event) => {
            setDraft(event.target.value);
            if (!composing.current) store.setQuery(event.target.value);
          }}
          onCompositionStart={() => {
            composing.current = true;
          }}
          onCompositionEnd={(event) => {
            composing.current = false;
            store.setQuery(event.currentTarget.value);
          }}
          onKeyDown={onKeyDown}
          data-testid="search-input"
        />
        <button type="button" aria-label={t('input.close')} className="rounded p-1 text-slate-400 hover:text-slate-700" onClick={close} data-testid="search-close">
          <X className="size-4" />
        </button>
      </div>
      <div role="tablist" className="flex shrink-0 items-center gap-1 border-b px-2 text-sm">
        {MAIN_TABS.map((tab) => (
          <button
            key={tab}
            type="button"
            role="tab"
            aria-selected={store.activeTab === tab}
            className={cn('whitespace-nowrap px-2 py-2', store.activeTab === tab ? 'border-b-2 border-blue-500 font-medium text-blue-600' : 'text-slate-600')}
            onClick={() => store.setActiveTab(tab)}
            data-testid={`search-tab-${tab}`}
          >
            {tabLabel(tab)} ({count(tab)})
          </button>
        ))}
        <DropdownMenu.Root>
          <DropdownMenu.Trigger asChild>
            <button
              type="button"
              aria-label={moreActive ? t('tabs.moreWithActive', { label: tabLabel(store.activeTab) }) : t('tabs.more')}
              className={cn('ml-auto inline-flex items-center gap-0.5 whitespace-nowrap px-2 py-2', moreActive ? 'border-b-2 border-blue-500 font-medium text-blue-600' : 'text-slate-600')}
              data-testid="search-tab-more"
            >
              {t('tabs.more')}
              {moreActive ? `（${tabLabel(store.activeTab)}）` : null}
              <ChevronDown className="size-3.5" />
            </button>
          </DropdownMenu.Trigger>
          <DropdownMenu.Portal>
            <DropdownMenu.Content align="end" className={cn(layer.menu, 'min-w-32 rounded-md border bg-white p-1 shadow-lg')}>
              {MORE_TABS.map((tab) => (
                <DropdownMenu.Item
                  key={tab}
                  className="cursor-pointer select-none rounded px-3 py-1.5 text-sm outline-none data-[highlighted]:bg-slate-100"
                  onSelect={() => store.setActiveTab(tab)}
                  data-testid={`search-tab-${tab}`}
                >
                  {tabLabel(tab)} ({count(tab)})
                </DropdownMenu.Item>
              ))}
            </DropdownMenu.Content>
          </DropdownMenu.Portal>
        </DropdownMenu.Root>
      </div>
      <div ref={bodyRef} className="min-h-0 flex-1 overflow-y-auto [&_[data-search-active]]:bg-blue-50">
        {!store.query.trim() ? (
          <SearchHistoryList
            history={store.history}
            onChoose={(keyword) => {
              store.setActiveTab('all');
              store.setQuery(keyword);
            }}
            onDelete={(entry) => setConfirming({ kind: 'delete', id: entry.id, keyword: entry.keyword })}
            onClearAll={() => setConfirming({ kind: 'clear' })}
          />
        ) : store.status === 'loading' || store.status === 'idle' ? (
          <div className="flex items-center justify-center gap-2 p-6 text-sm text-slate-500" data-testid="search-loading">
            <Loader2 className="size-4 animate-spin" />
            {t('states.loading')}
          </div>
        ) : store.status === 'error' ? (
          <p className="p-6 text-center text-sm text-red-600" data-testid="search-error">{store.errorMessage || t('states.failed')}</p>
        ) : (
          <SearchResults go={go} />
        )}
      </div>
      <ConfirmDialog
        open={confirming !== null}
        onOpenChange={(open) => !open && setConfirming(null)}
        title={confirming?.kind === 'clear' ? t('history.clearTitle') : t('history.deleteTitle')}
        description={confirming?.kind === 'delete' ? t('history.deleteDescription', { keyword: confirming.keyword }) : t('history.clearDescription')}
        cancelLabel={common('actions.cancel')}
        confirmLabel={confirming?.kind === 'clear' ? t('history.clearConfirm') : t('history.deleteConfirm')}
        busyLabel={common('actions.processing')}
        onConfirm={async () => {
          if (confirming?.kind === 'delete') await store.deleteHistory(confirming.id);
          else if (confirming?.kind === 'clear') await store.clearHistory();
        }}
      />
    </section>
  );
}
