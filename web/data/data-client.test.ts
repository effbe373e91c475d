// The facade over the in-page database: no member before it exists, one creation however many callers ask.
import { describe, expect, it, vi } from 'vitest';
import { appConfig } from '@/transport/appConfig';
import { dataClient, initializeDataClient } from './data-client';

vi.setConfig({ testTimeout: 60_000 });

describe('dataClient', () => {
  it('names the member read before the facade exists', () => {
    expect(() => dataClient.tasks).toThrow('[DataClient] 未初始化。請確保在 main 中調用了 initializeDataClient()。\n嘗試訪問: dataClient.tasks');
    expect(() => (dataClient as unknown as Record<string, unknown>).chat).toThrow('嘗試訪問: dataClient.chat');
  });

  it('creates the members once for concurrent callers, then answers from them', async () => {
    Object.assign(appConfig, { dataMode: 'sqlite' });
    const info = vi.spyOn(console, 'info');
    const [first, second] = await Promise.all([initializeDataClient(), initializeDataClient()]);
    expect(second).toBe(first);
    expect(await initializeDataClient()).toBe(first);
    const said = info.mock.calls.map((args) => String(args[0]));
    expect(said.filter((line) => line === '[DataClient] 開始初始化數據源')).toHaveLength(1);
    expect(said).toContain('[DataClient] 初始化進行中，等待完成');
    expect(said).toContain('[DataClient] 已初始化，返回現有實例');
    expect(dataClient.tasks).toBe(first.tasks);
    expect(await dataClient.search.getHistory()).toEqual([]);
    expect(await dataClient.nubo.listRuntimeItems()).toEqual([]);
  });
});
