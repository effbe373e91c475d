// State of the database inspector page: the table list with counts, the selected table's columns and
// current page, and the SQL console. Reads go through the active account database's client.
import { createStore } from 'zustand/vanilla';
import type { DbRow } from '@/transport/db-client';
import type { DbInspector, SqlResult, TableColumn } from '@/data/local/db-inspector';

export const DEFAULT_SQL = "SELECT name FROM sqlite_master WHERE type='table';";
export const DEFAULT_PAGE_SIZE = 50;

export interface DbInspectorState {
  tables: string[];
  tablesLoading: boolean;
  tableError: string | null;
  selectedTable: string | null;
  tableCounts: Record<string, number>;
  tableInfo: TableColumn[];
  preview: { rows: DbRow[]; columns: string[]; total: number } | null;
  previewLoading: boolean;
  previewError: string | null;
  page: number;
  pageSize: number;
  sqlInput: string;
  sqlResult: SqlResult | null;
  sqlError: string | null;
  sqlRunning: boolean;
}

export const initialInspectorState = (): DbInspectorState => ({
  tables: [],
  tablesLoading: false,
  tableError: null,
  selectedTable: null,
  tableCounts: {},
  tableInfo: [],
  preview: null,
  previewLoading: false,
  previewError: null,
  page: 0,
  pageSize: DEFAULT_PAGE_SIZE,
  sqlInput: DEFAULT_SQL,
  sqlResult: null,
  sqlError: null,
  sqlRunning: false,
});

const messageOf = (error: unknown): string => (error instanceof Error ? error.message : String(error));

/** Pages of the preview: at least one. */
export const pageCount = (total: number, pageSize: number): number => Math.max(1, Math.ceil(total / pageSize));

export function createDbInspectorStore(inspector: DbInspector) {
  const store = createStore<DbInspectorState>(initialInspectorState);
  const { getState, setState } = store;
  // A later request of the same kind replaces an earlier one still on its way.
  let tableRequest = 0;
  let pageRequest = 0;

  async function loadPage(table: string, page: number): Promise<void> {
    const request = ++pageRequest;
    setState({ previewLoading: true, previewError: null });
    try {
      const { pageSize } = getState();
      const [info, preview] = await Promise.all([inspector.tableInfo(table), inspector.tablePage(table, pageSize, page * pageSize)]);
      if (request !== pageRequest) return;
      setState((s) => ({ tableInfo: info, preview, page, previewLoading: false, tableCounts: { ...s.tableCounts, [table]: preview.total } }));
    } catch (error) {
      if (request !== pageRequest) return;
      setState({ previewLoading: false, previewError: messageOf(error), preview: null, tableInfo: [] });
    }
  }

  const actions = {
    async loadTables(): Promise<void> {
      const request = ++tableRequest;
      setState({ tablesLoading: true, tableError: null });
      try {
        const tables = await inspector.listTables();
        const counts = await inspector.countTables(tables);
        if (request !== tableRequest) return;
        const selected = getState().selectedTable;
        const keep = selected !== null && tables.includes(selected) ? selected : (tables[0] ?? null);
        setState({ tables, tableCounts: counts, tablesLoading: false, selectedTable: keep });
        if (keep !== selected) {
          if (keep) await loadPage(keep, 0);
          else setState({ preview: null, tableInfo: [] });
        }
      } catch (error) {
        if (request !== tableRequest) return;
        setState({ tablesLoading: false, tableError: messageOf(error) });
      }
    },
    selectTable(table: string): Promise<void> {
      setState({ selectedTable: table, page: 0 });
      return loadPage(table, 0);
    },
    refreshCurrentTable(): Promise<void> {
      const { selectedTable, page } = getState();
      return selectedTable ? loadPage(selectedTable, page) : Promise.resolve();
    },
    goToPage(page: number): Promise<void> {
      const { selectedTable, preview, pageSize } = getState();
      if (!selectedTable) return Promise.resolve();
      const last = pageCount(preview?.total ?? 0, pageSize) - 1;
      return loadPage(selectedTable, Math.min(Math.max(0, page), last));
    },
    setPageSize(pageSize: number): Promise<void> {
      setState({ pageSize, page: 0 });
      const { selectedTable } = getState();
      return selectedTable ? loadPage(selectedTable, 0) : Promise.resolve();
    },
    setSqlInput(sqlInput: string): void {
      setState({ sqlInput });
    },
    /** Runs the console's text; a statement that changes the tables shows in the list afterwards. */
    async runSql(): Promise<void> {
      if (getState().sqlRunning) return;
      setState({ sqlRunning: true, sqlError: null });
      try {
        const result = await inspector.runSql(getState().sqlInput);
        setState({ sqlResult: result, sqlRunning: false });
      } catch (error) {
        setState({ sqlRunning: false, sqlError: messageOf(error), sqlResult: null });
      }
      await actions.loadTables();
    },
  };
  return { store, ...actions };
}

export type DbInspectorStore = ReturnType<typeof createDbInspectorStore>;
