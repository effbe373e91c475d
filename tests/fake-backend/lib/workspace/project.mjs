// How stored items look to a viewer: rooms with their customer, a serving agent's own rooms as "my_serving",
// messages without the ones the viewer deleted for themselves.

export const isAgent = (room, viewer) => !!room.agentId && (room.agentId === viewer.accountId || room.agentId === viewer.memberId);

export function contactInfo(contact) {
  if (!contact) return null;
  return {
    id: contact.id, name: contact.name, alias: contact.alias, avatarId: contact.avatarId, contactType: contact.contactType, status: contact.status,
    channel: contact.channel, roomId: contact.roomId, accountId: contact.accountId, tenantId: contact.tenantId, description: contact.description,
    createTime: contact.createTime, updateTime: contact.updateTime,
  };
}

export function roomOut(tenant, room, viewer) {
  const status = room.status === 'serving' && isAgent(room, viewer) ? 'my_serving' : room.status;
  const contact = room.contactId ? tenant.contacts[room.contactId] : null;
  return { ...room, tenantId: room.tenantId || null, status, contactInfo: contactInfo(contact) };
}

export function lastSession(room) {
  return {
    id: room.sessionId ?? null, roomId: room.id, customerId: room.contactId ?? null, agentId: room.agentId || null, startTime: room.sessionStartTime ?? null,
    serviceTime: room.sessionStartTime ?? null, status: room.sessionStatus ?? null,
  };
}

/** The room detail: the list fields, its members and its service check. */
export function roomDetail(tenant, room, viewer) {
  return {
    ...roomOut(tenant, room, viewer),
    members: tenant.members[room.id] ?? [],
    serviceRoomCheckData: { useConsultAI: true, useAssistAI: true, lastSession: lastSession(room) },
  };
}

export const visibleTo = (viewer) => (m) => !(m.hiddenFor ?? []).includes(viewer.accountId);
