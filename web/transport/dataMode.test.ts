// @vitest-environment node
// Outside data mode `real` nothing reaches the backend: not the HTTP client's calls, not GraphQL operations.
import { afterAll, beforeAll, expect, test } from 'vitest';
import { appConfig, type DataMode } from './appConfig';
import { installAuthSnapshotSource } from './authSnapshot';
import { bffRequest } from './bff';
import { httpClient, unsentAnswer } from './httpClient';
import { chatRoomOperations } from './operations';
import { startFakeBackend, type FakeBackend } from './testing/fakeBackend';

let backend: FakeBackend;
beforeAll(async () => {
  backend = await startFakeBackend();
  Object.assign(appConfig, { apiBaseUrl: backend.url, bffBaseUrl: `${backend.url}/graphql` });
  await backend.control('tokens', { token: 'mode-token' });
  installAuthSnapshotSource(() => ({ isAuthenticated: true, token: 'mode-token', currentTenantId: 'tenant-demo-1' }));
}, 60_000); // a bound for starting node on a busy machine, not a timing
afterAll(async () => {
  appConfig.dataMode = 'real';
  installAuthSnapshotSource(null);
  await backend?.stop();
});

const rooms = chatRoomOperations.listMyChatRooms;
const askRooms = () => bffRequest({ operationName: rooms.operationName, query: rooms.query, variables: { request: {} } });

test.each<DataMode>(['sqlite', 'mock'])('in data mode %s the client answers a placeholder and the backend sees nothing', async (mode) => {
  appConfig.dataMode = mode;
  await backend.control('reset', {});
  await backend.control('tokens', { token: 'mode-token' });
  expect(await httpClient.post('/base/theme/v1/list', { pageIndex: 0 })).toEqual(unsentAnswer(mode));
  await expect(askRooms()).rejects.toThrow('BFF 返回为空');
  expect((await backend.requests()).filter((e) => e.kind !== 'control')).toEqual([]);
});

test('in data mode real the same operation reaches the backend', async () => {
  appConfig.dataMode = 'real';
  const data = await askRooms();
  expect((data.endRoomList as { success: boolean }).success).toBe(true);
  expect((await backend.requests()).some((e) => e.operationName === 'EndRoomList')).toBe(true);
});
