// Splits a schema script into its statements and sorts them into tables and indexes.

export interface SchemaTable {
  name: string;
  sql: string;
}

export interface SchemaIndex {
  name: string;
  table: string;
  sql: string;
}

export interface ParsedSchema {
  pragmas: string[];
  tables: SchemaTable[];
  indexes: SchemaIndex[];
}

/** Removes "--" comments (outside quoted text) and cuts the script at every ";" outside quotes. */
export function splitStatements(script: string): string[] {
  const statements: string[] = [];
  let current = '';
  let quote: string | null = null;
  for (let i = 0; i < script.length; i += 1) {
    const ch = script[i];
    if (quote !== null) {
      current += ch;
      if (ch === quote) quote = null;
    } else if (ch === "'" || ch === '"') {
      quote = ch;
      current += ch;
    } else if (ch === '-' && script[i + 1] === '-') {
      const end = script.indexOf('\n', i);
      i = end === -1 ? script.length : end - 1;
    } else if (ch === ';') {
      if (current.trim() !== '') statements.push(`${current.trim()};`);
      current = '';
    } else {
      current += ch;
    }
  }
  if (current.trim() !== '') statements.push(current.trim());
  return statements;
}

const TABLE_HEAD = /^CREATE TABLE IF NOT EXISTS\s+(\w+)\s*\(/i;
const INDEX_HEAD = /^CREATE INDEX IF NOT EXISTS\s+(\w+)\s+ON\s+(\w+)\s*\(/i;

export function parseSchemaScript(script: string): ParsedSchema {
  const parsed: ParsedSchema = { pragmas: [], tables: [], indexes: [] };
  for (const sql of splitStatements(script)) {
    const table = TABLE_HEAD.exec(sql);
    const index = INDEX_HEAD.exec(sql);
    if (table) parsed.tables.push({ name: table[1], sql });
    else if (index) parsed.indexes.push({ name: index[1], table: index[2], sql });
    else if (/^PRAGMA\s/i.test(sql)) parsed.pragmas.push(sql);
    else throw new Error(`Unexpected statement in the schema script: ${sql.slice(0, 60)}`);
  }
  return parsed;
}

const CONSTRAINT_WORDS = new Set(['PRIMARY', 'FOREIGN', 'UNIQUE', 'CHECK', 'CONSTRAINT']);

/** The "name definition" lines of a CREATE TABLE statement (comments already removed). */
export function tableColumns(tableSql: string): string[] {
  const body = tableSql.slice(tableSql.indexOf('(') + 1, tableSql.lastIndexOf(')'));
  return body
    .split('\n')
    .map((line) => line.trim().replace(/,+$/, '').trim())
    .filter((line) => line !== '' && !CONSTRAINT_WORDS.has(line.split(/\s/)[0]));
}
