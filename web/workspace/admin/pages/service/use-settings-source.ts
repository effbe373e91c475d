// Whose service settings a page reads and saves, as one value that stays the same while the service number and
// the signed-in account do: the pages read again only when either changes, not on every new team object.
import { useMemo } from 'react';
import type { AdminTeam } from '../../admin-team';
import type { SettingsSource } from './service-cache';

export function useSettingsSource(team: Pick<AdminTeam, 'serviceNumberId' | 'selfIds'>): SettingsSource {
  const { serviceNumberId } = team;
  const selfKey = team.selfIds.join('\u0000');
  return useMemo(() => ({ serviceNumberId, selfIds: selfKey.split('\u0000') }), [serviceNumberId, selfKey]);
}
