// The database inspector at /devtools/db: the account database's tables, a table's columns and rows,
// and a console for any SQL the user types. A developer's tool, reached from the team panel's help menu.
import { useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useStore } from 'zustand';
import { activeDbClient } from '@/data/database';
import { createDbInspector } from '@/data/local/db-inspector';
import { appConfig } from '@/transport/appConfig';
import { buttonVariants } from '@/ui/button';
import { createDbInspectorStore } from './db-inspector-store';
import { SqlConsole } from './SqlConsole';
import { TableDetails } from './TableDetails';
import { TableList } from './TableList';

export function DbInspectorView() {
  const { t } = useTranslation('devtools');
  const inspector = useMemo(() => createDbInspectorStore(createDbInspector(activeDbClient)), []);
  const { tablesLoading, previewLoading, selectedTable } = useStore(inspector.store);
  const [tab, setTab] = useState<'sql' | 'table'>('sql');
  useEffect(() => {
    void inspector.loadTables();
  }, [inspector]);
  const tabClass = (key: 'sql' | 'table') =>
    `rounded-md px-3 py-1 text-sm ${tab === key ? 'bg-indigo-600 text-white' : 'bg-slate-100 text-slate-700'}`;

  return (
    <div className="flex h-full min-h-0 flex-col gap-3 overflow-hidden bg-white p-4" data-testid="view-db-debug">
      <header className="flex flex-wrap items-start gap-3">
        <div className="min-w-0 flex-1">
          <div className="flex items-center gap-2 text-xs">
            <span className="rounded bg-indigo-100 px-2 py-0.5 font-medium text-indigo-700">{t('dbInspector.badge')}</span>
            <span className="text-slate-500">{t(appConfig.dataMode === 'sqlite' ? 'dbInspector.mode.sqlite' : 'dbInspector.mode.other')}</span>
          </div>
          <h1 className="mt-1 text-lg font-semibold text-slate-900">{t('dbInspector.title')}</h1>
          <p className="text-sm text-slate-500">{t('dbInspector.description')}</p>
        </div>
        <button type="button" className={buttonVariants({ variant: 'outline', size: 'sm' })} onClick={() => void inspector.loadTables()} disabled={tablesLoading} data-testid="db-refresh-tables">
          {t(tablesLoading ? 'dbInspector.actions.refreshingTables' : 'dbInspector.actions.refreshTables')}
        </button>
        <button type="button" className={buttonVariants({ variant: 'outline', size: 'sm' })} onClick={() => void inspector.refreshCurrentTable()} disabled={!selectedTable || previewLoading}>
          {t(previewLoading ? 'dbInspector.actions.loading' : 'dbInspector.actions.refreshCurrentTable')}
        </button>
      </header>
      <div className="flex min-h-0 flex-1 gap-3">
        <TableList inspector={inspector} onSelect={() => setTab('table')} />
        <main className="flex min-h-0 min-w-0 flex-1 flex-col gap-2">
          <div className="flex gap-2">
            <button type="button" className={tabClass('sql')} onClick={() => setTab('sql')} data-testid="db-tab-sql">{t('dbInspector.tabs.sql')}</button>
            <button type="button" className={tabClass('table')} onClick={() => setTab('table')} data-testid="db-tab-table">{t('dbInspector.tabs.table')}</button>
          </div>
          {tab === 'sql' ? <SqlConsole inspector={inspector} /> : <TableDetails inspector={inspector} />}
        </main>
      </div>
    </div>
  );
}
