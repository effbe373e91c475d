import { describe, expect, it } from 'vitest';
import type { ChatRoom } from '@/data/records';
import { customerPatchOf, roomCustomerOf, type CustomerFacts } from './customer-data';

const room = (over: Partial<ChatRoom> = {}) => ({ id: 'r1', name: '林美華', roomType: 'SERVICES', contactId: 'c1', isFavorite: false, isVip: false, ...over }) as ChatRoom;
const facts = (over: Partial<CustomerFacts> = {}): CustomerFacts => ({
  customer: { name: '林美華' },
  detail: { name: '林美華' },
  client: { alias: '', isVIP: false, favorites: [] },
  userId: 'u1',
  serviceNumberId: 'sn1',
  ...over,
});
const mine = { userId: 'u1', serviceNumberId: 'sn1', clientId: 'c1', createdAt: new Date(0) };

describe('the customer data a service room takes from the CRM', () => {
  it.each<[string, Partial<CustomerFacts>, Partial<ChatRoom>, Partial<ChatRoom> | null]>([
    ['nothing new', {}, {}, null],
    ['the client alias first', { client: { alias: '老客戶', isVIP: false, favorites: [] }, customer: { name: 'x', remarkName: '備註' } }, {}, { name: '老客戶' }],
    ['then the remark name', { customer: { name: 'x', remarkName: '備註' }, detail: { alias: '別名', name: 'y' } }, {}, { name: '備註' }],
    ['then the detail alias', { customer: { name: 'x' }, detail: { alias: '別名', name: 'y' } }, {}, { name: '別名' }],
    ['then the customer name', { customer: { name: '新名字' }, detail: null }, {}, { name: '新名字' }],
    ['a blank alias does not count', { client: { alias: '  ', isVIP: false, favorites: [] }, customer: null, detail: { name: '詳情名' } }, {}, { name: '詳情名' }],
    ['no name at all keeps the room name', { customer: null, detail: null }, {}, null],
    ['my favourite in this service number', { client: { alias: '', isVIP: false, favorites: [mine] } }, {}, { isFavorite: true }],
    ["a colleague's favourite is not mine", { client: { alias: '', isVIP: false, favorites: [{ ...mine, userId: 'u2' }] } }, { isFavorite: true }, { isFavorite: false }],
    ['another service number is not this one', { client: { alias: '', isVIP: false, favorites: [{ ...mine, serviceNumberId: 'sn2' }] } }, {}, null],
    ['VIP marked', { client: { alias: '', isVIP: true, favorites: [] } }, {}, { isVip: true }],
    ['VIP taken away', {}, { isVip: true }, { isVip: false }],
    ['without the client entry the marks stay', { client: null }, { isVip: true, isFavorite: true }, null],
  ])('%s', (_name, given, roomOver, expected) => {
    expect(customerPatchOf(room(roomOver), facts(given))).toEqual(expected);
  });

  it('belongs only to service rooms', () => {
    expect(roomCustomerOf(room({ contactId: ' c1 ' }))).toBe('c1');
    expect(roomCustomerOf(room({ contactId: undefined, customerId: 'c2' }))).toBe('c2');
    expect(roomCustomerOf(room({ roomType: 'GROUP' }))).toBe('');
    expect(roomCustomerOf(undefined)).toBe('');
  });
});
