import { describe, expect, test } from 'vitest';
import { GIVE_UP_AFTER_MS, MetaCancelled, MetaFailure, runMetaAuthorisation, type MetaSteps } from './meta-authorisation';

const ACCOUNT = { id: 'page-1', accessToken: 'tok', name: '粉專', pictureUrl: '' };

/** Steps on a clock that moves only when the run sleeps; the polls answer the given statuses in turn (the last repeats). */
function fakeSteps(answers: Record<string, unknown>[], { opened = true, onPoll }: { opened?: boolean; onPoll?: (n: number) => void } = {}) {
  let clock = 0;
  const calls = { polls: 0, opened: [] as string[], created: [] as unknown[] };
  const steps: MetaSteps = {
    create: async (request) => (calls.created.push(request), { state: 's-1', authorizeUrl: 'https://auth.example/?state=s-1' }),
    open: async (url) => (calls.opened.push(url), opened ? { ok: true } : { ok: false, error: 'no browser' }),
    poll: async () => {
      calls.polls += 1;
      onPoll?.(calls.polls);
      return answers[Math.min(calls.polls, answers.length) - 1];
    },
    sleep: async (ms) => {
      clock += ms;
    },
    now: () => clock,
  };
  return { steps, calls };
}

const pending = { status: 'Pending' };

describe('Meta authorisation run', () => {
  test('pending polls are waited through until the session completes with its accounts', async () => {
    const { steps, calls } = fakeSteps([pending, pending, { status: 'Completed', accounts: [ACCOUNT, { id: '' }] }]);
    expect(await runMetaAuthorisation('facebook', 'sn-1', new AbortController().signal, steps)).toEqual([ACCOUNT]);
    expect(calls).toEqual({ polls: 3, opened: ['https://auth.example/?state=s-1'], created: [{ channel: 'facebook', serviceNumberId: 'sn-1' }] });
  });

  test.each([
    { name: 'no service number', sn: ' ', answers: [pending], reason: 'missingServiceNumber', detail: '' },
    { name: 'completed without accounts', sn: 'sn-1', answers: [{ status: 'Completed', accounts: [] }], reason: 'noAccounts', detail: '' },
    { name: 'failed with a message', sn: 'sn-1', answers: [{ status: 'Failed', errorMessage: ' 使用者拒絕 ' }], reason: 'failed', detail: '使用者拒絕' },
    { name: 'failed without one', sn: 'sn-1', answers: [{ status: 'Failed' }], reason: 'failed', detail: '' },
    { name: 'expired after 30 seconds', sn: 'sn-1', answers: [...Array(30).fill(pending), { status: 'Expired' }], reason: 'expired', detail: '' },
    { name: 'never decided', sn: 'sn-1', answers: [pending], reason: 'timeout', detail: '' },
  ])('$name ends with $reason', async ({ sn, answers, reason, detail }) => {
    const { steps, calls } = fakeSteps(answers);
    const failure = await runMetaAuthorisation('instagram', sn, new AbortController().signal, steps).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(MetaFailure);
    expect(failure).toMatchObject({ reason, detail });
    if (reason === 'timeout') expect(calls.polls).toBe(GIVE_UP_AFTER_MS / 1000);
  });

  test('a browser that cannot be opened fails the run before any poll', async () => {
    const { steps, calls } = fakeSteps([pending], { opened: false });
    await expect(runMetaAuthorisation('facebook', 'sn-1', new AbortController().signal, steps)).rejects.toMatchObject({ reason: 'open', detail: 'no browser' });
    expect(calls.polls).toBe(0);
  });

  test('cancelling while waiting stops polling with a cancellation', async () => {
    const abort = new AbortController();
    const { steps, calls } = fakeSteps([pending], { onPoll: (n) => n === 3 && abort.abort() });
    await expect(runMetaAuthorisation('facebook', 'sn-1', abort.signal, steps)).rejects.toBeInstanceOf(MetaCancelled);
    expect(calls.polls).toBe(3);
  });
});
