import { describe, expect, it, vi } from 'vitest';
import type { ChatRoom } from '@/data/records';
import { candidateRoomIds, resolveCustomerChatRoom, roomMatchesCustomer, type RoomLookup } from './resolve-room';

const room = (id: string, patch: Partial<ChatRoom> = {}) => ({ id, roomType: 'SERVICES', serviceNumberId: 'sn-1', customerId: 'c1', ...patch }) as ChatRoom;
const customer = { id: 'c1', serviceNumberId: 'sn-1' };

describe('room of a customer', () => {
  it.each([
    ['its service room', room('r'), true],
    ['by contact id', room('r', { customerId: undefined, contactId: 'c1' }), true],
    ['another service number', room('r', { serviceNumberId: 'sn-2' }), false],
    ['a group room', room('r', { roomType: 'GROUP' as ChatRoom['roomType'] }), false],
    ['another customer', room('r', { customerId: 'c2' }), false],
    ['no service number', room('r', { serviceNumberId: undefined }), false],
  ])('%s matches: %j', (_name, r, matches) => expect(roomMatchesCustomer(r, customer)).toBe(matches));

  it('candidates are trimmed, without blanks and repeats, in order', () => {
    expect(candidateRoomIds(' r1 ', { serviceRoomId: 'r2', roomId: 'r1', scopes: [{ roomId: '' }, { roomId: 'r3' }] })).toEqual(['r1', 'r2', 'r3']);
  });

  it('a room outside the agent\'s own rooms is found through the detail and fetched', async () => {
    const lookup: RoomLookup = {
      listMyChatRooms: async () => [room('other', { customerId: 'c2' })],
      getCustomerDetailById: async () => ({ serviceRoomId: 'far' }),
      getRoomById: vi.fn(async (id: string) => (id === 'far' ? room('far') : null)),
    };
    expect(await resolveCustomerChatRoom(lookup, customer)).toBe('far');
    expect(lookup.getRoomById).toHaveBeenCalledWith('far', { refresh: true });
  });

  it('the customer\'s own room id wins when it matches; nothing matching answers null', async () => {
    const rooms = [room('first'), room('own')];
    const lookup: RoomLookup = { listMyChatRooms: async () => rooms, getCustomerDetailById: async () => null, getRoomById: async () => null };
    expect(await resolveCustomerChatRoom(lookup, { ...customer, chatRoomId: 'own' })).toBe('own');
    expect(await resolveCustomerChatRoom({ ...lookup, listMyChatRooms: async () => [] }, customer)).toBeNull();
  });
});
