import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, describe, expect, it } from 'vitest';
import { createTranslationInstance } from '@/i18n';
import { messageOf } from '../testing/scripted-chat-data';
import { withScriptedChatStore } from '../testing/scripted-store';
import { RoomMessageList } from './RoomMessageList';

const i18n = createTranslationInstance('zh-TW');
const scriptedStore = withScriptedChatStore();
afterEach(cleanup);

const show = () =>
  render(
    <I18nextProvider i18n={i18n}>
      <RoomMessageList roomId="r1" active />
    </I18nextProvider>,
  );

describe('a room before it has messages to show', () => {
  it('says the first page is loading until it comes, then shows the messages', async () => {
    const scripted = scriptedStore();
    let answer!: () => void;
    const held = new Promise<void>((resolve) => (answer = resolve));
    const list = scripted.data.chat.listRoomMessages;
    scripted.data.chat.listRoomMessages = async (...args: Parameters<typeof list>) => {
      await held;
      return list(...args);
    };
    scripted.script.remoteMessages.r1 = [messageOf('m1', { roomId: 'r1', text: '您好' })];
    show();
    expect(await screen.findByText('消息載入中...')).toBeTruthy();
    answer();
    await screen.findByText('您好');
    expect(screen.queryByText('消息載入中...')).toBeNull();
  });

  it('says a failing first page failed with its reason, and the retry loads the messages', async () => {
    const scripted = scriptedStore();
    const list = scripted.data.chat.listRoomMessages;
    scripted.data.chat.listRoomMessages = async () => {
      throw new Error('服務暫時無法使用');
    };
    show();
    expect(await screen.findByText('載入聊天室消息失敗')).toBeTruthy();
    expect(screen.getByText('服務暫時無法使用')).toBeTruthy();
    scripted.data.chat.listRoomMessages = list;
    scripted.script.remoteMessages.r1 = [messageOf('m1', { roomId: 'r1', text: '您好' })];
    fireEvent.click(screen.getByText('重試'));
    await screen.findByText('您好');
    expect(screen.queryByText('載入聊天室消息失敗')).toBeNull();
  });

  it('says a room without messages has none', async () => {
    scriptedStore().script.remoteMessages.r1 = [];
    show();
    expect(await screen.findByText('暫無消息')).toBeTruthy();
  });
});
