import { describe, expect, test } from 'vitest';
import { mapBackendMessage, toTaskMessage } from './messageMapper';
import {
  mapContactDetail,
  mapFavoriteRelation,
  mapLineGroupContact,
  mapRecentInteraction,
  mapServiceNumberMember,
  mapVipContact,
} from './relationMappers';

describe('relations', () => {
  test.each([
    ['favourite', mapFavoriteRelation({ id: 'f', accountId: 'a', objectId: 'c', createTime: '5' }), { favoriteId: 'f', userId: 'a', clientId: 'c', createdAt: 5 }],
    ['vip', mapVipContact({ id: 'v', objectId: 'c', labelId: 'l', updateTime: 7 }), { vipId: 'v', clientId: 'c', labelId: 'l', updatedAt: 7 }],
    ['interaction falls back to the update time', mapRecentInteraction({ id: 'c', updateTime: 9, createTime: 1 }, 'sn'), { clientId: 'c', serviceNumberId: 'sn', lastInteractionAt: 9 }],
    ['interaction time first', mapRecentInteraction({ id: 'c', lastInteractionTime: 11, updateTime: 9 }), { lastInteractionAt: 11 }],
    ['member id falls back to id, name from the employee', mapServiceNumberMember({ id: 'm', employeeInfo: { name: '員', avatarId: 'av' } }), { memberId: 'm', name: '員', avatarId: 'av' }],
    ['line-group contact', mapLineGroupContact({ id: 'rel', roomId: 'lg-room', createTime: 3, contactInfo: { id: 'c', roomId: 'svc', rawName: 'raw', createTime: 4 } }),
      { relationId: 'rel', lineGroupRoomId: 'lg-room', serviceRoomId: 'svc', contactId: 'c', rawName: 'raw', relationCreateTime: 3, contactCreateTime: 4 }],
  ])('%s', (_name, mapped, expected) => {
    expect(mapped).toMatchObject(expected);
  });

  test('a contact detail', () => {
    const detail = mapContactDetail({
      id: 'c', age: '30', favoriteItem: { id: 'fav' }, labels: [{ id: 'l', name: 'VIP' }, { id: 'x' }], serviceRoomItem: { id: 'room' },
      scopes: [{ id: 's', scopeId: 'U1', channel: 'Line', extra: 1 }], isBindKova: 1, birthday: 0,
    });
    expect(detail).toMatchObject({
      id: 'c', name: '未命名客戶', age: 30, isFavorite: true, favoriteItem: { id: 'fav' }, labels: ['VIP'], serviceRoomId: 'room',
      scopes: [{ id: 's', scopeId: 'U1', channel: 'Line' }], isBindKova: true, birthday: new Date(0),
    });
    expect(detail.scopes[0]).not.toHaveProperty('extra');
  });
});

describe('task messages', () => {
  test.each([
    [{ id: 'a', type: 'Image', content: '{"url":"u","fileId":"f"}', sendTime: 0 }, '{"fileId":"f","fileUrl":"u"}'],
    [{ id: 'b', type: 'Text', content: 'plain', sendTime: 0 }, 'plain'],
    [{ id: 'c', type: 'Text', content: { text: 'obj' }, sendTime: 0, sourceType: 'me' }, '{"text":"obj"}'],
  ])('content of %j', (message, content) => {
    const task = toTaskMessage(mapBackendMessage(message));
    expect(task.content).toBe(content);
    expect(task.time).toBe(new Date(0).toISOString());
  });
});
