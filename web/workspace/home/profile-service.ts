// The account changes of the personal home: a new name or avatar goes to the backend, and the session it
// answers becomes the signed-in session, so the sidebar and every other view show the same person. It is
// applied in place: a full login would reset every store and close the windows, this panel among them.
import { applyProfileSession } from '@/auth/apply-profile';
import { dataClient } from '@/data/data-client';

export async function saveProfile(change: { name: string } | { file: File }): Promise<void> {
  const session = 'name' in change ? await dataClient.auth.updateProfile(change.name) : await dataClient.auth.updateProfile(undefined, change.file);
  applyProfileSession(session);
}

// Async so that a data layer not ready yet comes back as a rejection the caller handles, not a throw.
export const loadScopeItems = async (accountId: string) => dataClient.auth.getAccountScopeItems(accountId);

/** Whether the backend unbound the channel (false: it refused). */
export const unbindScope = (accountId: string, channel: string): Promise<boolean> => dataClient.auth.unbindAccountScope({ accountId, channel });
