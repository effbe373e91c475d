import { describe, expect, it } from 'vitest';
import type { ChatRoom, RoomMember } from '@/data/records';
import { createPlaceholderRoom } from '@/data/records/room-model';
import { contactInfoMapOf, groupContactOf, loadDirectory, memberInfoMapOf, mergeDirectory, type DirectorySource } from './employee-directory';

const member = (patch: Partial<RoomMember>): RoomMember => ({
  id: null, memberId: 'm', openId: null, type: null, roomId: null, tenantId: null, serviceNumberId: null, status: null, privilege: null,
  lastReadSequence: null, lastReceivedSequence: null, firstSequence: null, userInfo: null, ...patch,
});

describe('directory', () => {
  it('merges entries of the same three ids, the first value of each field winning', () => {
    expect(
      mergeDirectory([
        { id: 'e1', accountId: 'a1', name: '小美' },
        { id: 'e1', accountId: 'a1', name: '別名', avatarId: 'av' },
        { id: 'e1', name: '另一筆' },
      ]),
    ).toEqual([{ id: 'e1', accountId: 'a1', name: '小美', avatarId: 'av' }, { id: 'e1', name: '另一筆' }]);
  });

  it.each([
    [{ contactId: 'c1', alias: ' 阿明 ', name: 'Ming' }, '阿明'],
    [{ contactId: 'c1', alias: '', name: 'Ming', rawName: 'raw' }, 'Ming'],
    [{ contactId: 'c1', rawName: 'raw' }, 'raw'],
    [{ contactId: '', name: 'Ming' }, null],
    [{ contactId: 'c1' }, null],
  ])('a group contact %j is named %j', (contact, name) => {
    expect(groupContactOf({ relationId: 'r', ...contact })?.name ?? null).toBe(name);
  });

  it('names members under each of their ids, assistants under both prefixes, the first entry winning', () => {
    const map = memberInfoMapOf([
      member({ memberId: 'u1', openId: 'o1', userInfo: { id: 'ui1', openId: null, name: '小美', avatarId: null } }),
      member({ memberId: 'Assst_7', userInfo: { id: null, openId: null, name: '機器人', avatarId: null } }),
      member({ memberId: 'bot9', type: 'ASSISTANT', userInfo: { id: null, openId: null, name: '助理', avatarId: null } }),
      member({ memberId: 'u1', userInfo: { id: null, openId: null, name: '後來的', avatarId: null } }),
      member({ memberId: 'nameless' }),
    ]);
    expect(Object.fromEntries(Object.entries(map).map(([k, v]) => [k, v.name]))).toEqual({
      u1: '小美', o1: '小美', ui1: '小美', Assst_7: '機器人', Asst_7: '機器人', bot9: '助理', Assst_bot9: '助理', Asst_bot9: '助理',
    });
  });

  it('names group contacts under every id their messages may carry', () => {
    const map = contactInfoMapOf([{ contactId: 'c1', name: '阿明', sourceContactId: 's1', scopeId: 'U-1', lineGroupRoomId: 'g1' }]);
    expect(Object.keys(map).sort()).toEqual(['U-1', 'c1', 'g1', 's1']);
    expect(map.c1).toEqual({ name: '阿明', type: 'Customer' });
  });

  const room = (id: string, patch: Partial<ChatRoom>): ChatRoom => ({ ...createPlaceholderRoom(id), ...patch });

  it('reads employees, team and task room members, service number members and group contacts', async () => {
    const asked: string[] = [];
    const source: DirectorySource = {
      listEmployees: async () => [{ id: 'e1', accountId: 'a1', personRoomId: 'p1', name: '老闆' }],
      listMembers: async (roomId) => (asked.push(`members:${roomId}`), [{ memberId: 'e2', accountId: 'a2', name: '同事' }]),
      listServiceNumberMembers: async (id) => (asked.push(`sn:${id}`), [{ memberId: 'e1', accountId: 'a1', name: '服務號成員' }]),
      listLineGroupContacts: async (input) => (asked.push(`group:${input.lineGroupId}`), [{ relationId: 'r', contactId: 'k1', name: '客人' }]),
    };
    const rooms = [
      room('team', { roomType: 'SERVICE_MEMBER', serviceNumberId: 'sn1' }),
      room('task', { roomType: 'BUSINESS' }),
      room('g1', { roomType: 'LINE_GROUP', serviceNumberId: 'sn1' }),
      room('c1', { serviceNumberId: 'sn2' }),
    ];
    const directory = await loadDirectory(source, rooms, 'sn1');
    expect(asked.sort()).toEqual(['group:g1', 'members:task', 'members:team', 'sn:sn1', 'sn:sn2']);
    expect(directory.contactsByRoom).toEqual({ g1: [{ contactId: 'k1', name: '客人' }] });
    expect(directory.employees.map((e) => e.name)).toEqual(['老闆', '同事', '服務號成員', '客人']);
  });
});
