// The members of a group room in three sections: the team's members (read only), the group's outside
// contacts (joined ones open their service room), and the assistants, which can be added and removed.
// A group can hold thousands: each section draws only the rows in sight of the panel's scroll.
import { useVirtualizer } from '@tanstack/react-virtual';
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type ReactNode, type RefObject } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import type { AssistantEntry } from '@/data/backend-api/team-members';
import type { ChatRoom } from '@/data/records';
import { useChatStore } from '../chat-store';
import { ActionDialog, dialogButton } from '../actions/ActionDialog';
import { bindAssistant, groupRoomOf, listServiceMembers, loadGroupPeople, refreshGroupContacts, serviceNumberOf, unbindAssistant, type GroupPeople } from './member-data';
import { externalContacts, internalMembers, pickableAssistants, roomAssistants, type AssistantRow, type MemberRow } from './member-rules';

const DATA_SYNC_COMPLETE = 'kova:data-sync-complete';
const errorText = (error: unknown) => (error instanceof Error ? error.message : '');
const EMPTY: GroupPeople = { members: [], assistants: [], contacts: [] };

interface Props {
  roomId: string;
  room: ChatRoom | undefined;
}

export function GroupMembersPanel({ roomId, room }: Props) {
  const { t } = useTranslation('chat');
  const [people, setPeople] = useState<GroupPeople>(EMPTY);
  const [internal, setInternal] = useState<MemberRow[]>([]);
  const [error, setError] = useState('');
  const [target, setTarget] = useState<{ serviceNumberId: string; lineGroupId?: string } | null>(null);
  const [picking, setPicking] = useState(false);
  const [removing, setRemoving] = useState<AssistantRow | null>(null);

  const load = useCallback(async () => {
    let serviceNumberId: string;
    let lineGroupId: string | undefined;
    try {
      const group = await groupRoomOf(roomId, room);
      serviceNumberId = serviceNumberOf(group);
      lineGroupId = group?.ownerId || undefined;
    } catch (failure) {
      setError(errorText(failure) || t('groupMembers.errors.loadFailed'));
      return;
    }
    setTarget({ serviceNumberId, ...(lineGroupId ? { lineGroupId } : {}) });
    void listServiceMembers(serviceNumberId).then(
      (list) => setInternal(internalMembers(list)),
      (failure: unknown) => {
        console.warn('[GroupMembers] service number members failed', { serviceNumberId, failure });
        setInternal([]);
      },
    );
    try {
      const loaded = await loadGroupPeople(roomId, serviceNumberId, lineGroupId);
      setPeople(loaded);
      setError('');
    } catch (failure) {
      setError(errorText(failure) || t('groupMembers.errors.loadFailed'));
      return;
    }
    if (!lineGroupId) return;
    try {
      const contacts = await refreshGroupContacts(serviceNumberId, lineGroupId);
      setPeople((current) => ({ ...current, contacts }));
    } catch (failure) {
      toast.error(`${t('groupMembers.errors.loadExternalFailed')}：${errorText(failure)}`);
    }
  }, [roomId, room, t]);

  useEffect(() => {
    void load();
    const again = () => void load();
    window.addEventListener(DATA_SYNC_COMPLETE, again);
    return () => window.removeEventListener(DATA_SYNC_COMPLETE, again);
  }, [load]);

  const add = async (assistant: AssistantEntry) => {
    const answer = await bindAssistant(roomId, assistant.id).catch((failure: unknown) => ({ success: false, msg: errorText(failure) }));
    if (answer?.success === false) {
      toast.error(answer.msg || t('groupMembers.errors.addAssistantFailed'));
      return;
    }
    setPicking(false);
    await load();
  };
  const remove = async (assistant: AssistantRow) => {
    setRemoving(null);
    const answer = await unbindAssistant(roomId, assistant.id).catch((failure: unknown) => ({ success: false, msg: errorText(failure) }));
    if (answer?.success === false) {
      toast.error(answer.msg || t('groupMembers.errors.removeAssistantFailed'));
      return;
    }
    // The member stays listed as deleted, also before the reload brings the backend's word.
    setPeople((current) => ({ ...current, members: current.members.map((m) => (m.memberId === assistant.id ? { ...m, status: 'Deleted' } : m)) }));
    await load();
  };
  const openContact = (serviceRoomId: string | undefined) => {
    if (!serviceRoomId) {
      toast.error(t('groupMembers.errors.memberNotFound'));
      return;
    }
    useChatStore.getState().openWindow(serviceRoomId).catch(() => toast.error(t('groupMembers.errors.memberNotFound')));
  };

  const contacts = externalContacts(people.contacts);
  const assistants = roomAssistants(people.members, people.assistants);
  const pickable = pickableAssistants(people.assistants, people.members);
  const scrollRef = useRef<HTMLDivElement>(null);
  return (
    <div ref={scrollRef} className="relative h-full space-y-4 overflow-y-auto p-3 text-sm" data-testid="group-members" data-line-group={target?.lineGroupId ?? ''}>
      {error && <p className="text-red-600" data-testid="group-members-error">{error}</p>}
      <Section
        testId="group-members-internal" title={t('groupMembers.sections.internalTitle')} description={t('groupMembers.sections.internalDescription')}
        scrollRef={scrollRef} rows={internal} renderRow={(m) => <Row name={m.name} />}
      />
      <Section
        testId="group-members-external" title={t('groupMembers.sections.externalTitle')} description={t('groupMembers.sections.externalDescription')}
        scrollRef={scrollRef} rows={contacts}
        renderRow={(c) => (
          <Row name={c.name} badge={t(c.joined ? 'groupMembers.badges.joined' : 'groupMembers.badges.unjoined')} onOpen={c.joined ? () => openContact(c.serviceRoomId) : undefined} />
        )}
      />
      <Section
        testId="group-members-assistants"
        title={t('groupMembers.sections.assistantTitle')}
        description={t('groupMembers.sections.assistantDescription')}
        action={<button type="button" className="text-xs text-blue-600" onClick={() => setPicking(true)} data-testid="group-members-add-assistant">{t('groupMembers.actions.addAssistant')}</button>}
        scrollRef={scrollRef} rows={assistants}
        renderRow={(a) => (
          <Row name={a.name} badge={a.deleted ? t('groupMembers.badges.deleted') : t('groupMembers.badges.bot')} detail={a.description}>
            {!a.deleted && (
              <button type="button" className="text-xs text-red-600" onClick={() => setRemoving(a)} data-testid="group-members-remove">{t('groupMembers.actions.remove')}</button>
            )}
          </Row>
        )}
      />
      <ActionDialog
        open={picking}
        onOpenChange={setPicking}
        title={t('groupMembers.assistantPickerTitle')}
        description={t('groupMembers.assistantPickerDescription')}
        testId="group-members-picker"
        footer={<button type="button" className={dialogButton()} onClick={() => setPicking(false)}>{t('groupMembers.actions.close')}</button>}
      >
        {pickable.length === 0 ? (
          <p className="text-sm text-slate-400">{t('groupMembers.assistantPickerEmpty')}</p>
        ) : (
          <ul className="divide-y">
            {pickable.map((a) => (
              <li key={a.id} className="flex items-center gap-2 py-2">
                <span className="min-w-0 flex-1 truncate">{a.name}</span>
                <button type="button" className={dialogButton(true)} onClick={() => void add(a)} data-testid="group-members-pick">{t('groupMembers.actions.add')}</button>
              </li>
            ))}
          </ul>
        )}
      </ActionDialog>
      <ActionDialog
        open={!!removing}
        onOpenChange={(open) => !open && setRemoving(null)}
        title={t('groupMembers.removeTitle')}
        description={t('groupMembers.removeDescription', { name: removing?.name ?? '' })}
        testId="group-members-remove-dialog"
        footer={
          <>
            <button type="button" className={dialogButton()} onClick={() => setRemoving(null)}>{t('filter.actions.cancel')}</button>
            <button type="button" className={dialogButton(true)} onClick={() => removing && void remove(removing)} data-testid="group-members-remove-confirm">{t('groupMembers.actions.confirmRemove')}</button>
          </>
        }
      />
    </div>
  );
}

// Rows have fixed heights (a second line for an assistant's description), so nothing is measured.
const ROW_HEIGHT = 36;
const ROW_WITH_DETAIL_HEIGHT = 52;
const heightOf = (row: { description?: string }) => (row.description ? ROW_WITH_DETAIL_HEIGHT : ROW_HEIGHT);

interface SectionProps<T extends MemberRow> {
  title: string;
  description: string;
  action?: ReactNode;
  testId: string;
  scrollRef: RefObject<HTMLDivElement>;
  rows: readonly T[];
  renderRow(row: T): ReactNode;
}

/** One section over the panel's one scroll: its rows start where the section's list sits in the panel. */
function Section<T extends MemberRow & { description?: string }>({ title, description, action, testId, scrollRef, rows, renderRow }: SectionProps<T>) {
  const listRef = useRef<HTMLUListElement>(null);
  const [listTop, setListTop] = useState(0);
  // The sections above grow as their people load: where this list starts is read again after each render
  // (it settles: the state changes only while the position does).
  // eslint-disable-next-line react-hooks/exhaustive-deps -- runs after every render on purpose.
  useLayoutEffect(() => {
    const top = listRef.current?.offsetTop ?? 0;
    if (top !== listTop) setListTop(top);
  });
  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: (index) => heightOf(rows[index]!),
    getItemKey: (index) => rows[index]!.id,
    scrollMargin: listTop,
    overscan: 6,
  });
  return (
    <section data-testid={testId}>
      <div className="flex items-center justify-between">
        <h4 className="font-medium text-slate-800">{title}</h4>
        {action}
      </div>
      <p className="mb-1 text-xs text-slate-400">{description}</p>
      <ul ref={listRef} className="relative" style={{ height: virtualizer.getTotalSize() }}>
        {virtualizer.getVirtualItems().map((item) => (
          <li key={item.key} className="absolute left-0 top-0 w-full border-b border-slate-100" style={{ height: item.size, transform: `translateY(${item.start - listTop}px)` }}>
            {renderRow(rows[item.index]!)}
          </li>
        ))}
      </ul>
    </section>
  );
}

function Row({ name, badge, detail, onOpen, children }: { name: string; badge?: string; detail?: string; onOpen?(): void; children?: ReactNode }) {
  const label = (
    <span className="min-w-0 flex-1">
      <span className="block truncate">{name}</span>
      {detail && <span className="block truncate text-xs text-slate-400">{detail}</span>}
    </span>
  );
  return (
    <div className="flex h-full items-center gap-2" data-testid="group-member-row" data-name={name}>
      {onOpen ? <button type="button" className="flex min-w-0 flex-1 text-left hover:text-blue-600" onClick={onOpen}>{label}</button> : label}
      {badge && <span className="shrink-0 rounded bg-slate-100 px-1.5 text-xs text-slate-500">{badge}</span>}
      {children}
    </div>
  );
}
