// Logging out from the team panel: the backend hears of it first, then the page forgets the session
// whatever the backend answered.
import { logoutAfter } from '@/auth/force-logout';
import { dataClient } from '@/data/data-client';

export function logoutFromWorkspace(): Promise<void> {
  return logoutAfter(() => dataClient.auth.logout());
}
