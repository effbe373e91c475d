// The web site and video tabs of the knowledge view: an address with an optional note, at most one stored,
// and the one being processed with its progress.
import { useTranslation } from 'react-i18next';
import { buttonVariants } from '@/ui/button';
import { PendingEntry, StoredEntry } from './KnowledgeEntry';
import type { Pending } from './knowledge-rules';

interface Props {
  /** The catalogue part of the tab's texts: "websites" or "youtube". */
  texts: 'websites' | 'youtube';
  testId: string;
  address: string;
  remark: string;
  onAddress(value: string): void;
  onRemark(value: string): void;
  stored: { address: string; remark: unknown }[];
  pending: Pending | undefined;
  locked: boolean;
  deleteLabel: string;
  progressLabel: string;
  processingLabel: string;
  onAdd(): void;
  onDelete(address: string): void;
}

export function LinkKnowledge({ texts, testId, address, remark, onAddress, onRemark, stored, pending, locked, deleteLabel, progressLabel, processingLabel, onAdd, onDelete }: Props) {
  const { t } = useTranslation('tenant');
  const p = (key: string, values?: Record<string, unknown>) => t(`robotSettingsPanel.${key}`, values);
  const input = 'w-full rounded-md border px-2 py-1.5 text-sm';
  return (
    <div className="grid gap-2">
      <label className="grid gap-1 text-sm text-slate-700">
        {p(`${texts}.urlLabel`)}
        <input className={input} value={address} placeholder={p(`${texts}.urlPlaceholder`)} onChange={(e) => onAddress(e.target.value)} data-testid={`${testId}-url`} />
      </label>
      <label className="grid gap-1 text-sm text-slate-700">
        {p('common.remarkLabel')}
        <input className={input} value={remark} placeholder={p('common.optionalPlaceholder')} onChange={(e) => onRemark(e.target.value)} data-testid={`${testId}-remark`} />
      </label>
      <p className="text-xs text-slate-500">{p(`${texts}.tip`)}</p>
      <button type="button" className={buttonVariants({ size: 'sm' })} disabled={locked || stored.length > 0 || !!pending} onClick={onAdd} data-testid={`${testId}-add`}>
        {p('actions.validateAndAdd')}
      </button>
      <p className="text-xs text-slate-500">{p(`${texts}.count`, { count: stored.length })}</p>
      <ul className="grid gap-2">
        {stored
          .filter((entry) => entry.address !== pending?.value)
          .map((entry) => (
            <StoredEntry key={entry.address} text={entry.address} detail={typeof entry.remark === 'string' ? entry.remark : undefined} deleteLabel={deleteLabel} disabled={locked} onDelete={() => onDelete(entry.address)} />
          ))}
        {pending ? <PendingEntry pending={pending} progressLabel={progressLabel} stateLabel={pending.failed ? '' : processingLabel} /> : null}
      </ul>
    </div>
  );
}
