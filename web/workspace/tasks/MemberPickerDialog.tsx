// Adding members to a task: team members and the service number's assistants, each tab with its own
// loading, empty and error texts; the chosen people show in a strip, and a failed join stays in the dialog.
import { cn } from '@/ui/cn';
import { X } from 'lucide-react';
import { useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { TaskItem } from '@/data/records';
import type { TaskMemberInput } from '@/data/local/task-repository';
import { getBossServiceNumberRefs } from '@/data/records/currentContext';
import { ActionDialog, dialogButton } from '../chat/actions/ActionDialog';
import { avatarSource } from '@/ui/avatar-url';
import { HeadAvatar } from '@/ui/HeadAvatar';
import { avatarFallbackText } from './task-card-rules';
import { listServiceAssistants, listTaskMemberCandidates } from './task-lookups';
import { assistantCandidates, joinInputs, teamCandidates, type PickerPerson } from './member-rules';

type Tab = 'team' | 'assistants';
type Load = { status: 'loading' } | { status: 'error' } | { status: 'ready'; people: PickerPerson[] };

export function MemberPickerDialog({ open, task, onOpenChange, onJoin }: { open: boolean; task: TaskItem; onOpenChange(open: boolean): void; onJoin(members: TaskMemberInput[]): Promise<void> }) {
  const { t } = useTranslation('tasks');
  const [tab, setTab] = useState<Tab>('team');
  const [team, setTeam] = useState<Load>({ status: 'loading' });
  const [assistants, setAssistants] = useState<Load>({ status: 'loading' });
  const [selected, setSelected] = useState<PickerPerson[]>([]);
  const [joining, setJoining] = useState(false);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    if (!open) return;
    let live = true;
    setTab('team');
    setSelected([]);
    setError(null);
    setTeam({ status: 'loading' });
    setAssistants({ status: 'loading' });
    listTaskMemberCandidates().then(
      (people) => live && setTeam({ status: 'ready', people: people.map((p) => ({ id: p.id, name: p.name, avatar: p.avatar })) }),
      () => live && setTeam({ status: 'error' }),
    );
    listServiceAssistants(getBossServiceNumberRefs().id).then(
      (list) => live && setAssistants({ status: 'ready', people: list.map((a) => ({ id: a.id, name: a.name, avatar: a.avatar, description: a.description })) }),
      () => live && setAssistants({ status: 'error' }),
    );
    return () => {
      live = false;
    };
  }, [open]);

  const load = tab === 'team' ? team : assistants;
  const people = useMemo(() => {
    if (load.status !== 'ready') return [];
    return tab === 'team' ? teamCandidates(load.people, task.members) : assistantCandidates(load.people, task.members);
  }, [load, tab, task.members]);
  const chosen = new Set(selected.map((p) => p.id));
  const allChosen = people.length > 0 && people.every((p) => chosen.has(p.id));
  const toggle = (person: PickerPerson) => setSelected((list) => (list.some((p) => p.id === person.id) ? list.filter((p) => p.id !== person.id) : [...list, person]));
  const switchTab = (next: Tab) => {
    setTab(next);
    setSelected([]);
  };
  const texts = tab === 'team'
    ? { loading: t('members.picker.memberLoading'), empty: t('members.picker.memberEmpty'), error: t('members.errors.loadTeamMembers') }
    : { loading: t('members.picker.assistantLoading'), empty: t('members.picker.assistantEmpty'), error: t('members.errors.loadAssistants') };

  const join = async () => {
    if (joining || !selected.length) return;
    setJoining(true);
    setError(null);
    try {
      await onJoin(joinInputs(selected, tab));
      onOpenChange(false);
    } catch (failure) {
      setError((failure instanceof Error && failure.message) || t('members.errors.addFailed'));
    } finally {
      setJoining(false);
    }
  };

  return (
    <ActionDialog
      open={open}
      onOpenChange={(next) => !joining && onOpenChange(next)}
      title={t('members.picker.addTitle')}
      testId="task-member-picker"
      footer={(
        <>
          <span className="mr-auto self-center text-xs text-slate-500">{t('members.picker.selectedCount', { count: selected.length })}</span>
          <button type="button" className={dialogButton()} onClick={() => onOpenChange(false)} disabled={joining}>{t('common:actions.cancel')}</button>
          <button type="button" className={dialogButton(true)} onClick={() => void join()} disabled={joining || !selected.length} data-testid="task-member-picker-join">
            {joining ? t('members.picker.joining') : t('members.picker.join', { count: selected.length })}
          </button>
        </>
      )}
    >
      <div className="flex items-center gap-2 border-b" role="tablist" aria-label={t('members.picker.typeAria')}>
        {(['team', 'assistants'] as const).map((key) => (
          <button key={key} type="button" role="tab" aria-selected={tab === key} className={cn('px-2 py-1.5 text-sm', tab === key ? 'border-b-2 border-indigo-500 text-indigo-600' : 'text-slate-500')} onClick={() => switchTab(key)} data-testid={`task-member-picker-tab-${key}`}>
            {key === 'team' ? t('members.picker.teamMembers') : t('members.picker.assistants')}
          </button>
        ))}
        {people.length > 0 && (
          <button type="button" className="ml-auto text-xs text-indigo-600" onClick={() => setSelected(allChosen ? [] : people)}>
            {allChosen ? t('members.picker.unselectAll') : t('members.picker.selectAll')}
          </button>
        )}
      </div>
      {selected.length > 0 && (
        <div className="flex flex-wrap gap-1" data-testid="task-member-picker-strip">
          {selected.map((p) => (
            <span key={p.id} className="flex items-center gap-1 rounded-full bg-slate-100 px-2 py-0.5 text-xs">
              {p.name}
              <button type="button" aria-label={t('members.picker.removeSelectedAria', { name: p.name })} onClick={() => toggle(p)}><X className="size-3" /></button>
            </span>
          ))}
        </div>
      )}
      <div className="max-h-72 min-h-24 overflow-y-auto" data-testid="task-member-picker-list">
        {load.status === 'loading' && <p className="p-3 text-center text-sm text-slate-400">{texts.loading}</p>}
        {load.status === 'error' && <p className="p-3 text-center text-sm text-red-500">{texts.error}</p>}
        {load.status === 'ready' && people.length === 0 && <p className="p-3 text-center text-sm text-slate-400">{texts.empty}</p>}
        {people.map((p) => (
          <label key={p.id} className="flex cursor-pointer items-center gap-2 rounded px-2 py-1.5 hover:bg-slate-50" data-testid="task-member-picker-row" data-member-id={p.id}>
            <input type="checkbox" checked={chosen.has(p.id)} onChange={() => toggle(p)} />
            <HeadAvatar {...avatarSource(p.avatar)} fallbackText={avatarFallbackText(p.name)} sizeClass="size-7" />
            <span className="min-w-0 flex-1 truncate text-sm">{p.name}</span>
          </label>
        ))}
      </div>
      {error && <p role="alert" className="text-sm text-red-600" data-testid="task-member-picker-error">{error}</p>}
    </ActionDialog>
  );
}
