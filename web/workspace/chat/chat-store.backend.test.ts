// @vitest-environment node
// The chat store against the development backend: the room pages it pages through, and an answer that
// arrives after the session ended.
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { notifySessionReset } from '@/auth/session-reset';
import { BffChatRepository } from '@/data/bff/chat-repository';
import { withBackendSession, type BackendSession } from '@/data/backend-api/test-session';
import { FileDbClient } from '@/data/testing/file-db-client';
import { backendRoomPages, installChatData, type ChatFacade } from './chat-data';
import { resetChatStore, useChatStore } from './chat-store';

const session = withBackendSession();
let api: BackendSession;
let db: FileDbClient;
const store = () => useChatStore.getState();

beforeEach(async () => {
  api = session();
  db = await FileDbClient.open(join(mkdtempSync(join(tmpdir(), 'kova-chat-store-')), 'kova-acc.db'));
  const backend = new BffChatRepository();
  installChatData(() => ({
    chat: backend as unknown as ChatFacade,
    crm: {} as never,
    auth: {},
    pages: backendRoomPages(async () => db, async () => undefined),
  }));
  resetChatStore();
});
afterEach(async () => {
  await api.backend.control('release', { operationName: 'WeightSyncRoomList' });
  resetChatStore();
  installChatData(null);
});

describe('the chat store against the development backend', () => {
  it('a refresh brings the seed rooms with the scope keys and cursors of the team', async () => {
    await store().refreshFromServer();
    const ids = store().rooms.map((r) => r.id);
    expect(ids).toEqual(expect.arrayContaining(['room-person-1', 'room-system-1', 'room-team-1']));
    expect(store()).toMatchObject({
      status: 'success',
      processingScopeKey: 'processing:tenant-demo-1:sn-demo-1:all:all',
      robotScopeKey: 'robot:tenant-demo-1:sn-demo-1',
      doneScopeKey: 'done:tenant-demo-1:sn-demo-1',
    });
    const [request] = await api.operations('WeightSyncRoomList');
    expect(request?.variables).toMatchObject({ request: expect.objectContaining({ weight: 0 }) });
    // Every room the lists hold is kept on this device.
    const stored = (await db.query<{ id: string }>('SELECT id FROM chat_rooms')).map((r) => r.id);
    expect(stored).toEqual(expect.arrayContaining(ids));
  });

  it('a processing page held past a logout lands nowhere: the store stays empty', async () => {
    await api.backend.control('hold', { operationName: 'WeightSyncRoomList' });
    const refreshing = store().refreshProcessingFromServer({ scope: 'all' });
    await expect.poll(async () => (await api.operations('WeightSyncRoomList')).length).toBe(1);
    notifySessionReset();
    await api.backend.control('release', { operationName: 'WeightSyncRoomList' });
    await refreshing.catch(() => undefined);
    expect(store().rooms).toEqual([]);
    expect(store().processingScopeKey).toBeNull();
    expect(store().status).toBe('idle');
  });
});
