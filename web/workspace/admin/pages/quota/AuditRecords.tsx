// "近期消費記錄": the summary of the shown page, its records, and the page buttons.
import { useTranslation } from 'react-i18next';
import { buttonVariants } from '@/ui/button';
import { PageHeader } from '../PageHeader';
import type { AuditPage } from './quota-data';
import { auditDescriptionOf, auditItemOf, auditPageCount, auditStatusOf, auditSummaryOf, auditTimeText, auditTypeOf, canOpenAuditPage, showsNext, sortedAudits, type AuditRecord, type Tone } from './quota-rules';
import { cn } from '@/ui/cn';
import { FIGURE_COLUMNS } from '../columns';

const DASH = '--';
// Partner points and cash are not kept per record yet: the columns show nothing spent.
const NO_CASH = 'NTD 0';
const TONE_CLASS: Record<Tone, string> = {
  success: 'bg-emerald-50 text-emerald-700',
  pending: 'bg-amber-50 text-amber-700',
  danger: 'bg-rose-50 text-rose-700',
  muted: 'bg-slate-100 text-slate-600',
  booked: 'bg-violet-50 text-violet-700',
};
const COLUMNS = ['time', 'type', 'item', 'description', 'status', 'kovaPoints', 'quvexPoints', 'cash'] as const;

const signed = (value: number) => <span className={value < 0 ? 'text-rose-600' : undefined}>{value}</span>;

export function AuditRecords({ page, loading, onPage }: { page: AuditPage; loading: boolean; onPage: (index: number) => void }) {
  const { t } = useTranslation('tenant');
  const paging = { ...page, loading };
  const summary = auditSummaryOf(page.items);
  const go = (index: number) => canOpenAuditPage(paging, index) && onPage(index);
  const typeText = (r: AuditRecord) => {
    const type = auditTypeOf(r);
    return type ? t(`quotaTab.auditTypes.${type}`) : r.category?.trim() || DASH;
  };
  const itemText = (r: AuditRecord) => {
    const item = auditItemOf(r);
    return item ? t(`quotaTab.quotaItems.${item}`) : r.title?.trim() || DASH;
  };
  const statusBadge = (r: AuditRecord) => {
    const status = auditStatusOf(r.status);
    if (!status) return DASH;
    return <span className={`rounded-full px-2 py-0.5 text-xs ${TONE_CLASS[status.tone]}`}>{status.status ? t(`quotaTab.auditStatuses.${status.status}`) : status.text}</span>;
  };
  return (
    <section className="space-y-3 rounded-lg border p-4" data-testid="quota-audit">
      <PageHeader title={t('quotaTab.audit.title')} description={t('quotaTab.audit.description')} />
      {page.items.length === 0 ? (
        <p className="text-sm text-slate-500" data-testid="quota-audit-empty">{t('quotaTab.audit.empty')}</p>
      ) : (
        <>
          <dl className={cn(FIGURE_COLUMNS, 'gap-2 text-xs')} data-testid="quota-audit-summary">
            {([
              ['recordCount', summary.count],
              ['pointChange', signed(summary.pointChange)],
              ['cashAmount', DASH],
              ['latestTime', summary.latest ?? DASH],
            ] as const).map(([key, value]) => (
              <div key={key} className="rounded bg-slate-50 p-2">
                <dt className="text-slate-500">{t(`quotaTab.audit.summary.${key}`)}</dt>
                <dd className="font-semibold text-slate-900" data-testid={`quota-audit-summary-${key}`}>{value}</dd>
              </div>
            ))}
          </dl>
          {/* Eight columns do not fit the narrow panel: the table keeps each heading and value on one line and
              scrolls sideways inside its card instead of squeezing its columns a character wide. */}
          <div className="overflow-x-auto" data-testid="quota-audit-table">
            <table className="w-full whitespace-nowrap text-left text-xs [&_td]:pr-3 [&_th]:pr-3">
              <thead>
                <tr className="text-slate-500">{COLUMNS.map((c) => <th key={c} className="py-1 font-medium">{t(`quotaTab.audit.table.${c}`)}</th>)}</tr>
              </thead>
              <tbody>
                {sortedAudits(page.items).map((r, i) => (
                  <tr key={r.id ?? i} className="border-t" data-testid="quota-audit-row">
                    <td className="py-1">{auditTimeText(r) ?? DASH}</td>
                    <td>{typeText(r)}</td>
                    <td>{itemText(r)}</td>
                    <td data-testid="quota-audit-description">{auditDescriptionOf(r) ?? DASH}</td>
                    <td>{statusBadge(r)}</td>
                    <td>{typeof r.pointChangeAmount === 'number' ? signed(r.pointChangeAmount) : DASH}</td>
                    <td>{0}</td>
                    <td>{NO_CASH}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          </div>
          <nav className="flex flex-wrap items-center justify-between gap-2 text-xs">
            <span data-testid="quota-audit-total">{t('quotaTab.audit.total', { count: page.totalCount })}</span>
            <span className="flex gap-1">
              {page.pageIndex > 0 ? (
                <button type="button" className={buttonVariants({ size: 'sm', variant: 'outline' })} onClick={() => go(page.pageIndex - 1)} data-testid="quota-audit-previous">{t('quotaTab.audit.pagination.previous')}</button>
              ) : null}
              {Array.from({ length: auditPageCount(page.totalCount) }, (_, index) => (
                <button key={index} type="button" aria-current={index === page.pageIndex ? 'page' : undefined} aria-label={t('quotaTab.audit.pagination.page', { page: index + 1 })}
                  className={buttonVariants({ size: 'sm', variant: index === page.pageIndex ? 'default' : 'outline' })} onClick={() => go(index)} data-testid={`quota-audit-page-${index + 1}`}>
                  {index + 1}
                </button>
              ))}
              {showsNext(paging) ? (
                <button type="button" className={buttonVariants({ size: 'sm', variant: 'outline' })} onClick={() => go(page.pageIndex + 1)} data-testid="quota-audit-next">{t('quotaTab.audit.pagination.next')}</button>
              ) : null}
            </span>
          </nav>
        </>
      )}
    </section>
  );
}
