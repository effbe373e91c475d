// One knowledge entry: a stored one with its delete button, or the one being processed with its progress.
import { Trash2 } from 'lucide-react';
import { cn } from '@/ui/cn';
import { shownProgress, type Pending } from './knowledge-rules';

export function StoredEntry({ text, detail, deleteLabel, disabled, onDelete }: { text: string; detail?: string; deleteLabel: string; disabled: boolean; onDelete(): void }) {
  return (
    <li className="flex items-center justify-between gap-2 rounded-md border px-3 py-2 text-sm" data-testid="knowledge-entry">
      <span className="min-w-0 break-all">
        <span data-testid="knowledge-entry-text">{text}</span>
        {detail ? <span className="block text-xs text-slate-500">{detail}</span> : null}
      </span>
      <button type="button" className="text-slate-400 hover:text-red-600 disabled:opacity-40" aria-label={deleteLabel} disabled={disabled} onClick={onDelete} data-testid="knowledge-entry-delete">
        <Trash2 className="h-4 w-4" />
      </button>
    </li>
  );
}

export function PendingEntry({ pending, detail, progressLabel, stateLabel }: { pending: Pending; detail?: string; progressLabel: string; stateLabel: string }) {
  const value = shownProgress(pending.progress);
  return (
    <li className="grid gap-1 rounded-md border border-dashed px-3 py-2 text-sm" data-testid="knowledge-pending" data-failed={pending.failed ? 'true' : 'false'}>
      <span className="break-all">{pending.value}{detail ? <span className="ml-1 text-xs text-slate-500">{detail}</span> : null}</span>
      <div className="flex items-center gap-2">
        <div className="h-2 flex-1 overflow-hidden rounded bg-slate-100" role="progressbar" aria-label={progressLabel} aria-valuemin={0} aria-valuemax={100} aria-valuenow={value}>
          <div className={cn('h-full', pending.failed ? 'bg-red-500' : 'animate-pulse bg-sky-500')} style={{ width: `${value}%` }} />
        </div>
        <span className="text-xs text-slate-500" data-testid="knowledge-pending-percent">{value}%</span>
        <span className="text-xs text-slate-500">{stateLabel}</span>
      </div>
    </li>
  );
}
