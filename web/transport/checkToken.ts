import { bffRequest } from './bff';
import { SKIP_TOKEN_GUARD_HEADER } from './httpClient';
import { authOperations } from './operations';

interface Envelope {
  success?: unknown;
  data?: unknown;
}

/** Asks the backend whether the current token still holds; false means it is dead. */
export async function checkToken(): Promise<boolean> {
  const op = authOperations.tokenCheck;
  const data = await bffRequest<{ tokenCheck?: Envelope }>({
    operationName: op.operationName,
    query: op.query,
    headers: { [SKIP_TOKEN_GUARD_HEADER]: 'true' },
    suppressForceOffline: true,
  });
  const envelope = data.tokenCheck;
  return envelope?.success === true && envelope.data !== false;
}
