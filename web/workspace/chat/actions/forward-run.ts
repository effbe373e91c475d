// Forwarding one message to several targets at once. Every target is tried (all-settled): the ones that
// worked are done and recorded, only the ones that failed stay for another try.
import type { OutgoingMessage } from '@/data/backend-api';
import { forwardRoomId, type ForwardTarget } from './forward-targets';

export interface ForwardOutcome {
  succeeded: ForwardTarget[];
  failed: Array<{ target: ForwardTarget; error: unknown }>;
}

export type ForwardOne = (input: { roomId: string; messageId: string; fallbackInput: OutgoingMessage }) => Promise<unknown>;

export async function forwardToTargets(
  targets: ForwardTarget[],
  messageId: string,
  fallbackFor: (roomId: string) => OutgoingMessage,
  forward: ForwardOne,
): Promise<ForwardOutcome> {
  const settled = await Promise.allSettled(
    targets.map((target) => {
      const roomId = forwardRoomId(target);
      return forward({ roomId, messageId, fallbackInput: fallbackFor(roomId) });
    }),
  );
  const outcome: ForwardOutcome = { succeeded: [], failed: [] };
  settled.forEach((result, index) => {
    const target = targets[index]!;
    if (result.status === 'fulfilled') outcome.succeeded.push(target);
    else outcome.failed.push({ target, error: result.reason });
  });
  return outcome;
}
