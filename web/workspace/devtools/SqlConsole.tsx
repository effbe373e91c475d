// The inspector's SQL console: any statement, run with Ctrl/Cmd+Enter; large results are shown a page at a time.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useStore } from 'zustand';
import { buttonVariants } from '@/ui/button';
import { pageOf } from './cell-text';
import { pageCount, type DbInspectorStore } from './db-inspector-store';
import { ResultGrid } from './ResultGrid';

const RESULT_PAGE_SIZE = 100;

export function SqlConsole({ inspector }: { inspector: DbInspectorStore }) {
  const { t } = useTranslation('devtools');
  const { sqlInput, sqlResult, sqlError, sqlRunning } = useStore(inspector.store);
  const [view, setView] = useState<'grid' | 'raw'>('grid');
  const [page, setPage] = useState(0);
  const run = () => {
    setPage(0);
    void inspector.runSql();
  };
  const rows = sqlResult ? pageOf(sqlResult.rows, page, RESULT_PAGE_SIZE) : [];
  const pages = pageCount(sqlResult?.rows.length ?? 0, RESULT_PAGE_SIZE);
  const tab = (key: 'grid' | 'raw') =>
    `rounded px-2 py-1 text-xs ${view === key ? 'bg-slate-800 text-white' : 'bg-slate-100 text-slate-600'}`;

  return (
    <div className="flex min-h-0 flex-1 flex-col gap-2" data-testid="db-sql-console">
      <p className="text-xs text-slate-500">{t('dbInspector.sql.description')}</p>
      <textarea
        className="h-28 w-full resize-y rounded-md border border-slate-300 p-2 font-mono text-xs"
        value={sqlInput}
        onChange={(event) => inspector.setSqlInput(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
            event.preventDefault();
            run();
          }
        }}
        spellCheck={false}
        data-testid="db-sql-input"
      />
      <div className="flex flex-wrap items-center gap-3 text-xs text-slate-600">
        <button type="button" className={buttonVariants({ size: 'sm' })} onClick={run} disabled={sqlRunning} data-testid="db-sql-run">
          {t(sqlRunning ? 'dbInspector.actions.running' : 'dbInspector.actions.runSql')}
        </button>
        {sqlResult ? <span data-testid="db-sql-count">{t('dbInspector.sql.rowCount', { count: sqlResult.rows.length })}</span> : null}
        {sqlResult ? <span>{t('dbInspector.sql.duration', { duration: sqlResult.durationMs })}</span> : null}
        {sqlError ? (
          <span className="text-red-600" role="alert" data-testid="db-sql-error">
            {t('dbInspector.sql.error', { error: sqlError })}
          </span>
        ) : null}
      </div>
      <div className="flex items-center gap-2">
        <button type="button" className={tab('grid')} onClick={() => setView('grid')}>{t('dbInspector.tabs.grid')}</button>
        <button type="button" className={tab('raw')} onClick={() => setView('raw')}>{t('dbInspector.tabs.raw')}</button>
        {pages > 1 ? (
          <span className="ml-auto flex items-center gap-2 text-xs text-slate-500" data-testid="db-sql-pages">
            <button type="button" className={buttonVariants({ size: 'sm', variant: 'outline' })} disabled={page === 0} onClick={() => setPage(page - 1)}>
              {t('dbInspector.actions.previousPage')}
            </button>
            {t('dbInspector.preview.page', { current: page + 1, total: pages })}
            <button type="button" className={buttonVariants({ size: 'sm', variant: 'outline' })} disabled={page >= pages - 1} onClick={() => setPage(page + 1)} data-testid="db-sql-next">
              {t('dbInspector.actions.nextPage')}
            </button>
          </span>
        ) : null}
      </div>
      <div className="min-h-0 flex-1 overflow-auto rounded-md border border-slate-200">
        {view === 'grid' ? (
          <ResultGrid columns={sqlResult?.columns ?? []} rows={rows} empty={t('dbInspector.sql.noResult')} testId="db-sql-grid" />
        ) : (
          <pre className="whitespace-pre-wrap p-2 font-mono text-xs text-slate-700" data-testid="db-sql-raw">
            {sqlResult ? JSON.stringify(rows, null, 2) : t('dbInspector.sql.notRun')}
          </pre>
        )}
      </div>
    </div>
  );
}
