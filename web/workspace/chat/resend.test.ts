import { beforeEach, describe, expect, it, vi } from 'vitest';
import { toast } from 'sonner';
import { useChatStore } from './chat-store';
import { TakeoverConfirmationRequiredError, type ResendOutcome } from './message-actions';
import { resendFailedMessage } from './resend';
import { TakeoverCancelledError } from './service/use-takeover-send';

vi.mock('sonner', () => ({ toast: { error: vi.fn() } }));

describe('what the agent is told after a resend', () => {
  beforeEach(() => vi.mocked(toast.error).mockClear());

  it.each<[string, () => Promise<ResendOutcome>, string[]]>([
    ['sent: nothing', async () => 'sent', []],
    ['a second click while resending: nothing', async () => 'busy', []],
    ['refused again', async () => 'failed', ['Resend failed']],
    ['not rebuildable', async () => 'not-resendable', ['The original message cannot be sent again; please send it anew']],
    ['an error with a text: that text', async () => { throw new Error('聊天室已解散'); }, ['聊天室已解散']],
    ['a takeover declined: nothing', async () => { throw new TakeoverCancelledError(); }, []],
    ['a takeover nobody asked about: the failure text, never its code', async () => { throw new TakeoverConfirmationRequiredError('robot'); }, ['Resend failed']],
  ])('%s', async (_name, resend, toasts) => {
    useChatStore.setState({ resendMessage: resend });
    await resendFailedMessage('r1', 'm1');
    expect(vi.mocked(toast.error).mock.calls.map(([text]) => text)).toEqual(toasts);
  });
});
