import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ChatRoom } from '@/data/records';
import { createTranslationInstance } from '@/i18n';
import { GroupMembersPanel } from './GroupMembersPanel';

const MEMBERS = 2000;
const pad = (n: number) => String(n).padStart(4, '0');

vi.mock('./member-data', () => ({
  groupRoomOf: async () => ({ id: 'g1', serviceNumberId: 'sn-1', ownerId: 'line-g1' }),
  serviceNumberOf: () => 'sn-1',
  listServiceMembers: async () => Array.from({ length: MEMBERS }, (_, i) => ({ memberId: `m${i}`, name: `member ${pad(i)}`, status: 'enable' })),
  loadGroupPeople: async () => ({
    members: [{ memberId: 'bot-1', type: 'assistant', status: 'enable', name: '客服機器人' }],
    assistants: [{ id: 'bot-1', name: '客服機器人', description: '回答常見問題', status: 'enable' }],
    contacts: [],
  }),
  refreshGroupContacts: async () => ['c1', 'c2', 'c3'].map((id) => ({ relationId: id, contactId: id, name: `contact ${id}`, contactType: id === 'c1' ? 'member' : '' })),
  bindAssistant: async () => ({ success: true }),
  unbindAssistant: async () => ({ success: true }),
}));

const i18n = createTranslationInstance('zh-TW');
const PANEL_HEIGHT = 600;

/** jsdom lays nothing out: the panel's scroll reports a height, as a right panel beside the messages would. */
beforeEach(() => {
  const panel = (element: Element) => element.getAttribute('data-testid') === 'group-members';
  vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockImplementation(function (this: HTMLElement) {
    return panel(this) ? PANEL_HEIGHT : 0;
  });
  vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockImplementation(function (this: HTMLElement) {
    return panel(this) ? 360 : 0;
  });
  vi.stubGlobal('ResizeObserver', class {
    observe() {}
    unobserve() {}
    disconnect() {}
  });
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const rowsOf = (section: string) => within(screen.getByTestId(`group-members-${section}`)).queryAllByTestId('group-member-row').map((row) => row.dataset.name);

describe('the members of a large group', () => {
  it('draws a bounded number of the 2,000 team members, keeps all three sections, and follows the scroll', async () => {
    render(<I18nextProvider i18n={i18n}><GroupMembersPanel roomId="g1" room={{ id: 'g1' } as ChatRoom} /></I18nextProvider>);
    await waitFor(() => expect(rowsOf('internal')[0]).toBe('member 0000'));
    const drawn = rowsOf('internal');
    expect(drawn.length).toBeGreaterThanOrEqual(PANEL_HEIGHT / 36);
    expect(drawn.length).toBeLessThan(40);
    await waitFor(() => expect(rowsOf('external')).toEqual(['contact c1', 'contact c2', 'contact c3']));
    expect(rowsOf('assistants')).toEqual(['客服機器人']);
    expect(within(screen.getByTestId('group-members-assistants')).getByTestId('group-members-remove')).toBeInTheDocument();
    expect(screen.getByText('已加入會員')).toBeInTheDocument();

    const panel = screen.getByTestId('group-members');
    act(() => {
      panel.scrollTop = 1000 * 36;
      fireEvent.scroll(panel);
    });
    await waitFor(() => expect(rowsOf('internal')).toContain('member 1000'));
    expect(rowsOf('internal')).not.toContain('member 0000');
    expect(rowsOf('internal').length).toBeLessThan(40);
  });
});
