// What every administration tab's page receives.
import type { AdminTeam } from './admin-team';

export interface AdminPageProps {
  team: AdminTeam;
}
