// The synchronisation of a large team (the development backend's `large` seed: 2,000 tasks, 500 memos,
// 5,000 customers in the first team) into a SQLite database, then an incremental run after 1% of those
// rows changed. Prints wall time, rows written per second and the longest stretch the event loop was
// blocked (timer lag). Run with:
//   KOVA_DEV_BACKEND_PORT=<port> npx vitest bench --run data/sync/sync-large.bench.ts
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { bench, describe } from 'vitest';
import { updateTenantContact } from '../backend-api/crm';
import { updateTask } from '../backend-api/tasks';
import { listTodos, updateTodo } from '../backend-api/todos';
import { DEMO_SEAT, openBackendSession } from '../backend-api/test-session';
import { FileDbClient } from '../testing/file-db-client';
import { countSyncedRows, timedWithLongestBlock } from '../testing/sync-figures';
import { installSessionScopeSource } from './session-pin';
import { syncBffToSqlite } from './sync-engine';

describe('synchronisation of a large team', () => {
  bench(
    'first full run, then 1% changed',
    async () => {
      const api = await openBackendSession();
      try {
        await api.backend.control('seed', { name: 'large' });
        await api.signIn(DEMO_SEAT);
        installSessionScopeSource(() => ({ accountId: DEMO_SEAT.accountId, tenantId: DEMO_SEAT.tenantId, dataProfile: 'real' }));
        const db = await FileDbClient.open(join(mkdtempSync(join(tmpdir(), 'kova-bench-')), 'kova-acc.db'), { saveEachWrite: false });
        const first = await timedWithLongestBlock(() => syncBffToSqlite(db));
        const firstRows = await countSyncedRows(db);
        console.info(`[bench] first run: ${first.wallMs.toFixed(0)} ms, ${firstRows} rows, ${((firstRows * 1000) / first.wallMs).toFixed(0)} rows/s, longest block ${first.longestBlockMs.toFixed(0)} ms`);

        const taskIds = (await db.query<{ business_id: string }>('SELECT business_id FROM tasks ORDER BY id LIMIT 20')).map((r) => r.business_id);
        for (const id of taskIds) await updateTask(id, { taskName: `改名 ${id}` });
        for (const todo of (await listTodos()).slice(0, 5)) await updateTodo(todo.id, { content: `${todo.content}（改）` });
        const contactIds = (await db.query<{ id: string }>('SELECT id FROM clients ORDER BY id LIMIT 50')).map((r) => r.id);
        for (const id of contactIds) await updateTenantContact({ id, alias: `別名 ${id}` });
        const second = await timedWithLongestBlock(() => syncBffToSqlite(db));
        console.info(`[bench] incremental run (${taskIds.length} tasks, 5 memos, ${contactIds.length} contacts changed): ${second.wallMs.toFixed(0)} ms, longest block ${second.longestBlockMs.toFixed(0)} ms`);
      } finally {
        installSessionScopeSource(null);
        await api.stop();
      }
    },
    { iterations: 1, time: 0, warmupIterations: 0, warmupTime: 0 },
  );
});
