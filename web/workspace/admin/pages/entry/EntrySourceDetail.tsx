// The detail view of one source: its status switch, its figures and its stored values.
import { ArrowLeft } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { buttonVariants } from '@/ui/button';
import { isEnabled, type EntrySource } from './entry-rules';
import type { SourceActions } from './EntrySourceCard';
import { Metrics, StatusBadge, TypeTile, ValidityText } from './EntrySourceParts';

const pad = (n: number) => String(n).padStart(2, '0');

/** A stored time in local time with two-digit parts and a 24-hour clock; "—" when missing, the raw text when unreadable. */
export function timeText(value: unknown): string {
  if (value === null || value === undefined || value === '') return '—';
  const date = new Date(typeof value === 'number' ? value : String(value));
  if (Number.isNaN(date.getTime())) return String(value);
  return `${date.getFullYear()}/${pad(date.getMonth() + 1)}/${pad(date.getDate())} ${pad(date.getHours())}:${pad(date.getMinutes())}:${pad(date.getSeconds())}`;
}

export function EntrySourceDetail({ source, actions, onBack }: { source: EntrySource; actions: SourceActions; onBack(): void }) {
  const { t } = useTranslation('tenant');
  const enabled = isEnabled(source);
  const rows: Array<[string, React.ReactNode]> = [
    [t('entryReasons.detail.fields.type'), t(`entryReasons.sourceType.${source.type}`)],
    [t('entryReasons.detail.fields.name'), source.name],
    [t('entryReasons.detail.fields.businessId'), source.businessId ?? '—'],
    [t('entryReasons.detail.fields.validity'), <ValidityText key="v" source={source} />],
    [t('entryReasons.detail.fields.createdAt'), timeText(source.createdAt)],
    [t('entryReasons.detail.fields.updatedAt'), timeText(source.updatedAt)],
  ];
  return (
    <div className="space-y-4 p-4" data-testid="entry-detail">
      <header className="flex items-center gap-2">
        <button type="button" className="rounded p-1 text-slate-500 hover:bg-slate-100" aria-label={t('entryReasons.actions.cancel')} onClick={onBack} data-testid="entry-detail-back">
          <ArrowLeft className="size-4" />
        </button>
        <h3 className="truncate text-base font-semibold text-slate-900">{source.name}</h3>
      </header>
      <section className="flex items-center gap-3 rounded-lg border p-3">
        <TypeTile source={source} />
        <div className="min-w-0 flex-1 space-y-1">
          <StatusBadge source={source} />
          <p className="text-xs text-slate-500">{enabled ? t('entryReasons.detail.statusEnabledDescription') : t('entryReasons.detail.statusDisabledDescription')}</p>
        </div>
        <label className="flex items-center gap-1 text-sm text-slate-600">
          {t('entryReasons.detail.statusTitle')}
          <input type="checkbox" role="switch" aria-label={t('entryReasons.detail.statusSwitchAriaLabel')} checked={enabled} onChange={() => actions.toggle(source)} data-testid="entry-detail-switch" />
        </label>
      </section>
      <section className="space-y-2">
        <h4 className="text-sm font-semibold text-slate-700">{t('entryReasons.detail.overviewTitle')}</h4>
        <Metrics source={source} />
      </section>
      <section className="space-y-2">
        <h4 className="text-sm font-semibold text-slate-700">{t('entryReasons.detail.basicInfoTitle')}</h4>
        <dl className="grid grid-cols-[auto_1fr] gap-x-4 gap-y-1 text-sm">
          {rows.map(([label, value]) => (
            <div key={label} className="contents">
              <dt className="text-slate-500">{label}</dt>
              <dd className="text-slate-800">{value}</dd>
            </div>
          ))}
        </dl>
      </section>
      <div className="flex gap-2">
        <button type="button" className={buttonVariants({ size: 'sm' })} onClick={() => actions.link(source)} data-testid="entry-detail-link">
          {t('entryReasons.actions.generateLink')}
        </button>
        <button type="button" className={buttonVariants({ size: 'sm', variant: 'outline' })} onClick={() => actions.edit(source)}>
          {t('entryReasons.actions.edit')}
        </button>
        <button type="button" className={buttonVariants({ size: 'sm', variant: 'outline' })} onClick={() => actions.remove(source)}>
          {t('entryReasons.actions.delete')}
        </button>
      </div>
    </div>
  );
}
