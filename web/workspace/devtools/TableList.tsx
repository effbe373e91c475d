// The inspector's table list: a filter and each table with its row count.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useStore } from 'zustand';
import type { DbInspectorStore } from './db-inspector-store';

export const tablesMatching = (tables: readonly string[], filter: string): string[] => {
  const needle = filter.trim().toLowerCase();
  return needle ? tables.filter((table) => table.toLowerCase().includes(needle)) : [...tables];
};

export function TableList({ inspector, onSelect }: { inspector: DbInspectorStore; onSelect(): void }) {
  const { t } = useTranslation('devtools');
  const { tables, tableCounts, tableError, selectedTable } = useStore(inspector.store);
  const [filter, setFilter] = useState('');
  const shown = tablesMatching(tables, filter);
  return (
    <aside className="flex w-60 shrink-0 flex-col gap-2 rounded-md border border-slate-200 p-2" data-testid="db-tables">
      <div>
        <h2 className="text-sm font-semibold text-slate-800">{t('dbInspector.tables.title')}</h2>
        <p className="text-xs text-slate-500">{t('dbInspector.tables.description')}</p>
      </div>
      <input
        className="rounded border border-slate-300 px-2 py-1 text-xs"
        placeholder={t('dbInspector.tables.searchPlaceholder')}
        value={filter}
        onChange={(event) => setFilter(event.target.value)}
      />
      {tableError ? <p className="text-xs text-red-600" role="alert">{t('dbInspector.tables.readFailed', { error: tableError })}</p> : null}
      <ul className="min-h-0 flex-1 overflow-y-auto text-xs">
        {shown.length === 0 && tables.length > 0 ? <li className="p-2 text-slate-400">{t('dbInspector.tables.noMatch')}</li> : null}
        {shown.map((table) => (
          <li key={table}>
            <button
              type="button"
              className={`flex w-full items-center justify-between gap-2 rounded px-2 py-1 text-left ${table === selectedTable ? 'bg-indigo-50 text-indigo-700' : 'hover:bg-slate-50'}`}
              onClick={() => {
                void inspector.selectTable(table);
                onSelect();
              }}
              data-testid={`db-table-${table}`}
            >
              <span className="truncate font-mono">{table}</span>
              <span className="text-slate-400">{tableCounts[table] ?? '…'}</span>
            </button>
          </li>
        ))}
      </ul>
    </aside>
  );
}
