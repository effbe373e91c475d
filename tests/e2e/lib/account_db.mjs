// The account database of a test's private home, read back with the sqlite3 command.
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';

/** `rows` answers a query's rows as objects, `count` its single number, `sqlite` the command's plain output. */
export function accountDatabase(home, accountId = 'acc-demo-1') {
  const path = join(home.env.XDG_DATA_HOME, 'com.kova.desktop', `kova-${accountId}.db`);
  const sqlite = (sql, ...options) => execFileSync('sqlite3', ['-cmd', '.timeout 20000', ...options, path, sql], { maxBuffer: 1 << 28 }).toString().trim();
  return {
    path,
    sqlite,
    rows: (sql) => {
      const out = sqlite(sql, '-json');
      return out ? JSON.parse(out) : [];
    },
    count: (sql) => Number(sqlite(sql) || 0),
  };
}
