// The members tab of a task: internal members and assistants, each with the owner transfer and the
// removal it allows (both confirmed first), the picker for new members, and the archive button.
import { Crown, UserMinus } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import type { TaskItem, TaskMember } from '@/data/records';
import type { TaskMemberInput } from '@/data/local/task-repository';
import { avatarSource } from '@/ui/avatar-url';
import { HeadAvatar } from '@/ui/HeadAvatar';
import { ConfirmDialog } from './ConfirmDialog';
import { MemberPickerDialog } from './MemberPickerDialog';
import { isDeletedMember, isTaskAssistant, memberSections } from './member-rules';

export interface TaskMembersPanelProps {
  task: TaskItem;
  canTransfer: boolean;
  readOnly: boolean;
  onAdd(members: TaskMemberInput[]): Promise<void>;
  onRemove(member: TaskMember): Promise<void>;
  onTransfer(member: TaskMember): Promise<void>;
  /** Offered by the host: the archive button at the bottom. */
  onArchive?: () => void;
}

type Pending = { kind: 'transfer' | 'remove'; member: TaskMember } | null;

const errorText = (error: unknown, fallback: string) => (error instanceof Error && error.message) || fallback;

export function TaskMembersPanel({ task, canTransfer, readOnly, onAdd, onRemove, onTransfer, onArchive }: TaskMembersPanelProps) {
  const { t } = useTranslation('tasks');
  const [pickerOpen, setPickerOpen] = useState(false);
  const [pending, setPending] = useState<Pending>(null);
  const { internal, assistants } = memberSections(task.members);

  const row = (member: TaskMember) => {
    const assistant = isTaskAssistant(member);
    const deleted = isDeletedMember(member);
    const owner = member.role === 'owner';
    return (
      <li key={member.id} className="flex items-center gap-2 px-3 py-2" data-testid="task-member-row" data-member-id={member.id}>
        <HeadAvatar {...avatarSource(member.avatar)} fallbackText={Array.from(member.name).slice(0, 2).join('') || '?'} sizeClass="size-8" />
        <div className="min-w-0 flex-1">
          <div className="flex items-center gap-1 text-sm">
            <span className="truncate">{member.name}</span>
            {assistant && <span className="rounded bg-sky-100 px-1 text-[10px] text-sky-700">BOT</span>}
            {deleted && <span className="rounded bg-slate-100 px-1 text-[10px] text-slate-500">{t('members.status.deleted')}</span>}
          </div>
          <p className="truncate text-xs text-slate-500">{owner ? t('members.roles.owner') : t('members.roles.member')}</p>
        </div>
        {canTransfer && !assistant && !deleted && !owner && (
          <button type="button" aria-label={t('members.actions.transferOwnerAria', { name: member.name })} className="rounded p-1 text-slate-400 hover:text-amber-600" onClick={() => setPending({ kind: 'transfer', member })} data-testid="task-member-transfer">
            <Crown className="size-4" />
          </button>
        )}
        {!readOnly && !owner && !deleted && (
          <button type="button" aria-label={t('members.actions.removeMemberAria', { name: member.name })} className="rounded p-1 text-slate-400 hover:text-red-600" onClick={() => setPending({ kind: 'remove', member })} data-testid="task-member-remove">
            <UserMinus className="size-4" />
          </button>
        )}
      </li>
    );
  };

  // A member who has no name yet is asked about without one, not as "確定移除 ？".
  const confirmText = ({ kind, member }: NonNullable<Pending>) => {
    const name = member.name.trim();
    if (kind === 'transfer') return name ? t('members.transfer.namedDescription', { name }) : t('members.transfer.fallbackDescription');
    return name ? t('members.remove.namedDescription', { name }) : t('members.remove.fallbackDescription');
  };

  const confirm = async () => {
    if (!pending) return;
    if (pending.kind === 'transfer') {
      try {
        await onTransfer(pending.member);
      } catch (error) {
        throw new Error(errorText(error, t('members.transfer.errorFallback')));
      }
      return;
    }
    try {
      await onRemove(pending.member);
    } catch (error) {
      toast.error(errorText(error, t('members.errors.removeFailed')));
    }
  };

  return (
    <section className="flex h-full min-h-0 flex-col" data-testid="task-members-panel">
      <header className="flex items-center justify-between px-3 py-2">
        <h3 className="text-sm font-semibold">{t('members.title', { count: internal.length + assistants.length })}</h3>
        {!readOnly && <button type="button" className="rounded-md border px-2 py-1 text-xs hover:bg-slate-50" onClick={() => setPickerOpen(true)} data-testid="task-members-add">{t('members.actions.add')}</button>}
      </header>
      <div className="min-h-0 flex-1 overflow-y-auto">
        <h4 className="px-3 pt-1 text-xs text-slate-400">{t('members.sections.internal')}</h4>
        <ul>{internal.map(row)}</ul>
        {assistants.length > 0 && (
          <>
            <h4 className="px-3 pt-2 text-xs text-slate-400">{t('members.sections.assistant')}</h4>
            <ul>{assistants.map(row)}</ul>
          </>
        )}
      </div>
      {onArchive && (
        <div className="border-t p-3">
          <button type="button" className="w-full rounded-md border border-red-200 py-1.5 text-sm text-red-600 hover:bg-red-50" onClick={onArchive} data-testid="task-archive">{t('members.actions.archiveTask')}</button>
        </div>
      )}
      <MemberPickerDialog open={pickerOpen} task={task} onOpenChange={setPickerOpen} onJoin={onAdd} />
      <ConfirmDialog
        open={pending !== null}
        onOpenChange={(open) => !open && setPending(null)}
        title={pending?.kind === 'transfer' ? t('members.transfer.title') : t('members.remove.title')}
        description={pending ? confirmText(pending) : ''}
        confirmLabel={pending?.kind === 'transfer' ? t('members.transfer.confirm') : t('members.actions.remove')}
        testId="task-member-confirm"
        onConfirm={confirm}
      />
    </section>
  );
}
