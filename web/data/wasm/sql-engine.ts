// SQLite compiled to WebAssembly, loaded once per page. Its module file is packed with the app
// and served from the app's own origin.

import initSqlJs, { type SqlJsStatic } from 'sql.js';
import sqlWasmUrl from 'sql.js/dist/sql-wasm-browser.wasm?url';

/** Names under which the library's builds ask for their WebAssembly module. */
const PACKED_MODULE_NAMES = new Set(['sql-wasm-browser.wasm']);

export function locateSqlJsFile(file: string, prefix = ''): string {
  return PACKED_MODULE_NAMES.has(file) ? sqlWasmUrl : `${prefix}${file}`;
}

let engine: Promise<SqlJsStatic> | null = null;

export function loadSqlEngine(): Promise<SqlJsStatic> {
  if (!engine) {
    engine = initSqlJs({ locateFile: locateSqlJsFile });
    engine.catch(() => {
      engine = null;
    });
  }
  return engine;
}
