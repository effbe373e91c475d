// One filter tab of the right panel: the room's photos and videos by month, its links and files as rows,
// or its memos. Photos, videos and files can be selected (at most nine) to forward or download together.
import { cn } from '@/ui/cn';
import { Check } from 'lucide-react';
import { useCallback, useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import { groupFilterItemsByMonth, type RoomFilterItem } from '@/data/local/chat/message-search';
import type { TodoItem } from '@/data/records';
import { openExternally } from '@/utilities/open-path';
import { CHAT_ROOM_TODOS_UPDATED } from '../actions/message-action-service';
import { downloadFileBubble, openVideoBubble, usePreviewStore, useResolvedMediaUrl } from '../media';
import { FilterForward } from './FilterForward';
import { listFilterItems, listTodos } from './filter-data';
import { filterDate, filterSize, isDisplayable, isSelectable, MAX_FILTER_SELECTION, normalizeLink, roomMemos, toggleSelection } from './filter-rules';
import type { FilterTab } from './panel-tabs';
import { MemoList } from './MemoList';

interface Props {
  roomId: string;
  tab: FilterTab;
}

const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error ?? ''));

export function FilterPanel({ roomId, tab }: Props) {
  const { t } = useTranslation('chat');
  const [items, setItems] = useState<RoomFilterItem[]>([]);
  const [todos, setTodos] = useState<TodoItem[]>([]);
  const [error, setError] = useState('');
  const [keyword, setKeyword] = useState('');
  const [selected, setSelected] = useState<string[]>([]);
  const [invalid, setInvalid] = useState<ReadonlySet<string>>(new Set());
  const [forwarding, setForwarding] = useState<RoomFilterItem[] | null>(null);
  const label = t(`filter.tabs.${tab}`);
  const feedback = useMemo(() => ({ t, notify: (text: string) => toast.error(text) }), [t]);

  const load = useCallback(async () => {
    try {
      if (tab === 'todo') setTodos(await listTodos());
      else setItems((await listFilterItems(roomId, tab, keyword)).filter(isDisplayable));
      setError('');
    } catch (failure) {
      setItems([]);
      setTodos([]);
      setError(errorText(failure) || t('filter.messages.loadFailed'));
    }
  }, [roomId, tab, keyword, t]);

  useEffect(() => void load(), [load]);
  useEffect(() => {
    if (tab !== 'todo') return;
    const onChange = (event: Event) => (event as CustomEvent<{ roomId?: string }>).detail?.roomId === roomId && void load();
    window.addEventListener(CHAT_ROOM_TODOS_UPDATED, onChange);
    return () => window.removeEventListener(CHAT_ROOM_TODOS_UPDATED, onChange);
  }, [tab, roomId, load]);

  const markInvalid = useCallback((id: string) => {
    setInvalid((current) => (current.has(id) ? current : new Set([...current, id])));
    setSelected((current) => current.filter((s) => s !== id));
  }, []);

  const toggle = (item: RoomFilterItem) => {
    if (!isSelectable(item) || invalid.has(item.id)) return;
    const change = toggleSelection(selected, item.id);
    if (change.refused) toast.error(t('filter.messages.selectionLimit', { max: MAX_FILTER_SELECTION }));
    setSelected(change.selected);
  };

  const open = (item: RoomFilterItem) => {
    if (invalid.has(item.id)) return;
    const media = { messageId: item.messageId, fileId: item.fileId, fileUrl: item.fileUrl ?? item.url, fileName: item.fileName, fileSizeBytes: item.fileSize, mimeType: item.mediaType };
    if (item.kind === 'link') void openExternally(normalizeLink(item.url ?? '')).then((r) => !r.ok && toast.error(t('filter.messages.invalidLink')));
    else if (item.kind === 'video') openVideoBubble(media, feedback);
    else if (item.kind === 'file') downloadFileBubble(media, feedback);
    else {
      const url = item.fileUrl ?? item.url ?? item.thumbnailUrl;
      if (!url && !item.fileId) toast.error(t('filter.messages.invalidImageLink'));
      else usePreviewStore.getState().open({ id: item.id, name: item.fileName || t('filter.messages.imagePreview'), url: url ?? '', type: 'image', fileId: item.fileId, width: item.width, height: item.height });
    }
  };

  const chosen = items.filter((item) => selected.includes(item.id));
  const download = () => {
    const usable = chosen.filter((item) => item.fileId || item.fileUrl || item.url);
    if (usable.length === 0) {
      toast.error(t('filter.messages.noDownloadableAttachments'));
      return;
    }
    for (const item of usable) downloadFileBubble({ messageId: item.messageId, fileId: item.fileId, fileUrl: item.fileUrl ?? item.url, fileName: item.fileName, fileSizeBytes: item.fileSize, mimeType: item.mediaType }, feedback);
    if (usable.length > 1) toast.success(t('filter.messages.downloadStarted', { count: usable.length }));
  };
  const forward = () => {
    const usable = chosen.filter((item) => item.fileId || item.fileUrl || item.url);
    if (usable.length === 0) toast.error(t('filter.messages.noForwardableAttachments'));
    else setForwarding(usable);
  };

  const selector = (item: RoomFilterItem) =>
    isSelectable(item) && (
      <button
        type="button"
        role="checkbox"
        aria-checked={selected.includes(item.id)}
        aria-label={t('filter.selectItem', { name: item.fileName || t('filter.labels.unnamed') })}
        disabled={invalid.has(item.id)}
        className={cn('flex size-5 shrink-0 items-center justify-center rounded-full border-2 border-white shadow', selected.includes(item.id) ? 'bg-blue-500' : 'bg-black/20')}
        onClick={(event) => {
          event.stopPropagation();
          toggle(item);
        }}
        data-testid="filter-select"
      >
        {selected.includes(item.id) && <Check className="size-3 text-white" />}
      </button>
    );

  return (
    <div className="flex h-full min-h-0 flex-col" data-testid="filter-panel" data-tab={tab}>
      {(tab === 'link' || tab === 'file') && (
        <input
          className="m-2 rounded-md border px-2 py-1 text-sm"
          placeholder={t('filter.searchPlaceholder', { label })}
          value={keyword}
          onChange={(event) => setKeyword(event.target.value)}
          data-testid="filter-search"
        />
      )}
      {error && <p className="p-3 text-sm text-red-600" data-testid="filter-error">{error}</p>}
      <div className="min-h-0 flex-1 overflow-auto p-2">
        {tab === 'todo' ? (
          <MemoList memos={roomMemos(todos, roomId)} onChanged={() => void load()} />
        ) : items.length === 0 ? (
          !error && <p className="p-4 text-center text-sm text-slate-400" data-testid="filter-empty">{t('filter.empty', { label })}</p>
        ) : tab === 'photo' || tab === 'video' ? (
          groupFilterItemsByMonth(items).map((group) => (
            <section key={group.key} className="mb-3">
              <h4 className="mb-1 text-xs font-medium text-slate-500">{group.label}</h4>
              <div className="grid grid-cols-3 gap-1">
                {group.items.map((item) => (
                  <div key={item.id} className="relative aspect-square" data-testid="filter-item" data-item-id={item.id} data-invalid={invalid.has(item.id)} data-selected={selected.includes(item.id)}>
                    <Thumbnail item={item} invalid={invalid.has(item.id)} onInvalid={markInvalid} onOpen={() => open(item)} invalidText={t('filter.invalidData')} />
                    <span className="absolute right-1 top-1">{selector(item)}</span>
                  </div>
                ))}
              </div>
            </section>
          ))
        ) : (
          <ul className="divide-y">
            {items.map((item) => (
              <li key={item.id} className="flex items-center gap-2 py-2" data-testid="filter-item" data-item-id={item.id} data-selected={selected.includes(item.id)}>
                {selector(item)}
                <button type="button" className="min-w-0 flex-1 text-left" onClick={() => open(item)}>
                  <span className="block truncate text-sm text-slate-800">{(item.kind === 'link' ? item.title || item.url : item.fileName) || t('filter.labels.unnamed')}</span>
                  <span className="block truncate text-xs text-slate-400">
                    {[item.kind === 'link' ? item.url : filterSize(item.fileSize), filterDate(item.createdAt)].filter(Boolean).join(' · ')}
                  </span>
                </button>
              </li>
            ))}
          </ul>
        )}
      </div>
      {selected.length > 0 && (
        <div className="flex shrink-0 items-center gap-2 border-t bg-white p-2 text-sm" data-testid="filter-selection-bar">
          <span className="flex-1 text-slate-600" data-testid="filter-selected-count">{t('filter.selectedCount', { count: selected.length, max: MAX_FILTER_SELECTION })}</span>
          <button type="button" className="rounded-md border px-2 py-1 hover:bg-slate-100" onClick={() => setSelected([])}>{t('filter.actions.cancel')}</button>
          <button type="button" className="rounded-md border px-2 py-1 hover:bg-slate-100" onClick={download} data-testid="filter-download">{t('filter.actions.download')}</button>
          <button type="button" className="rounded-md bg-blue-500 px-2 py-1 text-white hover:bg-blue-600" onClick={forward} data-testid="filter-forward">{t('filter.actions.forward')}</button>
        </div>
      )}
      {forwarding && <FilterForward items={forwarding} onDone={() => { setForwarding(null); setSelected([]); }} />}
    </div>
  );
}

interface ThumbnailProps {
  item: RoomFilterItem;
  invalid: boolean;
  invalidText: string;
  onInvalid(id: string): void;
  onOpen(): void;
}

/** The thumbnail is preferred; once every address failed the item is marked invalid and can no longer be opened or selected. */
function Thumbnail({ item, invalid, invalidText, onInvalid, onOpen }: ThumbnailProps) {
  const media = useResolvedMediaUrl({ fileId: item.fileId, primary: item.thumbnailUrl ?? item.fileUrl ?? item.url, fallback: item.fileUrl ?? item.url, mediaType: 'image', preferThumbnail: true });
  useEffect(() => {
    if (media.error) onInvalid(item.id);
  }, [media.error, item.id, onInvalid]);
  if (invalid) return <span className="flex size-full items-center justify-center rounded bg-slate-100 text-xs text-slate-400">{invalidText}</span>;
  return (
    <button type="button" className="size-full overflow-hidden rounded bg-slate-100" onClick={onOpen} onKeyDown={(event) => event.key === 'Enter' && onOpen()}>
      {media.url && <img src={media.url} alt={item.fileName ?? ''} className="size-full object-cover" onError={media.onError} />}
    </button>
  );
}
