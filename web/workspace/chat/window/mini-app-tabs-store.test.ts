import { beforeEach, describe, expect, it } from 'vitest';
import { installChatData } from '../chat-data';
import { resetChatStore, useChatStore } from '../chat-store';
import { scriptedChatData } from '../testing/scripted-chat-data';
import { changeRoomEmbed, changeRoomMiniAppTabs, embedShows, profileShows, roomEmbed, roomProfileApp, setRoomProfileApp, useMiniAppTabStore } from './mini-app-tabs-store';

const state = () => useMiniAppTabStore.getState();

beforeEach(() => {
  const scripted = scriptedChatData();
  installChatData(() => scripted.data);
  resetChatStore();
  useMiniAppTabStore.setState({ byRoom: {}, embeds: {}, profileApps: {} });
  useChatStore.setState({ openWindows: ['r1', 'r2'] });
});

describe('what a room\'s window shows again when it comes back', () => {
  it.each([
    ['closed', { open: false, chosen: 'app-1' }, false],
    ['open on the app', { open: true, chosen: 'app-1' }, true],
    ['open on another app', { open: true, chosen: 'app-2' }, false],
    ['open with none chosen yet', { open: true, chosen: null }, false],
  ])('the embed panel %s keeps app-1: %s', (_, embed, kept) => {
    changeRoomEmbed('r1', embed);
    expect(embedShows('r1', 'app-1')).toBe(kept);
    expect(embedShows('r2', 'app-1')).toBe(false);
  });

  it('the customer profile keeps the app whose tab it was left on, until one of its own is chosen', () => {
    setRoomProfileApp('r1', 'app-1');
    expect([profileShows('r1', 'app-1'), profileShows('r1', 'app-2'), profileShows('r2', 'app-1')]).toEqual([true, false, false]);
    setRoomProfileApp('r1', null);
    expect(profileShows('r1', 'app-1')).toBe(false);
    expect(state().profileApps).toEqual({});
  });

  it('a closed window takes its tabs, embed panel and profile tab; the other window keeps its own', () => {
    for (const room of ['r1', 'r2']) {
      changeRoomMiniAppTabs(room, () => [{ appId: 'app-1', title: 'one', placement: 'Toolbar' }]);
      changeRoomEmbed(room, { open: true, chosen: 'app-2' });
      setRoomProfileApp(room, 'app-3');
    }
    useChatStore.setState({ openWindows: ['r2'] });
    expect(Object.keys(state().byRoom)).toEqual(['r2']);
    expect([roomEmbed(state(), 'r1'), roomEmbed(state(), 'r2')]).toEqual([{ open: false, chosen: null }, { open: true, chosen: 'app-2' }]);
    expect([roomProfileApp(state(), 'r1'), roomProfileApp(state(), 'r2')]).toEqual([null, 'app-3']);
  });
});
