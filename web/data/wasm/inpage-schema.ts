// The page's copy of the schema, derived from the native script. Its differences from the native
// schema are deliberate and all of them are listed in IN_PAGE_SCHEMA_DIFFERENCES.

import { parseSchemaScript, type SchemaIndex, type SchemaTable } from './schema-script';
import { nativeSchemaScript } from './schema-source';

export const IN_PAGE_SCHEMA_DIFFERENCES = {
  /** The table script holds no index; the indexes are created after the migrations. */
  indexesSeparate: true,
  /** Native indexes the page does not create. */
  omittedIndexes: ['idx_sync_queue_pending', 'idx_auth_sessions_account'],
  /** Indexes only the page creates (in place of the omitted account index of auth_sessions). */
  addedIndexes: [
    {
      name: 'idx_auth_sessions_user',
      table: 'auth_sessions',
      sql: 'CREATE INDEX IF NOT EXISTS idx_auth_sessions_user ON auth_sessions(account_id);',
    },
  ] as SchemaIndex[],
  /** Table order: the first table is created before the second. */
  tableBefore: ['auth_users', 'auth_accounts'] as const,
  /** The page's connection enforces foreign keys (ON DELETE CASCADE applies there). */
  foreignKeysEnforced: true,
} as const;

function reorderTables(tables: SchemaTable[]): SchemaTable[] {
  const [first, second] = IN_PAGE_SCHEMA_DIFFERENCES.tableBefore;
  const moved = tables.find((t) => t.name === first);
  if (!moved) return tables;
  const rest = tables.filter((t) => t !== moved);
  const at = rest.findIndex((t) => t.name === second);
  if (at === -1) return tables;
  return [...rest.slice(0, at), moved, ...rest.slice(at)];
}

function deriveIndexes(indexes: SchemaIndex[]): SchemaIndex[] {
  const omitted = new Set<string>(IN_PAGE_SCHEMA_DIFFERENCES.omittedIndexes);
  const derived: SchemaIndex[] = [];
  for (const index of indexes) {
    if (!omitted.has(index.name)) derived.push(index);
    else if (index.name === 'idx_auth_sessions_account') {
      derived.push(...IN_PAGE_SCHEMA_DIFFERENCES.addedIndexes);
    }
  }
  return derived;
}

export interface InPageSchema {
  /** Tables only, beginning with the foreign-key pragma. */
  tableScript: string;
  tables: SchemaTable[];
  /** Created in one statement after the migrations. */
  indexScript: string;
  indexes: SchemaIndex[];
}

export function deriveInPageSchema(nativeScript: string): InPageSchema {
  const parsed = parseSchemaScript(nativeScript);
  const tables = reorderTables(parsed.tables);
  const indexes = deriveIndexes(parsed.indexes);
  return {
    tableScript: ['PRAGMA foreign_keys = ON;', ...tables.map((t) => t.sql)].join('\n'),
    tables,
    indexScript: indexes.map((i) => i.sql).join('\n'),
    indexes,
  };
}

export const IN_PAGE_SCHEMA: InPageSchema = deriveInPageSchema(nativeSchemaScript);

/** The table script's statement of one table. */
export function schemaTable(name: string): SchemaTable {
  const found = IN_PAGE_SCHEMA.tables.find((t) => t.name === name);
  if (!found) throw new Error(`No table ${name} in the schema script`);
  return found;
}
