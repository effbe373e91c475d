// The inspector's table tab: the selected table's columns and its rows a page at a time.
import { useTranslation } from 'react-i18next';
import { useStore } from 'zustand';
import { buttonVariants } from '@/ui/button';
import { pageCount, type DbInspectorStore } from './db-inspector-store';
import { ResultGrid } from './ResultGrid';

const PAGE_SIZES = [20, 50, 100, 200];

export function TableDetails({ inspector }: { inspector: DbInspectorStore }) {
  const { t } = useTranslation('devtools');
  const { selectedTable, tableInfo, preview, previewError, page, pageSize } = useStore(inspector.store);
  const pages = pageCount(preview?.total ?? 0, pageSize);
  return (
    <div className="flex min-h-0 flex-1 flex-col gap-3 overflow-auto">
      <section className="rounded-md border border-slate-200 p-3" data-testid="db-schema">
        <h3 className="text-sm font-semibold text-slate-800">{t('dbInspector.schema.title')}</h3>
        <p className="text-xs text-slate-500">
          {selectedTable ? t('dbInspector.schema.currentTable', { table: selectedTable }) : t('dbInspector.schema.selectTable')}
        </p>
        {previewError ? <p className="mt-1 text-xs text-red-600" role="alert">{previewError}</p> : null}
        {tableInfo.length === 0 ? (
          <p className="mt-2 text-xs text-slate-400">{t('dbInspector.schema.empty')}</p>
        ) : (
          <table className="mt-2 w-full text-xs">
            <thead>
              <tr className="text-left text-slate-500">
                {(['index', 'field', 'type', 'notNull', 'defaultValue', 'primaryKey'] as const).map((key) => (
                  <th key={key} className="px-2 py-1 font-medium">{t(`dbInspector.schema.${key}`)}</th>
                ))}
              </tr>
            </thead>
            <tbody>
              {tableInfo.map((column) => (
                <tr key={column.cid} className="border-t border-slate-100 font-mono">
                  <td className="px-2 py-1">{column.cid}</td>
                  <td className="px-2 py-1">{column.name}</td>
                  <td className="px-2 py-1">{column.type}</td>
                  <td className="px-2 py-1">{t(column.notnull ? 'dbInspector.schema.yes' : 'dbInspector.schema.no')}</td>
                  <td className="px-2 py-1">{column.dflt_value === null || column.dflt_value === undefined ? t('dbInspector.schema.dash') : String(column.dflt_value)}</td>
                  <td className="px-2 py-1">{column.pk ? t('dbInspector.schema.yes') : t('dbInspector.schema.dash')}</td>
                </tr>
              ))}
            </tbody>
          </table>
        )}
      </section>
      <section className="flex min-h-0 flex-col rounded-md border border-slate-200 p-3" data-testid="db-preview">
        <div className="flex flex-wrap items-center gap-2">
          <h3 className="text-sm font-semibold text-slate-800">{t('dbInspector.preview.title')}</h3>
          <span className="text-xs text-slate-500">{t('dbInspector.preview.description', { pageSize, total: preview?.total ?? 0 })}</span>
          <select
            className="ml-auto rounded border border-slate-300 px-1 py-0.5 text-xs"
            value={pageSize}
            onChange={(event) => void inspector.setPageSize(Number(event.target.value))}
            aria-label={t('dbInspector.preview.title')}
          >
            {PAGE_SIZES.map((size) => <option key={size} value={size}>{size}</option>)}
          </select>
          <button type="button" className={buttonVariants({ size: 'sm', variant: 'outline' })} disabled={page === 0} onClick={() => void inspector.goToPage(page - 1)} data-testid="db-preview-previous">
            {t('dbInspector.actions.previousPage')}
          </button>
          <button type="button" className={buttonVariants({ size: 'sm', variant: 'outline' })} disabled={page >= pages - 1} onClick={() => void inspector.goToPage(page + 1)} data-testid="db-preview-next">
            {t('dbInspector.actions.nextPage')}
          </button>
        </div>
        <div className="mt-2 min-h-0 flex-1 overflow-auto">
          <ResultGrid columns={preview?.columns ?? []} rows={preview?.rows ?? []} empty={t('dbInspector.preview.empty')} testId="db-preview-grid" />
        </div>
        <div className="mt-2 flex gap-4 text-xs text-slate-500">
          <span data-testid="db-preview-page">{t('dbInspector.preview.page', { current: page + 1, total: pages })}</span>
          <span>{t('dbInspector.preview.summary', { rows: preview?.rows.length ?? 0, total: preview?.total ?? 0 })}</span>
        </div>
      </section>
    </div>
  );
}
