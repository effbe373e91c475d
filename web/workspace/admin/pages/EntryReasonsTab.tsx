// "進線原因": the team's entry sources with their figures, a form to create or edit one, its details, and
// its web chat link with a QR code. Every change goes to the backend; the list shows what it answered.
import { useCallback, useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import type { InboundReason } from '@/data/backend-api/tenant';
import { buttonVariants } from '@/ui/button';
import { cn } from '@/ui/cn';
import { ConfirmDialog } from '@/workspace/search/ConfirmDialog';
import type { AdminPageProps } from '../admin-page-props';
import { adminCall, failureText } from '../admin-calls';
import { EntryLinkModal } from './entry/EntryLinkModal';
import { EntrySourceCard, type SourceActions } from './entry/EntrySourceCard';
import { EntrySourceDetail } from './entry/EntrySourceDetail';
import { EntrySourceForm } from './entry/EntrySourceForm';
import { CARD_COLUMNS, FIGURE_COLUMNS } from './columns';
import {
  SOURCE_STATUSES, SOURCE_TYPES, draftOf, emptyDraft, entrySourceOf, filterSources, headerStats, isEnabled, mergeSaved, pageOf, placeSaved, saveInputOf,
  type EntryDraft, type EntryFilter, type EntrySource,
} from './entry/entry-rules';

type View = { kind: 'list' } | { kind: 'form'; draft: EntryDraft } | { kind: 'detail'; id: string };

export function EntryReasonsTab({ team }: AdminPageProps) {
  const { t } = useTranslation('tenant');
  const [sources, setSources] = useState<EntrySource[]>([]);
  const [view, setView] = useState<View>({ kind: 'list' });
  const [typed, setTyped] = useState('');
  const [filter, setFilter] = useState<EntryFilter>({ search: '', type: 'all', status: 'all' });
  const [page, setPage] = useState(1);
  const [linkId, setLinkId] = useState<string | null>(null);
  const [deleting, setDeleting] = useState<EntrySource | null>(null);
  const [saving, setSaving] = useState(false);

  useEffect(() => {
    let live = true;
    adminCall<{ items: InboundReason[] }>('listInboundReasons', { key: '', pageIndex: 0, pageSize: 100 })
      .then((answer) => live && setSources(answer.items.map((r) => entrySourceOf(r))))
      .catch((error: unknown) => {
        console.error('[EntryReasonsTab] 載入進線原因失敗', error);
        if (live) setSources([]);
      });
    return () => {
      live = false;
    };
  }, [team.tenantId]);

  const matches = useMemo(() => filterSources(sources, filter), [sources, filter]);
  // Any change of the search, a filter or the list starts again at the first page.
  useEffect(() => setPage(1), [filter, sources]);
  const shown = pageOf(matches, page);
  const stats = headerStats(sources);

  const actions: SourceActions = {
    open: (source) => setView({ kind: 'detail', id: source.id }),
    link: (source) => setLinkId(source.id),
    edit: (source) => setView({ kind: 'form', draft: draftOf(source) }),
    remove: (source) => setDeleting(source),
    toggle: (source) => void toggle(source),
  };

  async function toggle(source: EntrySource) {
    const enable = !isEnabled(source);
    try {
      const done = await adminCall<boolean>(enable ? 'enableInboundReason' : 'disableInboundReason', source.id);
      if (done === false) throw new Error(t(enable ? 'entryReasons.feedback.enableError' : 'entryReasons.feedback.disableError'));
      setSources((list) => list.map((s) => (s.id === source.id ? { ...s, status: enable ? 'active' : 'inactive' } : s)));
      toast.success(t(enable ? 'entryReasons.feedback.enableSuccess' : 'entryReasons.feedback.disableSuccess'));
    } catch (error) {
      toast.error(failureText(error, t('entryReasons.feedback.toggleStatusError')));
    }
  }

  const confirmDelete = async () => {
    const source = deleting!;
    try {
      const done = await adminCall<boolean>('deleteInboundReason', source.id);
      if (done === false) throw new Error(t('entryReasons.feedback.deleteError'));
      setSources((list) => list.filter((s) => s.id !== source.id));
      setLinkId((id) => (id === source.id ? null : id));
      setView((v) => (v.kind === 'detail' && v.id === source.id ? { kind: 'list' } : v));
      toast.success(t('entryReasons.feedback.deleteSuccess'));
    } catch (error) {
      toast.error(failureText(error, t('entryReasons.feedback.deleteError')));
    }
  };

  const save = useCallback(
    async (draft: EntryDraft) => {
      setSaving(true);
      try {
        const answer = await adminCall<InboundReason>('saveInboundReason', saveInputOf(draft));
        setSources((list) => placeSaved(list, mergeSaved(list.find((s) => s.id === answer.id), entrySourceOf(answer))));
        setView({ kind: 'list' });
        toast.success(t('entryReasons.feedback.saveSuccess'));
      } catch (error) {
        toast.error(failureText(error, t('entryReasons.feedback.saveError')));
      } finally {
        setSaving(false);
      }
    },
    [t],
  );

  const linked = sources.find((s) => s.id === linkId);
  const detail = view.kind === 'detail' ? sources.find((s) => s.id === view.id) : undefined;
  const overlays = (
    <>
      {linked ? <EntryLinkModal source={linked} serviceNumberId={team.serviceNumberId} onClose={() => setLinkId(null)} /> : null}
      <ConfirmDialog
        open={!!deleting}
        onOpenChange={(open) => !open && setDeleting(null)}
        title={t('entryReasons.confirmDelete.title')}
        description={t('entryReasons.confirmDelete.description', { name: deleting?.name || t('entryReasons.confirmDelete.fallbackName') })}
        cancelLabel={t('entryReasons.actions.cancel')}
        confirmLabel={t('entryReasons.confirmDelete.confirmLabel')}
        busyLabel={t('entryReasons.confirmDelete.confirmLabel')}
        onConfirm={confirmDelete}
      />
    </>
  );

  if (view.kind === 'form') return <EntrySourceForm key={view.draft.id ?? 'new'} initial={view.draft} saving={saving} onCancel={() => setView({ kind: 'list' })} onSave={(d) => void save(d)} />;
  if (detail) {
    const back = () => setView({ kind: 'list' });
    // Deleting from the details returns to the list first.
    const detailActions = {
      ...actions,
      remove: (s: EntrySource) => {
        back();
        actions.remove(s);
      },
    };
    return (
      <>
        <EntrySourceDetail source={detail} actions={detailActions} onBack={back} />
        {overlays}
      </>
    );
  }

  const select = 'rounded-md border px-2 py-1.5 text-sm';
  const create = (
    <button type="button" className={buttonVariants({ size: 'sm' })} onClick={() => setView({ kind: 'form', draft: emptyDraft() })} data-testid="entry-create">
      {t('entryReasons.actions.create')}
    </button>
  );
  return (
    <div className="entry-reasons-tab space-y-4 p-4" data-testid="entry-reasons-tab">
      <header className="flex items-start justify-between gap-2">
        <div>
          <p className="text-[11px] font-semibold tracking-wider text-sky-600">{t('entryReasons.hero.eyebrow')}</p>
          <h3 className="text-base font-semibold text-slate-900">{t('entryReasons.hero.title')}</h3>
          <p className="text-xs text-slate-500">{t('entryReasons.hero.description')}</p>
        </div>
        {create}
      </header>
      <dl className={cn(FIGURE_COLUMNS, 'gap-2 text-sm')} data-testid="entry-stats">
        {(
          [
            ['enabledSources', `${stats.enabled} / ${stats.total}`],
            ['expiringSoon', String(stats.expiring)],
            ['averageConversionRate', stats.averageRate],
            ['totalEntries', stats.entries],
          ] as const
        ).map(([key, value]) => (
          <div key={key} className="rounded-lg border p-2">
            <dt className="text-xs text-slate-500">{t(`entryReasons.hero.stats.${key}`)}</dt>
            <dd className="text-base font-semibold text-slate-800" data-testid={`entry-stat-${key}`}>{value}</dd>
          </div>
        ))}
      </dl>
      <div className="flex flex-wrap gap-2">
        <input
          className={cn(select, 'min-w-48 flex-1')}
          value={typed}
          placeholder={t('entryReasons.filters.searchPlaceholder')}
          onChange={(e) => setTyped(e.target.value)}
          onKeyDown={(e) => e.key === 'Enter' && setFilter((f) => ({ ...f, search: typed }))}
          data-testid="entry-search"
        />
        <select className={select} value={filter.type} onChange={(e) => setFilter((f) => ({ ...f, type: e.target.value as EntryFilter['type'] }))} aria-label={t('entryReasons.filters.typeAriaLabel')} data-testid="entry-filter-type">
          <option value="all">{t('entryReasons.filters.allTypes')}</option>
          {SOURCE_TYPES.map((type) => <option key={type} value={type}>{t(`entryReasons.sourceType.${type}`)}</option>)}
        </select>
        <select className={select} value={filter.status} onChange={(e) => setFilter((f) => ({ ...f, status: e.target.value as EntryFilter['status'] }))} aria-label={t('entryReasons.filters.statusAriaLabel')} data-testid="entry-filter-status">
          <option value="all">{`${t('entryReasons.filters.allStatuses')} (${sources.length})`}</option>
          {SOURCE_STATUSES.map((status) => <option key={status} value={status}>{`${t(`entryReasons.status.${status}`)} (${sources.filter((s) => s.status === status).length})`}</option>)}
        </select>
      </div>
      {matches.length === 0 ? (
        <div className="space-y-2 rounded-lg border border-dashed p-6 text-center" data-testid="entry-empty">
          <p className="text-sm font-semibold text-slate-700">{t('entryReasons.empty.title')}</p>
          <p className="text-xs text-slate-500">{t('entryReasons.empty.description')}</p>
          {create}
        </div>
      ) : (
        <div className={cn(CARD_COLUMNS, 'gap-3')}>
          {shown.items.map((source) => <EntrySourceCard key={source.id} source={source} actions={actions} />)}
        </div>
      )}
      <footer className="flex flex-wrap items-center justify-between gap-2 text-xs text-slate-500">
        <span data-testid="entry-summary">{t('entryReasons.pagination.summary', { start: shown.start, end: shown.end, total: matches.length })}</span>
        <div className="flex items-center gap-1">
          <button type="button" className="rounded border px-2 py-1 disabled:opacity-40" disabled={shown.page <= 1} onClick={() => setPage(shown.page - 1)}>
            {t('entryReasons.pagination.previous')}
          </button>
          {Array.from({ length: shown.pages }, (_, i) => i + 1).map((n) => (
            <button key={n} type="button" className={cn('rounded border px-2 py-1', n === shown.page && 'border-sky-500 text-sky-700')} onClick={() => setPage(n)}>
              {n}
            </button>
          ))}
          <button type="button" className="rounded border px-2 py-1 disabled:opacity-40" disabled={shown.page >= shown.pages} onClick={() => setPage(shown.page + 1)} data-testid="entry-next">
            {t('entryReasons.pagination.next')}
          </button>
        </div>
      </footer>
      {overlays}
    </div>
  );
}
