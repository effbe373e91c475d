// DbClient of the desktop shell: every statement goes to the native database commands.

import type { DbClient, DbParam, DbRow, DbStatement } from '@/transport/db-client';
import { isWellFormedText, wrapTextParam, type WrappedTextParam } from './text-params';

/** Calls one native command with its arguments and answers its JSON result. */
export type InvokeCommand = <T>(command: string, args?: Record<string, unknown>) => Promise<T>;

type WireParam = Exclude<DbParam, undefined> | WrappedTextParam;

/** Well-formed text travels as itself, text with a lone surrogate in the wrapper; undefined as null. */
export function toWireParams(params: DbParam[]): WireParam[] {
  return params.map((value) => {
    if (typeof value === 'string') return isWellFormedText(value) ? value : wrapTextParam(value);
    return value === undefined ? null : value;
  });
}

/**
 * A batch on the wire: each distinct statement text once in `sqlTexts`, each statement as the pair
 * of its text's index and its parameters. Sync batches repeat two or three texts thousands of
 * times, and the text was half of what the page had to encode and the shell to read.
 */
export function toWireBatch(statements: DbStatement[]): { sqlTexts: string[]; statements: [number, WireParam[]][] } {
  const sqlTexts: string[] = [];
  const indexOf = new Map<string, number>();
  const wire = statements.map((s): [number, WireParam[]] => {
    let index = indexOf.get(s.sql);
    if (index === undefined) {
      index = sqlTexts.push(s.sql) - 1;
      indexOf.set(s.sql, index);
    }
    return [index, toWireParams(s.params)];
  });
  return { sqlTexts, statements: wire };
}

/**
 * Statements per call when a large batch goes in parts. One request of tens of thousands of
 * statements holds the bridge while its body crosses from the page to the shell, and every read
 * issued meanwhile waits behind it. Encoding and handing over a part holds the page's thread in
 * one piece (about 1.5 ms at this size), which a read's answer arriving then waits for.
 */
export const BATCH_PART_SIZE = 500;

/**
 * Parts sent but not yet answered: enough that the shell, which writes a part as it arrives,
 * always has the next one; a part sent further ahead would only wait in the transport, and every
 * read sent meanwhile would wait behind it.
 */
export const PARTS_IN_FLIGHT = 3;

const ignore = (): void => undefined;

/** A query's answer with each column's name once: large answers cross the bridge and parse faster so. */
export interface ColumnRows {
  columns: string[];
  rows: unknown[][];
}

/** The rows as the objects the callers use, keys in the order the shell names the columns. */
export function rowsFromColumns<T extends DbRow>({ columns, rows }: ColumnRows): T[] {
  return rows.map((values) => {
    const row: DbRow = {};
    for (let i = 0; i < columns.length; i++) row[columns[i]] = values[i] as DbRow[string];
    return row as T;
  });
}

let batchSequence = 0;
const newBatchId = (): string => `${Date.now().toString(36)}-${(batchSequence += 1).toString(36)}-${Math.random().toString(36).slice(2, 8)}`;

/** Lets the page run what is waiting (a read's answer, a click) before the next part is encoded. */
function yieldToPage(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

export class NativeDbClient implements DbClient {
  // Natively, reads run beside the one writing lane. A read therefore waits here for the writes
  // this client sent before it, or it could overtake a write the caller did not await.
  private writesInFlight = 0;
  private writesSettled: Promise<void> = Promise.resolve();
  // While a batch goes out in parts, later writes wait until its last part is sent: the writing
  // lane then takes them in the order the caller issued them.
  private partsSending: Promise<void> | null = null;

  constructor(private readonly invoke: InvokeCommand) {}

  execute(sql: string, params: DbParam[] = []): Promise<number> {
    return this.write<number>('db_execute', { sql, params: toWireParams(params) });
  }

  async query<T extends DbRow = DbRow>(sql: string, params: DbParam[] = []): Promise<T[]> {
    return rowsFromColumns<T>(await this.read<ColumnRows>('db_query', { sql, params: toWireParams(params), shape: 'columns' }));
  }

  queryOne<T extends DbRow = DbRow>(sql: string, params: DbParam[] = []): Promise<T | null> {
    return this.read<T | null>('db_query_one', { sql, params: toWireParams(params) });
  }

  async queryAll(statements: DbStatement[]): Promise<DbRow[][]> {
    const answers = await this.read<ColumnRows[]>('db_query_all', { statements: statements.map((s) => ({ sql: s.sql, params: toWireParams(s.params) })) });
    return answers.map((answer) => rowsFromColumns(answer));
  }

  async executeBatch(statements: DbStatement[]): Promise<void> {
    const count = Math.ceil(statements.length / BATCH_PART_SIZE);
    if (count <= 1) await this.write<null>('db_execute_batch', toWireBatch(statements));
    else await this.track(this.sendInParts(statements, count));
  }

  /**
   * Sends the parts one after the other, letting the page breathe between them; the shell writes
   * each part as it arrives inside one transaction that the last part commits. Answers once every
   * part is answered, with the first failure if any part failed (then nothing was written).
   */
  private async sendInParts(statements: DbStatement[], count: number): Promise<void> {
    const previous = this.partsSending;
    let allSent = ignore;
    const sending = new Promise<void>((resolve) => (allSent = resolve));
    this.partsSending = sending;
    const answers: Promise<unknown>[] = [];
    try {
      if (previous) await previous;
      const id = newBatchId();
      for (let index = 0; index < count; index++) {
        if (index >= PARTS_IN_FLIGHT) await answers[index - PARTS_IN_FLIGHT].catch(ignore);
        else if (index > 0) await yieldToPage();
        const part = statements.slice(index * BATCH_PART_SIZE, (index + 1) * BATCH_PART_SIZE);
        const answer = this.invoke('db_execute_batch', { ...toWireBatch(part), part: { id, index, count } });
        // Read below, once every part is out; a part failing earlier is not an unhandled failure.
        answer.catch(ignore);
        answers.push(answer);
      }
    } finally {
      allSent();
      if (this.partsSending === sending) this.partsSending = null;
    }
    const settled = await Promise.allSettled(answers);
    const failed = settled.find((answer): answer is PromiseRejectedResult => answer.status === 'rejected');
    if (failed) throw failed.reason;
  }

  private write<T>(command: string, args: Record<string, unknown>): Promise<T> {
    const send = () => this.invoke<T>(command, args);
    return this.track(this.partsSending ? this.partsSending.then(send) : send());
  }

  private track<T>(sent: Promise<T>): Promise<T> {
    this.writesInFlight += 1;
    this.writesSettled = Promise.all([this.writesSettled, sent.then(ignore, ignore)]).then(() => {
      this.writesInFlight -= 1;
    });
    return sent;
  }

  private async read<T>(command: string, args: Record<string, unknown>): Promise<T> {
    if (this.writesInFlight > 0) await this.writesSettled;
    return this.invoke<T>(command, args);
  }
}
