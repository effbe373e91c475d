// For tests and benchmarks: what the session layer tells the data layer about a signed-in seat of the
// development backend (an account in one team), without a login flow. Page-safe: no test-runner imports.
import type { SessionView } from '../records';

export interface Seat {
  accountId: string;
  tenantId: string;
  employeeId: string;
  name: string;
  serviceNumberId: string;
  personRoomId: string;
  systemRoomId: string;
  memberRoomId: string;
}

/** The tenant context and account of `seat`, with `serviceNumberId` (empty: none) as the boss service number. */
export function seatSessionView(seat: Seat, serviceNumberId = seat.serviceNumberId, bossOwnerId = seat.accountId): SessionView {
  return {
    tenantContext: {
      currentTenantId: seat.tenantId,
      tenants: [{ id: seat.tenantId, systemRoomId: seat.systemRoomId }],
      currentTenantInfo: {
        systemRoomId: seat.systemRoomId,
        bossServiceNumber: serviceNumberId ? { id: serviceNumberId, memberRoomId: seat.memberRoomId, ownerId: bossOwnerId } : null,
        employeeInfo: { id: seat.employeeId, name: seat.name },
      },
      currentEmployee: { id: seat.employeeId, name: seat.name },
    },
    account: { personRoomId: seat.personRoomId },
  };
}
