// Logging out from the team panel: the backend hears of it first, then the page forgets the session
// whatever the backend answered.
import { endSession } from '@/auth/force-logout';
import { dataClient } from '@/data/data-client';

export async function logoutFromWorkspace(): Promise<void> {
  try {
    await dataClient.auth.logout();
  } catch (error) {
    console.warn('[AppShell] logout failed', error);
  }
  endSession();
}
