// The two look-ups of the task screens, read through the data client for the current team's boss service number.
import { refreshTenantFromBff } from '@/data/bff/refreshers';
import { activeDbClient } from '@/data/database';
import { dataClient } from '@/data/data-client';
import { getBossServiceNumberRefs } from '@/data/records/currentContext';
import { readTaskMemberCandidates, type MemberCandidate } from './member-candidates';
import { readServiceAssistants, type ServiceAssistant } from './service-assistants';

export function listServiceAssistants(serviceNumberId: string | null | undefined): Promise<ServiceAssistant[]> {
  return readServiceAssistants(dataClient.tenant, serviceNumberId);
}

export function listTaskMemberCandidates(excludedIds: readonly string[] = []): Promise<MemberCandidate[]> {
  const tenant = () => dataClient.tenant;
  return readTaskMemberCandidates(
    {
      serviceNumberMembers: (id) => tenant().listServiceNumberMembers(id),
      memberRoomMembers: (id) => tenant().listMembers(id),
      employees: () => tenant().listEmployees(),
      assistants: listServiceAssistants,
      refreshTeam: () => refreshTenantFromBff(activeDbClient),
    },
    getBossServiceNumberRefs(),
    excludedIds,
  );
}
