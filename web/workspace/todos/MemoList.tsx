// The left column of the memos page: the search field, the new-memo button, the memos in progress and,
// when there are any, the completed ones behind a toggle. Both lists are virtualised, so thousands of
// memos scroll without drawing them all.
import { useVirtualizer } from '@tanstack/react-virtual';
import { cn } from '@/ui/cn';
import { ChevronDown, ChevronRight, Plus, Search, X } from 'lucide-react';
import { useCallback, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { ChatRoom, TodoItem } from '@/data/records';
import { MemoCard } from './MemoCard';
import { MemoMenu, type MemoCardActions, type OpenMemoMenu } from './MemoMenu';
import { memoSections } from './todo-rules';

/** Every card is the same height (two lines of content, then the reminder), so rows are never measured. */
const ROW_HEIGHT = 88;

interface SectionProps {
  todos: readonly TodoItem[];
  roomsById: ReadonlyMap<string, ChatRoom>;
  selectedId: string | null;
  now: number;
  onMenu(todo: TodoItem, position: { x: number; y: number }): void;
  onSelect(todo: TodoItem): void;
  onOpenRoom(todo: TodoItem): void;
  testId: string;
}

function MemoRows({ todos, roomsById, selectedId, now, onMenu, onSelect, onOpenRoom, testId }: SectionProps) {
  const scrollRef = useRef<HTMLDivElement>(null);
  const virtualizer = useVirtualizer({
    count: todos.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => ROW_HEIGHT,
    overscan: 6,
    getItemKey: (index) => todos[index]!.id,
  });
  return (
    <div ref={scrollRef} className="min-h-0 flex-1 overflow-y-auto px-3" data-testid={testId}>
      <div className="relative w-full" style={{ height: virtualizer.getTotalSize() }}>
        {virtualizer.getVirtualItems().map((item) => {
          const todo = todos[item.index]!;
          return (
            <div key={item.key} className="absolute left-0 top-0 w-full pb-2" style={{ height: ROW_HEIGHT, transform: `translateY(${item.start}px)` }}>
              <MemoCard
                todo={todo}
                room={todo.relatedChatRoomId ? roomsById.get(todo.relatedChatRoomId) : undefined}
                selected={todo.id === selectedId}
                now={now}
                onMenu={onMenu}
                onSelect={onSelect}
                onOpenRoom={onOpenRoom}
              />
            </div>
          );
        })}
      </div>
    </div>
  );
}

interface Props {
  todos: readonly TodoItem[];
  rooms: readonly ChatRoom[];
  selectedId: string | null;
  now: number;
  actions: MemoCardActions;
  onSelect(todo: TodoItem): void;
  onOpenRoom(todo: TodoItem): void;
  onCreate(): void;
  /** Focusing the search field opens the page's global search, when the page offers one. */
  onSearchFocus?(): void;
}

export function MemoList({ todos, rooms, selectedId, now, actions, onSelect, onOpenRoom, onCreate, onSearchFocus }: Props) {
  const { t } = useTranslation('todos');
  const [query, setQuery] = useState('');
  const [showCompleted, setShowCompleted] = useState(false);
  const [menu, setMenu] = useState<OpenMemoMenu | null>(null);
  const openMenu = useCallback((todo: TodoItem, position: { x: number; y: number }) => setMenu({ todo, position }), []);
  const sections = useMemo(() => memoSections(todos, query), [todos, query]);
  const roomsById = useMemo(() => new Map(rooms.map((room) => [room.id, room])), [rooms]);
  const rowProps = { roomsById, selectedId, now, onMenu: openMenu, onSelect, onOpenRoom };
  const expanded = showCompleted && sections.completed.length > 0;

  return (
    <div className="flex h-full min-h-0 flex-col" data-testid="memo-list">
      <div className="flex shrink-0 items-center gap-2 p-3">
        <label className="relative flex min-w-0 flex-1 items-center">
          <Search aria-hidden className="pointer-events-none absolute left-2.5 size-4 text-slate-400" />
          <input
            className="h-9 w-full rounded-md border border-slate-200 pl-8 pr-8 text-sm outline-none focus:border-indigo-400"
            placeholder={t('list.searchPlaceholder')}
            value={query}
            onChange={(e) => setQuery(e.target.value)}
            onFocus={onSearchFocus}
            data-testid="memo-search"
          />
          {query && (
            <button type="button" aria-label={t('list.clearSearchAria')} title={t('list.clearSearchAria')} className="absolute right-2 rounded p-0.5 text-slate-400 hover:text-slate-700" onClick={() => setQuery('')}>
              <X className="size-4" />
            </button>
          )}
        </label>
        <button
          type="button"
          aria-label={t('dialog.createTitle')}
          title={t('dialog.createTitle')}
          className="flex size-9 shrink-0 items-center justify-center rounded-md bg-indigo-600 text-white hover:bg-indigo-700"
          onClick={onCreate}
          data-testid="memo-new"
        >
          <Plus className="size-4" />
        </button>
      </div>
      <section className={cn('flex min-h-0 flex-col', expanded ? 'h-1/2' : 'flex-1')}>
        <h3 className="shrink-0 px-4 pb-2 text-xs font-medium text-slate-500" data-testid="memo-section-pending">{t('list.inProgress', { count: sections.pending.length })}</h3>
        {sections.pending.length === 0 ? (
          <div className="flex flex-1 flex-col items-center justify-center gap-1 text-sm text-slate-400" data-testid="memo-list-empty">
            <p>{t('list.emptyTitle')}</p>
            <p className="text-xs">{t('list.emptyDescription')}</p>
          </div>
        ) : (
          <MemoRows todos={sections.pending} testId="memo-rows-pending" {...rowProps} />
        )}
      </section>
      {sections.completed.length > 0 && (
        <section className={cn('flex min-h-0 flex-col border-t', expanded ? 'h-1/2' : 'shrink-0')}>
          <button
            type="button"
            aria-expanded={expanded}
            className="flex shrink-0 items-center gap-1 px-4 py-2 text-left text-xs font-medium text-slate-500 hover:text-slate-800"
            onClick={() => setShowCompleted((open) => !open)}
            data-testid="memo-section-completed"
          >
            {expanded ? <ChevronDown className="size-3.5" aria-hidden /> : <ChevronRight className="size-3.5" aria-hidden />}
            {t('list.completed', { count: sections.completed.length })}
          </button>
          {expanded && <MemoRows todos={sections.completed} testId="memo-rows-completed" {...rowProps} />}
        </section>
      )}
      {menu && <MemoMenu menu={menu} actions={actions} onClose={() => setMenu(null)} />}
    </div>
  );
}
