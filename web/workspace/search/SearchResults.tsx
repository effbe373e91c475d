// The answers of the search, as the chosen tab shows them: every group with its first ten rows, or one kind
// with all of its rows, a room's matching messages, the tasks, memos and files. Rows that open something
// carry `data-search-row`, so the panel's arrow keys walk them.
import { ChevronLeft, File, FileArchive, FileImage, FileSpreadsheet, FileText, FileVideo, Link, NotebookPen, Presentation } from 'lucide-react';
import { useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import type { ChatMessage } from '@/data/records';
import { CustomerAvatar } from '@/workspace/customers/CustomerAvatar';
import { customerDisplayName } from '@/workspace/customers/customer-rules';
import { Highlight } from './Highlight';
import { dateText, fileKindIcon, fileSizeText, GROUP_KEYS, GROUP_PAGE, tabNeedsLongerQuery, type FileHit, type FileKind, type GroupKey, type SearchResultItem } from './search-rules';
import { useSearchStore } from './search-store';
import type { useSearchNavigation } from './use-search-navigation';

type Go = ReturnType<typeof useSearchNavigation>;

const FILE_ICONS: Record<FileKind, typeof File> = {
  image: FileImage, video: FileVideo, audio: File, link: Link, spreadsheet: FileSpreadsheet, document: FileText, presentation: Presentation,
  pdf: FileText, text: FileText, archive: FileArchive, default: File,
};

const rowClass = 'flex w-full items-center gap-3 rounded-md px-3 py-2 text-left hover:bg-slate-50';

function Empty({ text }: { text: string }) {
  return <p className="p-6 text-center text-sm text-slate-400" data-testid="search-empty">{text}</p>;
}

export function SearchResults({ go }: { go: Go }) {
  const { t } = useTranslation('search');
  const s = useSearchStore();
  const query = s.query.trim();
  if (tabNeedsLongerQuery(s.activeTab, query)) return <Empty text={t('states.minLength')} />;

  const customerRow = (id: string) => {
    const c = s.answers.customers.find((x) => x.id === id);
    if (!c) return null;
    const name = customerDisplayName(c.name, c.alias);
    const original = c.name?.trim();
    return (
      <div key={id} className="flex items-center gap-3 px-3 py-2" data-testid={`search-result-row-customer-${id}`}>
        <button type="button" aria-label={t('actions.customerAvatar', { name })} className="shrink-0 rounded-full" onClick={() => void go.openCustomerAvatar(id)} data-testid="search-customer-avatar">
          <CustomerAvatar avatar={c.avatar} name={name} sizeClass="size-9" />
        </button>
        <button type="button" aria-label={t('actions.openCustomerChat', { name })} className="min-w-0 flex-1 truncate text-left text-sm text-slate-800" onClick={() => void go.openCustomerChat(id)} data-search-row>
          <Highlight text={name} query={query} />
          {original && original !== name ? (
            <span className="text-slate-400">
              {' ('}
              <Highlight text={original} query={query} />
              {')'}
            </span>
          ) : null}
        </button>
      </div>
    );
  };

  const taskRow = (item: SearchResultItem) => {
    const completed = String(item.metadata.status ?? '').toLowerCase() === 'completed';
    const date = completed ? t('task.completedAt', { date: dateText(item.metadata.completedAt as number | undefined) }) : t('task.dueDate', { date: dateText(item.metadata.dueDate as number | undefined) });
    return (
      <button key={item.id} type="button" className={rowClass} onClick={() => void go.openTask(item.id)} data-search-row data-testid={`search-result-row-task-${item.id}`}>
        <span className="min-w-0 flex-1">
          <span className="block truncate text-sm text-slate-800"><Highlight text={item.title} query={query} /></span>
          <span className="block text-xs text-slate-400">{item.subtitle} · {date}</span>
        </span>
      </button>
    );
  };

  const todoRow = (item: SearchResultItem) => (
    <button key={item.id} type="button" className={rowClass} onClick={() => void go.openTodo(item.id)} data-search-row data-testid={`search-result-row-todo-${item.id}`}>
      <NotebookPen role="img" aria-label={t('todo.iconLabel', { content: item.title })} className="size-5 shrink-0 text-amber-500" />
      <span className="min-w-0 flex-1">
        <span className="block truncate text-sm text-slate-800"><Highlight text={item.title} query={query} /></span>
        <span className="block text-xs text-slate-400">{item.subtitle} · {t('todo.updatedAt', { date: dateText(item.metadata.updatedAt as number | undefined) })}</span>
      </span>
    </button>
  );

  const fileRow = (file: FileHit) => {
    const kind = fileKindIcon(file.fileName, undefined, file.mimeType);
    const Icon = FILE_ICONS[kind];
    const name = file.fileName || t('groups.files');
    const line = [file.roomName, fileSizeText(file.fileSize), file.createdAt ? dateText(file.createdAt) : ''].filter(Boolean).join(' · ');
    return (
      <div key={file.id} className="flex items-center gap-3 px-3 py-2" data-testid={`search-result-row-file-${file.id}`}>
        <Icon role="img" aria-label={t(`fileIcons.${kind}`)} className="size-8 shrink-0 text-slate-500" />
        <button type="button" className="min-w-0 flex-1 text-left" onClick={() => void go.openFile(file)} data-search-row>
          <span className="block truncate text-sm text-slate-800"><Highlight text={name} query={query} /></span>
          <span className="block truncate text-xs text-slate-400">{line}</span>
        </button>
        <button type="button" aria-label={t('actions.viewSource', { name })} className="shrink-0 rounded border px-2 py-0.5 text-xs text-slate-600 hover:bg-slate-50" onClick={() => void go.openFile(file)}>
          {t('actions.source')}
        </button>
      </div>
    );
  };

  const roomRow = (roomId: string, onClick: () => void) => {
    const group = s.answers.messages.find((g) => g.roomId === roomId);
    if (!group) return null;
    return (
      <button key={roomId} type="button" className={rowClass} onClick={onClick} data-search-row data-testid={`search-result-row-message-${roomId}`}>
        <CustomerAvatar avatar={group.roomAvatar} name={group.roomName} sizeClass="size-12" />
        <span className="min-w-0 flex-1">
          <span className="block truncate text-sm text-slate-800"><Highlight text={group.roomName} query={query} /></span>
          <span className="block text-xs text-slate-400">{t('messageList.relatedCount', { count: group.messageCount })}</span>
        </span>
      </button>
    );
  };

  if (s.activeTab === 'all') {
    if (GROUP_KEYS.every((key) => s.groups[key].length === 0)) return <Empty text={t('states.empty')} />;
    const render = (key: GroupKey, item: SearchResultItem): ReactNode => {
      if (key === 'customers') return customerRow(item.id);
      if (key === 'messages') return roomRow(item.id, () => s.openMessageRoom(item.id));
      if (key === 'tasks') return taskRow(item);
      if (key === 'todos') return todoRow(item);
      const file = s.answers.files.find((f) => f.id === item.id);
      return file ? fileRow(file) : null;
    };
    return (
      <div className="space-y-3 py-2" data-testid="search-result-list">
        {GROUP_KEYS.filter((key) => s.groups[key].length > 0).map((key) => (
          <Group key={key} title={`${t(`groups.${key}`)} (${s.groupCounts[key] || s.groups[key].length})`} items={s.groups[key]} render={(item) => render(key, item)} more={t('actions.loadMore')} />
        ))}
      </div>
    );
  }

  if (s.activeTab === 'customers') {
    if (!s.answers.customers.length) return <Empty text={t('states.empty')} />;
    return <div data-testid="search-result-list">{s.answers.customers.map((c) => customerRow(c.id))}</div>;
  }

  if (s.activeTab === 'messages') {
    const selected = s.selectedMessageRoomId;
    if (selected) {
      const group = s.answers.messages.find((g) => g.roomId === selected);
      return (
        <div data-testid="search-result-list">
          <div className="flex items-center gap-2 border-b px-2 py-2 text-sm">
            <button type="button" aria-label={t('messageList.back')} className="rounded p-1 text-slate-500 hover:bg-slate-100" onClick={() => s.setSelectedMessageRoomId(null)}>
              <ChevronLeft className="size-4" />
            </button>
            {group ? <span className="truncate text-slate-700">{t('messageList.relatedMessages', { roomName: group.roomName, count: group.messageCount })}</span> : null}
          </div>
          {group ? group.messages.map((m) => <MessageRow key={m.id} message={m} query={query} onOpen={() => void go.openMessage(m, group.roomId)} />) : <Empty text={t('states.chatRoomNotFound')} />}
        </div>
      );
    }
    if (!s.answers.messages.length) return <Empty text={t('empty.messages')} />;
    return <div data-testid="search-result-list">{s.answers.messages.map((g) => roomRow(g.roomId, () => s.setSelectedMessageRoomId(g.roomId)))}</div>;
  }

  if (s.activeTab === 'tasks') return s.groups.tasks.length ? <div data-testid="search-result-list">{s.groups.tasks.map(taskRow)}</div> : <Empty text={t('empty.tasks')} />;
  if (s.activeTab === 'todos') return s.groups.todos.length ? <div data-testid="search-result-list">{s.groups.todos.map(todoRow)}</div> : <Empty text={t('empty.todos')} />;
  return s.answers.files.length ? <div data-testid="search-result-list">{s.answers.files.map(fileRow)}</div> : <Empty text={t('states.empty')} />;
}

function Group({ title, items, render, more }: { title: string; items: SearchResultItem[]; render(item: SearchResultItem): ReactNode; more: string }) {
  const [shown, setShown] = useState(GROUP_PAGE);
  return (
    <section>
      <h4 className="px-3 pb-1 text-xs font-medium text-slate-500">{title}</h4>
      {items.slice(0, shown).map(render)}
      {items.length > shown ? (
        <button type="button" className="w-full py-1.5 text-center text-xs text-blue-600 hover:text-blue-800" onClick={() => setShown((n) => n + GROUP_PAGE)}>
          {more}
        </button>
      ) : null}
    </section>
  );
}

const PLACEHOLDER_TYPES = ['image', 'video', 'voice', 'file'] as const;

function MessageRow({ message, query, onOpen }: { message: ChatMessage; query: string; onOpen(): void }) {
  const { t } = useTranslation('search');
  const senders = ['user', 'agent', 'customer', 'secretary', 'me', 'system', 'ai'];
  const sender = senders.includes(message.sender) ? message.sender : 'customer';
  const body =
    message.type === 'template'
      ? message.template?.title || t('messageList.placeholders.template')
      : (PLACEHOLDER_TYPES as readonly string[]).includes(message.type)
        ? t(`messageList.placeholders.${message.type}`)
        : message.text;
  return (
    <button type="button" className="block w-full px-3 py-2 text-left hover:bg-slate-50" onClick={onOpen} data-search-row data-testid={`search-result-row-message-${message.id}`}>
      <span className="flex justify-between text-xs text-slate-400">
        <span>{t(`messageList.senders.${sender}`)}</span>
        <span>{dateText(message.createdAt, true)}</span>
      </span>
      <span className="mt-0.5 line-clamp-3 block break-words text-sm text-slate-700"><Highlight text={body} query={query} /></span>
    </button>
  );
}
