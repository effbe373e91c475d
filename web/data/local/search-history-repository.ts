// The global search history: each keyword stored once, at the time it was last searched.
import type { DbClient } from '@/transport/db-client';

export interface SearchHistoryEntry {
  id: string;
  keyword: string;
  timestamp: number;
}

function entryId(now: number): string {
  let suffix = '';
  while (suffix.length < 6) suffix += Math.floor(Math.random() * 36).toString(36);
  return `search-${now}-${suffix}`;
}

export class SearchHistoryRepository {
  constructor(private readonly db: DbClient) {}

  async addHistory(keyword: string): Promise<SearchHistoryEntry> {
    const now = Date.now();
    const entry = { id: entryId(now), keyword, timestamp: now };
    await this.db.executeBatch([
      { sql: 'DELETE FROM search_history WHERE keyword = ?', params: [keyword] },
      { sql: 'INSERT INTO search_history (id, keyword, timestamp) VALUES (?, ?, ?)', params: [entry.id, keyword, now] },
    ]);
    return entry;
  }

  async getHistory(limit = 10): Promise<SearchHistoryEntry[]> {
    const rows = await this.db.query<{ id: string; keyword: string; timestamp: number }>(
      'SELECT id, keyword, timestamp FROM search_history ORDER BY timestamp DESC LIMIT ?',
      [Math.max(0, Math.floor(limit))],
    );
    return rows.map((r) => ({ id: r.id, keyword: r.keyword, timestamp: r.timestamp }));
  }

  async deleteHistory(id: string): Promise<void> {
    await this.db.execute('DELETE FROM search_history WHERE id = ?', [id]);
  }

  async clearHistory(): Promise<void> {
    await this.db.execute('DELETE FROM search_history');
  }
}
