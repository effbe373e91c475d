// The link an invitation's QR code carries: the web application's invitation page with the invitation
// enciphered under the deployment's QR key.
import { encryptQrPayload } from '@/auth/qr-login-url';

export interface InvitationPayloadInput {
  code: string;
  serviceNumberId: string;
  tenantId: string;
  name: string;
}

export function invitationLink(input: InvitationPayloadInput, origin: string, key: string): string {
  const payload = {
    code: input.code, inviteCode: input.code, joinType: 'JoinServiceNumber',
    id: input.serviceNumberId, serviceNumberId: input.serviceNumberId, tenantId: input.tenantId, name: input.name,
  };
  return `${origin.replace(/\/+$/, '')}/kova/invite?data=${encodeURIComponent(encryptQrPayload(JSON.stringify(payload), key))}`;
}
