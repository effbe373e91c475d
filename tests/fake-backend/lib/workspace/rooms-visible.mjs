// Which rooms a team's sockets may follow: the team's own, and LINE groups another team shares with it.
export const roomChannel = (roomId) => `room:${roomId}`;

export function roomVisible(ws, tenantId, roomId) {
  if (ws?.tenants[tenantId]?.rooms[roomId]) return true;
  return Object.values(ws?.tenants ?? {}).some((t) => t.rooms[roomId]?.sharedTenantIds?.includes(tenantId));
}
