// The backend's copy of an avatar as Base64. A failure never ends the session: avatars are drawn on
// screens (the remembered login among them) where the held login may already be gone.
import { isAuthExpiredError } from '@/transport/authExpiry';
import { bffRequest } from '@/transport/bff';
import { tenantOperations } from '@/transport/operations';

export async function getAvatarBase64(avatarId: string, size = 's'): Promise<string | undefined> {
  const op = tenantOperations.getAvatarBase64;
  const answer = await bffRequest({
    operationName: op.operationName,
    query: op.query,
    variables: { request: { avatarId, size } },
    suppressForceOffline: true,
  });
  const envelope = answer.getAvatarBase64 as { success?: unknown; data?: unknown } | undefined;
  if (!envelope?.success || !envelope.data) {
    if (!isAuthExpiredError(envelope)) console.warn('[tenant] getAvatarBase64 returned empty payload');
    return undefined;
  }
  return typeof envelope.data === 'string' ? envelope.data : undefined;
}
