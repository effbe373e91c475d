import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createTranslationInstance } from '@/i18n';
import { TenantAdminView, type TenantAdminViewProps } from './TenantAdminView';
import type { Privilege } from './admin-tabs';

const state = vi.hoisted(() => ({ privilege: 'Owner' as Privilege | undefined, prefetched: [] as string[] }));

vi.mock('./use-admin-team', () => ({
  useAdminTeam: () => ({ tenantId: 't1', serviceNumberId: 'sn-1', selfIds: ['e1'], role: 'owner' }),
  usePrivilege: () => state.privilege,
}));
vi.mock('./pages/service/service-cache', () => ({ prefetchServiceSettings: (source: { serviceNumberId: string }) => state.prefetched.push(source.serviceNumberId) }));
vi.mock('./admin-pages', () => {
  const page = (id: string) => () => <p data-testid="admin-page">{id}</p>;
  return { ADMIN_PAGES: Object.fromEntries(['settings', 'service', 'channels', 'webchat', 'entry', 'robot', 'quota', 'broadcast', 'tags'].map((id) => [id, page(id)])) };
});

const i18n = createTranslationInstance('zh-TW');

beforeEach(() => {
  state.privilege = 'Owner';
  state.prefetched = [];
  // jsdom lays nothing out: every tab is narrow and the strip wide, so all tabs show.
  vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
    const width = this.dataset.measureTab !== undefined ? 60 : this.dataset.measureOverflow !== undefined ? 20 : 4000;
    return { width, height: 20, x: 0, y: 0, left: 0, top: 0, right: width, bottom: 20, toJSON: () => ({}) } as DOMRect;
  });
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const show = (props: TenantAdminViewProps = {}) =>
  render(
    <I18nextProvider i18n={i18n}>
      <TenantAdminView {...props} />
    </I18nextProvider>,
  );
const shownTab = () => screen.getByTestId('tenant-management').dataset.activeTab;

describe('the administration frame', () => {
  it('switches the right panel between large and medium with one button, only when the container offers it', () => {
    const choose = vi.fn();
    const { rerender } = show({ panelWidthPreference: 'large', onPanelWidthPreferenceChange: choose });
    const group = screen.getByRole('group', { name: '聊天右欄寬度' });
    expect(group).toContainElement(screen.getByRole('button', { name: '縮小右欄' }));
    fireEvent.click(screen.getByRole('button', { name: '縮小右欄' }));
    expect(choose).toHaveBeenLastCalledWith('medium');
    rerender(
      <I18nextProvider i18n={i18n}>
        <TenantAdminView panelWidthPreference="medium" onPanelWidthPreferenceChange={choose} />
      </I18nextProvider>,
    );
    fireEvent.click(screen.getByRole('button', { name: '放大右欄' }));
    expect(choose).toHaveBeenLastCalledWith('large');
    cleanup();
    show({ panelWidthPreference: 'large' });
    expect(screen.queryByRole('group', { name: '聊天右欄寬度' })).toBeNull();
  });

  it('shows a mini-app tab beside the native ones, reports the choice, and closes it back to the home tab', () => {
    const onNuboTabActivate = vi.fn();
    const onExtraTabActivate = vi.fn();
    const onNuboTabCloseById = vi.fn();
    show({
      defaultActiveTab: 'quota',
      nuboTabs: [{ id: 'app-1', label: '團隊名片', content: <p data-testid="app-content">app-1</p> }],
      extraTabs: [{ id: 'notes', label: '備忘', content: <p data-testid="extra-content">notes</p> }],
      onNuboTabActivate, onExtraTabActivate, onNuboTabCloseById,
    });
    expect(shownTab()).toBe('quota');
    fireEvent.click(screen.getByTestId('tenant-management-tab-nubo-app-1'));
    expect(shownTab()).toBe('nubo:app-1');
    expect(screen.getByTestId('app-content')).toBeInTheDocument();
    expect(screen.queryByTestId('admin-page')).toBeNull();
    expect([onNuboTabActivate.mock.lastCall, onExtraTabActivate.mock.lastCall]).toEqual([['app-1'], [null]]);

    fireEvent.click(screen.getByTestId('tenant-management-tab-extra-notes'));
    expect(screen.getByTestId('extra-content')).toBeInTheDocument();
    expect([onNuboTabActivate.mock.lastCall, onExtraTabActivate.mock.lastCall]).toEqual([[null], ['notes']]);
    // The container's own tabs do not close; a mini-app's does, and the home tab shows.
    expect(screen.queryByTestId('tenant-management-tab-extra-notes-close')).toBeNull();
    fireEvent.click(screen.getByTestId('tenant-management-tab-nubo-close-app-1'));
    expect(onNuboTabCloseById).toHaveBeenCalledWith('app-1');
    expect(shownTab()).toBe('settings');
    expect(screen.getByTestId('admin-page')).toHaveTextContent('settings');
  });

  it('opens on the tab the container made active, and a plain member never sees a native tab beyond home', () => {
    state.privilege = 'Common';
    show({ activeNuboTabId: 'app-1', nuboTabs: [{ id: 'app-1', label: '團隊名片', content: <p data-testid="app-content" /> }], defaultActiveTab: 'quota' });
    expect(shownTab()).toBe('nubo:app-1');
    expect(screen.queryByTestId('tenant-management-tab-quota')).toBeNull();
    fireEvent.click(screen.getByTestId('tenant-management-tab-settings'));
    expect(screen.getByTestId('admin-page')).toHaveTextContent('settings');
  });

  it('reads the service settings ahead once the user is known to administer the team, and when the pointer or focus comes to the service tab', async () => {
    show();
    await waitFor(() => expect(state.prefetched).toEqual(['sn-1']));
    fireEvent.pointerEnter(screen.getByTestId('tenant-management-tab-service'));
    fireEvent.focus(screen.getByTestId('tenant-management-tab-service'));
    fireEvent.pointerEnter(screen.getByTestId('tenant-management-tab-quota'));
    expect(state.prefetched).toEqual(['sn-1', 'sn-1', 'sn-1']);
    // While the privilege is being read, the owner role shows every tab but nothing is read ahead: the
    // member list may still say plain member.
    for (const privilege of ['Common', undefined] as const) {
      cleanup();
      state.prefetched = [];
      state.privilege = privilege;
      show();
      if (privilege === undefined) fireEvent.pointerEnter(screen.getByTestId('tenant-management-tab-service'));
      expect(state.prefetched).toEqual([]);
    }
  });
});
