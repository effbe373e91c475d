// What a source shows wherever it appears: its type tile, status badge, validity label and metrics.
import { useTranslation } from 'react-i18next';
import { cn } from '@/ui/cn';
import { TYPE_COLOURS, handoffCount, percentText, validityLabel, type EntrySource } from './entry-rules';

const STATUS_CLASSES: Record<EntrySource['status'], string> = {
  active: 'bg-emerald-50 text-emerald-700',
  inactive: 'bg-slate-100 text-slate-500',
  expiring: 'bg-orange-50 text-orange-600',
  expired: 'bg-red-50 text-red-600',
};
const TONE_CLASSES = { grey: 'text-slate-500', orange: 'text-orange-500', red: 'text-red-600' };

export function TypeTile({ source }: { source: EntrySource }) {
  const { t } = useTranslation('tenant');
  const colours = TYPE_COLOURS[source.type];
  // The type's label starts with its emoji, which is the tile's icon.
  const icon = [...t(`entryReasons.sourceType.${source.type}`)][0];
  return (
    <span className="flex size-9 shrink-0 items-center justify-center rounded-lg text-lg" style={{ background: colours.tile, color: colours.icon }} aria-hidden>
      {icon}
    </span>
  );
}

export function StatusBadge({ source }: { source: EntrySource }) {
  const { t } = useTranslation('tenant');
  return (
    <span className={cn('rounded-full px-2 py-0.5 text-xs', STATUS_CLASSES[source.status])} data-testid="entry-status" data-status={source.status}>
      {t(`entryReasons.status.${source.status}`)}
    </span>
  );
}

export function ValidityText({ source }: { source: EntrySource }) {
  const { t } = useTranslation('tenant');
  const label = validityLabel(source);
  if (label.kind !== 'date') return <span className="text-xs text-slate-500">{t(`entryReasons.validity.${label.kind}`)}</span>;
  return <span className={cn('text-xs', TONE_CLASSES[label.tone])}>{label.text}</span>;
}

export function Metrics({ source }: { source: EntrySource }) {
  const { t } = useTranslation('tenant');
  const cells: Array<[string, string]> = [
    [t('entryReasons.metrics.totalEntries'), source.totalEntries.toLocaleString('en-US')],
    [t('entryReasons.metrics.handoffCount'), handoffCount(source).toLocaleString('en-US')],
    [t('entryReasons.metrics.conversionRate'), percentText(source.conversionRate)],
  ];
  return (
    <dl className="grid grid-cols-3 gap-2 text-center">
      {cells.map(([label, value]) => (
        <div key={label} className="rounded-md bg-slate-50 py-1">
          <dt className="text-[11px] text-slate-500">{label}</dt>
          <dd className="text-sm font-semibold text-slate-800">{value}</dd>
        </div>
      ))}
    </dl>
  );
}
