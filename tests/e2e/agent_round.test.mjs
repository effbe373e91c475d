// A whole round of an agent's work in the real shell against the development backend (the steps are in
// lib/agent_round.mjs): notified, opened, taken over, consulted, suggestion sent, picture sent, handed
// over, team switched and back. Afterwards the backend's request log holds each call once and in order,
// and the account database holds the room's conversation.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { ROUND, startRound } from './lib/agent_round.mjs';
import { control, startDevBackend } from './lib/dev_backend.mjs';
import { waitFor } from './lib/shell.mjs';

describe('a whole round of an agent\'s work', () => {
  let backend;
  let round;
  before(async () => {
    backend = await startDevBackend();
    await control('reset', {});
    round = await startRound();
  });
  after(async () => {
    await round?.stop();
    await backend?.stop();
  });

  it('runs from the customer\'s message to the team switched and back, the backend and the database agreeing', async () => {
    const steps = [];
    const operations = await round.run((step) => steps.push(step));
    assert.equal(steps.length, 8);
    const order = ['TransferRobotMake', 'ConsultRobotStart', 'ConsultRobotSend', 'TransferStart', 'SwitchTenant'];
    const positions = order.map((name) => operations.indexOf(name));
    assert.ok(positions.every((p, i) => p >= 0 && (i === 0 || p > positions[i - 1])), `in order: ${operations.join(', ')}`);
    assert.equal(operations.filter((name) => name === 'SendMessage').length, 3, operations.join(', '));
    // The account database holds the customer's message and the three the agent sent.
    await waitFor(() => {
      const stored = round.storedContents();
      return [ROUND.customerText, ROUND.takeoverText, ROUND.suggestionText, 'receipt.png'].every((text) => stored.includes(text));
    }, 'the conversation in the account database').catch((error) => {
      throw new Error(`${error.message}: ${round.storedContents()}`);
    });
  });
});
