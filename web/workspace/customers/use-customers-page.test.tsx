import { act, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { I18nextProvider } from 'react-i18next';
import { toast } from 'sonner';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { CrmClient } from '@/data/records';
import { createTranslationInstance } from '@/i18n';
import type { CustomersFacade } from './customers-data';
import { resetClientCategoryCache, setCustomersFacade } from './customers-store';
import { useCustomersPage } from './use-customers-page';

const client = { id: 'c1', name: 'c1', favorites: [], isVIP: false, manuallyMarked: false, joinedAt: new Date(0), lastInteraction: new Date(0) } as unknown as CrmClient;
// The local repository raises its own (Chinese) texts; none of them may reach an English screen.
const repositoryError = (text: string) => async () => {
  throw new Error(text);
};

const failingFacade: CustomersFacade = {
  listFavoriteClients: async () => ({ items: [], totalCount: 0 }), listVipClients: async () => ({ items: [client], totalCount: 1 }),
  listRecentClients: async () => ({ items: [], totalCount: 0 }), listActiveClients: async () => ({ items: [], totalCount: 0 }),
  getClientTotalCount: async () => 1, getCurrentUserId: async () => 'u1', getServiceNumberId: async () => 'sn-1',
  refreshClients: async () => undefined, subscribeClientChanges: () => () => undefined, getCustomerById: async () => null,
  addFavoriteClient: repositoryError('收藏新增失敗'), removeFavoriteClient: repositoryError('收藏移除失敗'),
  bindVipClient: repositoryError('VIP 綁定失敗'), unbindVipClient: repositoryError('VIP 解除失敗'),
  listTasks: async () => [], resolveChatRoom: async () => null,
};

afterEach(() => {
  vi.restoreAllMocks();
  setCustomersFacade(null);
  resetClientCategoryCache();
});

const HAN = /\p{Script=Han}/u;

describe('favourite and VIP failure toasts', () => {
  it.each([
    ['favourite on', (page: ReturnType<typeof useCustomersPage>) => page.toggleFavorite('c1', true), 'Could not add to favorites'],
    ['favourite off', (page: ReturnType<typeof useCustomersPage>) => page.toggleFavorite('c1', false), 'Could not remove from favorites'],
    ['VIP on', (page: ReturnType<typeof useCustomersPage>) => page.toggleVip('c1', true), 'Could not mark as VIP'],
    ['VIP off', (page: ReturnType<typeof useCustomersPage>) => page.toggleVip('c1', false), 'Could not remove the VIP mark'],
  ])('%s in English shows catalogue texts only; the repository error goes to the log', async (_name, toggle, title) => {
    setCustomersFacade(failingFacade);
    const error = vi.spyOn(toast, 'error').mockImplementation(() => 0);
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const i18n = createTranslationInstance('en');
    const wrapper = ({ children }: { children: ReactNode }) => <I18nextProvider i18n={i18n}>{children}</I18nextProvider>;
    const { result } = renderHook(() => useCustomersPage({}), { wrapper });
    await waitFor(() => expect(result.current.index.has('c1')).toBe(true));

    await act(async () => {
      await expect(toggle(result.current)).rejects.toMatchObject({ handledToast: true });
    });

    expect(error).toHaveBeenCalledTimes(1);
    const shown = JSON.stringify(error.mock.calls[0]);
    expect(shown).not.toMatch(HAN);
    expect(error.mock.calls[0][0]).toBe(title);
    expect(JSON.stringify(warn.mock.calls.map((call) => call.map(String)))).toMatch(HAN);
  });

  it('a refusal the backend explained shows the backend\'s words under the title', async () => {
    const refused = Object.assign(new Error('VIP 名額已滿'), { msg: ' VIP 名額已滿 ', code: 'VIP_QUOTA' });
    setCustomersFacade({ ...failingFacade, bindVipClient: async () => { throw refused; } });
    const error = vi.spyOn(toast, 'error').mockImplementation(() => 0);
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const i18n = createTranslationInstance('en');
    const wrapper = ({ children }: { children: ReactNode }) => <I18nextProvider i18n={i18n}>{children}</I18nextProvider>;
    const { result } = renderHook(() => useCustomersPage({}), { wrapper });
    await waitFor(() => expect(result.current.index.has('c1')).toBe(true));

    await act(async () => {
      await expect(result.current.toggleVip('c1', true)).rejects.toMatchObject({ handledToast: true });
    });

    expect(error.mock.calls[0]).toEqual(['Could not mark as VIP', { description: 'VIP 名額已滿' }]);
  });
});
