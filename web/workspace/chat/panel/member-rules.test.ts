import { describe, expect, it } from 'vitest';
import type { AssistantEntry } from '@/data/backend-api/team-members';
import type { ChatRoom, LineGroupContact, ServiceNumberMember } from '@/data/records';
import { externalContacts, internalMembers, mergeGroupRoom, pickableAssistants, roomAssistants } from './member-rules';

describe('group members', () => {
  it('lists service-number members that are enabled, by name in Traditional Chinese order', () => {
    const members: ServiceNumberMember[] = [
      { memberId: 'e3', name: '王同事', status: 'Enable' }, { memberId: 'e1', name: '示範客服' }, { memberId: 'e2', name: '離職者', status: 'Disable' },
      { memberId: 'e4', status: 'ACTIVE' },
    ];
    expect(internalMembers(members).map((m) => m.name)).toEqual(internalMembers(members).map((m) => m.name).sort(new Intl.Collator('zh-Hant').compare));
    expect(internalMembers(members).map((m) => m.id).sort()).toEqual(['e1', 'e3', 'e4']);
  });

  it.each([
    ['no contact type', {}, false],
    ['contact type independent', { contactType: 'Independent' }, false],
    ['contact type member', { contactType: 'Member' }, true],
  ])('a contact with %s joined: %s', (_what, fields, joined) => {
    const contact: LineGroupContact = { relationId: 'r1', contactId: 'c1', rawName: '小明', ...fields };
    expect(externalContacts([contact])[0]).toMatchObject({ name: '小明', joined });
  });

  const assistant = (id: string, fields: Partial<AssistantEntry> = {}): AssistantEntry => ({ id, name: id, status: 'Enable', ...fields });
  const catalogue = [assistant('a1', { name: '客服機器人', description: '回答常見問題' }), assistant('a2', { paymentStatus: 'Unpaid' }), assistant('a3', { status: 'Disable' }), assistant('a4'), assistant('a5')];
  const roomMembers = [
    { memberId: 'a1', type: 'Assistant', status: 'Enable' }, { memberId: 'a4', type: 'assistant', status: 'Deleted' }, { memberId: 'e1', type: 'User', status: 'Enable' },
  ];

  it('keeps a removed assistant listed as deleted, with the catalogue\'s name and description', () => {
    expect(roomAssistants(roomMembers, catalogue)).toEqual([
      { id: 'a1', name: '客服機器人', deleted: false, description: '回答常見問題' }, { id: 'a4', name: 'a4', deleted: true },
    ].sort((x, y) => new Intl.Collator('zh-Hant').compare(x.name, y.name)));
  });

  it('offers enabled, paid assistants that are not active members (a deleted one can come back)', () => {
    expect(pickableAssistants(catalogue, roomMembers).map((a) => a.id)).toEqual(['a4', 'a5']);
  });

  it('lays the read room over the LINE-group list copy, keeping the list\'s type for a read SERVICES type', () => {
    const listed = { id: 'g', roomType: 'LINE_GROUP', ownerId: 'C1', serviceNumberId: 'sn', memberCount: 5, name: 'list' } as ChatRoom;
    const read = { id: 'g', roomType: 'SERVICES', name: 'read' } as ChatRoom;
    expect(mergeGroupRoom(read, listed)).toMatchObject({ roomType: 'LINE_GROUP', ownerId: 'C1', serviceNumberId: 'sn', memberCount: 5, name: 'read' });
    expect(mergeGroupRoom(null, listed)).toBe(listed);
  });
});
