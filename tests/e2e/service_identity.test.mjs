// The service bar of a colleague who does not own the team, in the real shell against the development backend:
// while the owner serves a customer the colleague sees the serving side and the time only; once the colleague
// continues the owner's handover by a click, the bar names the identity they serve with ("助理身份" for a
// secretary), and the identity menu, opened and chosen from with clicks, switches it to the business identity
// and back.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { startChatShell } from './lib/chat_shell.mjs';
import { control, mutationAs } from './lib/dev_backend.mjs';
import { clickWhenUncovered, waitFor } from './lib/shell.mjs';

const TENANT = 'tenant-demo-1';
const SERVICE_NUMBER = 'sn-demo-1';
const OWNER = 'acc-demo-1';
const OWNER_TOKEN = 'owner-token';
const COLLEAGUE = 'acc-demo-2';
const BUSINESS = { id: 'ident-business', name: '示範商務', type: 'Boss' };
const ASSISTANT = { id: 'ident-assistant', name: '小助理', type: 'Assistant' };

describe("a secretary's service identity in the shell", () => {
  let chat;

  before(async () => {
    chat = await startChatShell({
      accountId: COLLEAGUE,
      async prepare() {
        await control('tokens', { token: OWNER_TOKEN, accountId: OWNER });
        await control('identities', { tenantId: TENANT, serviceNumberId: SERVICE_NUMBER, identities: [BUSINESS, ASSISTANT] });
      },
    });
  });
  after(() => chat?.stop());

  it('shows the owner serving without a menu, then, after the colleague continues the handover, the assistant identity that the menu switches', async () => {
    const { shell, page, has, textOf, windowOf, openWindow } = chat;
    const roomId = 'room-svc-2';
    const inWindow = (selector) => `${windowOf(roomId)} ${selector}`;
    const label = () => textOf(inWindow('[data-testid="service-bar-identity-label"]'));
    /** The menu's title and items as the colleague sees them: text, and whether each can be chosen. */
    const menu = () => page(`const content = document.querySelector('[data-testid="service-bar-identity-menu"]');
      return content && {
        title: content.firstElementChild?.textContent,
        items: [...content.querySelectorAll('[role="menuitem"]')].map((item) => [item.textContent, item.hasAttribute('data-disabled')]),
      };`);
    const openMenu = async () => {
      await clickWhenUncovered(shell, inWindow('[data-testid="service-bar-identity"]'));
      return waitFor(menu, 'the identity menu');
    };
    const choose = async (identity, shown) => {
      await clickWhenUncovered(shell, `[data-testid="service-bar-identity-item"][data-identity-id="${identity.id}"]`);
      await waitFor(async () => (await label()) === shown && !(await has('[data-testid="service-bar-identity-menu"]')), `${shown} after choosing ${identity.name}`);
    };

    await openWindow(roomId);
    await waitFor(() => has(inWindow('[data-testid="service-bar-elapsed"]')), 'the service bar with the elapsed time');
    // The owner serves: a secretary sees whom and for how long, with nothing to end or switch.
    assert.equal(await has(inWindow('[data-testid="service-bar-identity"]')), false);
    assert.equal(await has(inWindow('[data-testid="service-bar-end"]')), false);
    assert.equal(await has(inWindow('[data-testid="service-bar-identity-label"]')), false);

    const asked = await mutationAs({ token: OWNER_TOKEN, tenantId: TENANT }, 'TransferStart', 'transferStart', { roomId, reason: 'must_leave' });
    assert.equal(asked.success, true, asked.msg);
    await clickWhenUncovered(shell, inWindow('[data-testid="handover-continue"]'));
    await waitFor(async () => (await control(`workspace?tenantId=${TENANT}&roomId=${roomId}`)).room.agentId === COLLEAGUE, 'the colleague serving on the backend');

    // Serving as a secretary: the assistant identity, named beside the avatar, and the time.
    await waitFor(async () => (await label()) === '助理身份', 'the assistant identity named').catch(async (error) => {
      throw new Error(`${error.message}: the bar reads ${await textOf(inWindow('[data-testid="service-bar"]'))}`);
    });
    assert.match(await textOf(inWindow('[data-testid="service-bar-elapsed"]')), /^\d\d:\d\d:\d\d$/);
    assert.deepEqual(await openMenu(), {
      title: '切換服務身份或結束服務',
      items: [['使用示範商務服務', false], ['使用小助理服務', true], ['結束服務', false]],
    });
    await choose(BUSINESS, '商務身份');
    assert.deepEqual((await openMenu()).items, [['使用示範商務服務', true], ['使用小助理服務', false], ['結束服務', false]]);
    await choose(ASSISTANT, '助理身份');
  });
});
