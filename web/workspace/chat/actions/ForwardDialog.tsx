// The forward dialog: chat rooms (recent targets first), LINE groups and tasks, searchable; the picked
// targets as chips. Forwarding tries every target; those that worked are recorded and dropped, those
// that failed stay picked with the error shown, so "轉發" tries only them again.
import { useVirtualizer } from '@tanstack/react-virtual';
import { cn } from '@/ui/cn';
import { Check, X } from 'lucide-react';
import { useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { OutgoingMessage } from '@/data/backend-api';
import { avatarSource } from '@/ui/avatar-url';
import { HeadAvatar } from '@/ui/HeadAvatar';
import { formatMessagePreview } from '../previews';
import { getRoomDisplayName } from '@/data/records/room-model';
import { ActionDialog, dialogButton } from './ActionDialog';
import { readForwardHistory, recordForwardHistory } from './forward-history';
import { forwardToTargets, type ForwardOne, type ForwardOutcome } from './forward-run';
import type { ForwardSources } from './forward-service';
import {
  matchesSearch, recentTargets, roomTarget, taskTarget, RECENT_TARGETS_SHOWN, type ForwardTab, type ForwardTarget,
} from './forward-targets';

export interface ForwardDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  messageId: string;
  fallbackFor(roomId: string): OutgoingMessage;
  loadSources(): Promise<ForwardSources>;
  forward: ForwardOne;
  /** Every target worked; the dialog has closed. */
  onForwarded(targets: ForwardTarget[]): void;
  /** What is being forwarded, shown above the targets (several attachments chosen in the filter panel). */
  preview?: string;
}

const keyOf = (t: Pick<ForwardTarget, 'type' | 'id'>) => `${t.type}:${t.id}`;
const ROW_HEIGHT = 52;

function TargetAvatar({ target }: { target: ForwardTarget }) {
  return <HeadAvatar {...avatarSource(target.avatar)} fallbackText={target.name} sizeClass="size-8" testIdPrefix="forward-dialog-target-avatar" />;
}

function TargetRow({ target, picked, onToggle }: { target: ForwardTarget; picked: boolean; onToggle(): void }) {
  return (
    <button
      type="button"
      data-testid="forward-dialog-target"
      data-target-key={keyOf(target)}
      aria-pressed={picked}
      className={cn('flex h-[52px] w-full items-center gap-3 rounded-md px-2 text-left hover:bg-slate-50', picked && 'bg-indigo-50')}
      onClick={onToggle}
    >
      <TargetAvatar target={target} />
      <span className="min-w-0 flex-1">
        <span className="block truncate text-sm">{target.name}</span>
        <span className="block truncate text-xs text-slate-400">{target.description}</span>
      </span>
      {picked && <Check className="size-4 text-indigo-600" />}
    </button>
  );
}

function TargetList({ targets, picked, onToggle }: { targets: ForwardTarget[]; picked: ReadonlySet<string>; onToggle(t: ForwardTarget): void }) {
  const scroller = useRef<HTMLDivElement>(null);
  const virtual = useVirtualizer({
    count: targets.length,
    getScrollElement: () => scroller.current,
    estimateSize: () => ROW_HEIGHT,
    overscan: 8,
    initialRect: { width: 400, height: 320 },
  });
  return (
    <div ref={scroller} className="max-h-80 min-h-0 overflow-y-auto" data-testid="forward-dialog-list">
      <div className="relative w-full" style={{ height: virtual.getTotalSize() }}>
        {virtual.getVirtualItems().map((row) => {
          const target = targets[row.index]!;
          return (
            <div key={keyOf(target)} className="absolute left-0 top-0 w-full" style={{ transform: `translateY(${row.start}px)` }}>
              <TargetRow target={target} picked={picked.has(keyOf(target))} onToggle={() => onToggle(target)} />
            </div>
          );
        })}
      </div>
    </div>
  );
}

export function ForwardDialog({ open, onOpenChange, messageId, fallbackFor, loadSources, forward, onForwarded, preview }: ForwardDialogProps) {
  const { t } = useTranslation('chat');
  const [sources, setSources] = useState<ForwardSources | null>(null);
  const [tab, setTab] = useState<ForwardTab>('chatrooms');
  const [search, setSearch] = useState('');
  const [picked, setPicked] = useState<Map<string, ForwardTarget>>(new Map());
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [showAllRecent, setShowAllRecent] = useState(false);

  useEffect(() => {
    if (!open) return;
    let live = true;
    setPicked(new Map());
    setSearch('');
    setError(null);
    setShowAllRecent(false);
    loadSources().then((loaded) => live && setSources(loaded), () => live && setSources({ chatrooms: [], lineGroups: [], tasks: [] }));
    return () => {
      live = false;
    };
  }, [open, loadSources]);

  const targets = useMemo(() => {
    const unnamed = t('forwardDialog.fallback.unnamed');
    const describe = (preview: string) => preview || t('forwardDialog.fallback.noMessage');
    const room = (r: ForwardSources['chatrooms'][number]) => roomTarget(r, getRoomDisplayName(r, t) || unnamed, describe(formatMessagePreview(r, { t })));
    return {
      chatrooms: (sources?.chatrooms ?? []).map(room),
      lineGroups: (sources?.lineGroups ?? []).map(room),
      tasks: (sources?.tasks ?? []).map((task) => taskTarget(task, unnamed)),
    };
  }, [sources, t]);

  const recent = useMemo(() => recentTargets(open ? readForwardHistory() : [], [...targets.chatrooms, ...targets.lineGroups, ...targets.tasks]), [open, targets]);
  const searching = search.trim() !== '';
  const recentKeys = new Set(recent.map(keyOf));
  const shownRecent = tab === 'chatrooms' && !searching ? (showAllRecent ? recent : recent.slice(0, RECENT_TARGETS_SHOWN)) : [];
  const listed = targets[tab].filter((target) => matchesSearch(target, search) && (tab !== 'chatrooms' || searching || !recentKeys.has(keyOf(target))));

  const toggle = (target: ForwardTarget) => {
    setPicked((current) => {
      const next = new Map(current);
      if (next.has(keyOf(target))) next.delete(keyOf(target));
      else next.set(keyOf(target), target);
      return next;
    });
  };

  const submit = async () => {
    const chosen = [...picked.values()];
    if (chosen.length === 0 || busy) return;
    setBusy(true);
    setError(null);
    let outcome: ForwardOutcome;
    try {
      outcome = await forwardToTargets(chosen, messageId, fallbackFor, forward);
    } finally {
      setBusy(false);
    }
    recordForwardHistory(messageId, outcome.succeeded);
    if (outcome.failed.length === 0) {
      onOpenChange(false);
      onForwarded(outcome.succeeded);
      return;
    }
    setPicked(new Map(outcome.failed.map(({ target }) => [keyOf(target), target])));
    const first = outcome.failed[0]!.error;
    setError((first instanceof Error && first.message) || t('messageActions.forwardFailed'));
  };

  const tabs: ForwardTab[] = ['chatrooms', 'lineGroups', 'tasks'];
  const emptyKey = { chatrooms: ['noMatchingChatrooms', 'noChatrooms'], lineGroups: ['noMatchingLineGroups', 'noLineGroups'], tasks: ['noMatchingTasks', 'noTasks'] }[tab];
  return (
    <ActionDialog
      open={open}
      onOpenChange={onOpenChange}
      title={t('forwardDialog.title')}
      description={t('forwardDialog.description')}
      testId="forward-dialog"
      className="w-[32rem]"
      footer={
        <>
          <button type="button" className={dialogButton()} onClick={() => onOpenChange(false)}>{t('forwardDialog.actions.cancel')}</button>
          <button type="button" className={dialogButton(true)} disabled={picked.size === 0 || busy} onClick={() => void submit()} data-testid="forward-dialog-submit">
            {busy ? t('forwardDialog.actions.forwarding') : t('forwardDialog.actions.forward')}
          </button>
        </>
      }
    >
      {preview ? <p className="rounded-md bg-slate-50 px-3 py-2 text-sm text-slate-600" data-testid="forward-dialog-preview">{preview}</p> : null}
      <input
        className="h-9 rounded-md border border-slate-200 px-3 text-sm outline-none focus:border-indigo-400"
        placeholder={t('forwardDialog.searchPlaceholder')}
        value={search}
        onChange={(event) => setSearch(event.target.value)}
        data-testid="forward-dialog-search"
      />
      <div className="flex gap-1 border-b border-slate-100" role="tablist">
        {tabs.map((key) => (
          <button key={key} type="button" role="tab" aria-selected={tab === key} data-testid={`forward-dialog-tab-${key}`}
            className={cn('px-3 py-1.5 text-sm', tab === key ? 'border-b-2 border-indigo-600 text-indigo-700' : 'text-slate-500')} onClick={() => setTab(key)}>
            {t(`forwardDialog.tabs.${key}`)}
          </button>
        ))}
      </div>
      {/* Always there, so the first pick does not grow the dialog and move its buttons under the pointer. */}
      <div className="flex min-h-6 flex-wrap items-center gap-1" data-testid="forward-dialog-chips">
        <span className="text-xs text-slate-500">{t('forwardDialog.selectedCount', { count: picked.size })}</span>
        {[...picked.values()].map((target) => (
          <span key={keyOf(target)} className="flex items-center gap-1 rounded-full bg-indigo-50 px-2 py-0.5 text-xs text-indigo-700" data-testid="forward-dialog-chip">
            {target.name}
            <button type="button" aria-label={t('forwardDialog.actions.removeTarget', { name: target.name })} title={t('forwardDialog.actions.removeTarget', { name: target.name })} onClick={() => toggle(target)}>
              <X className="size-3" />
            </button>
          </span>
        ))}
      </div>
      {error && <p className="text-sm text-red-600" role="alert" data-testid="forward-dialog-error">{error}</p>}
      {shownRecent.length > 0 && (
        <div data-testid="forward-dialog-recent">
          <div className="flex items-center justify-between text-xs text-slate-500">
            <span>{t('forwardDialog.sections.recentTargets')}</span>
            {recent.length > RECENT_TARGETS_SHOWN && (
              <button type="button" className="text-indigo-600" onClick={() => setShowAllRecent((v) => !v)}>
                {showAllRecent ? t('forwardDialog.actions.collapse') : t('forwardDialog.actions.showMore', { count: recent.length - RECENT_TARGETS_SHOWN })}
              </button>
            )}
          </div>
          {shownRecent.map((target) => <TargetRow key={keyOf(target)} target={target} picked={picked.has(keyOf(target))} onToggle={() => toggle(target)} />)}
        </div>
      )}
      {listed.length > 0 ? (
        <TargetList targets={listed} picked={new Set(picked.keys())} onToggle={toggle} />
      ) : (
        shownRecent.length === 0 && <p className="py-6 text-center text-sm text-slate-400">{t(`forwardDialog.empty.${searching ? emptyKey[0] : emptyKey[1]}`)}</p>
      )}
    </ActionDialog>
  );
}
