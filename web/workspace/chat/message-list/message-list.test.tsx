import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ChatMessage, RoomMember } from '@/data/records';
import { createTranslationInstance } from '@/i18n';
import { buildListItems, buildRows, type Identity } from './list-items';
import { MessageList } from './MessageList';

const ME: Identity = { ids: new Set(['me-1']), name: '小王' };
const T0 = new Date(2026, 11, 16, 9, 5).getTime();
const TEXTS = { today: '今天', yesterday: '昨天', systemSender: '系统', deletedOriginal: '原消息已删除', card: '[卡片]' };

const message = (id: string, patch: Partial<ChatMessage> = {}): ChatMessage => ({
  id, roomId: 'r1', sender: 'customer', senderId: 'c1', senderName: 'Amy', type: 'text', text: id, createdAt: T0, status: 'sent', sequence: 10, ...patch,
});

const customer: RoomMember = {
  id: null, memberId: 'c1', openId: null, type: 'room', roomId: 'r1', tenantId: null, serviceNumberId: null, status: 'Enable', privilege: null,
  lastReadSequence: 10, lastReceivedSequence: 10, firstSequence: null, userInfo: null,
};

function draw(messages: ChatMessage[], actions = {}) {
  const context = { roomType: 'SERVICES', roomOwnerId: 'c1', currentUserIds: ME.ids, currentUserName: ME.name };
  const rows = buildRows(buildListItems(messages, context, ME, [], TEXTS), null, new Date(T0), TEXTS);
  return render(
    <I18nextProvider i18n={createTranslationInstance('zh-CN')}>
      <div style={{ height: 600 }}>
        <MessageList listKey="r1" rows={rows} roomType="SERVICES" currentUserIds={ME.ids} members={[customer]} actions={actions} />
      </div>
    </I18nextProvider>,
  );
}

afterEach(cleanup);

describe('message rows', () => {
  it('a failed own message offers delete and resend to the window', () => {
    const onDelete = vi.fn();
    const onResend = vi.fn();
    draw([message('mine', { senderId: 'me-1', sender: 'me', status: 'failed' })], { onDelete, onResend });
    const failed = screen.getByTestId('message-list-failed');
    expect(failed).toHaveTextContent('发送失败');
    fireEvent.click(within(failed).getByText('删除'));
    fireEvent.click(within(failed).getByText('重发'));
    expect(onDelete.mock.calls[0][0]).toMatchObject({ id: 'mine' });
    expect(onResend.mock.calls[0][0]).toMatchObject({ id: 'mine' });
  });

  it('shows the day, the time, the read dot of the customer and the deleted original of a reply', () => {
    draw([message('hello'), message('answer', { senderId: 'me-1', sender: 'me', replyToId: 'gone', createdAt: T0 + 60000 })]);
    expect(screen.getByTestId('message-list-date')).toHaveTextContent('今天');
    expect(screen.getAllByText('09:05').length).toBeGreaterThan(0);
    expect(screen.getByTestId('message-list-read-dots')).toHaveAttribute('title', '对方已读');
    expect(screen.getByTestId('message-list-reply')).toHaveTextContent('原消息已删除');
    // One avatar: the customer's; own messages have none.
    expect(screen.getAllByTestId('message-list-avatar')).toHaveLength(1);
  });

  it('draws each kind of message', () => {
    draw([
      message('sys', { type: 'system', sender: 'system', text: '服务开始' }),
      message('file', { type: 'file', attachment: { fileName: 'a-very-long-quarterly-report-final.pdf', fileSize: 2048 } }),
      message('voice', { type: 'voice', attachment: { fileUrl: 'https://x/v.mp3', duration: 60 } }),
      message('img', { type: 'image', attachment: { fileUrl: 'https://x/a.png', width: 100, height: 1000 } }),
    ]);
    expect(screen.getByTestId('message-list-pill')).toHaveTextContent('服务开始');
    expect(screen.getByTestId('message-list-file')).toHaveTextContent('PDFa-very-long-quarte...pdf2.0 KB');
    expect(screen.getByTestId('message-list-voice')).toHaveStyle({ width: '240px' });
    expect(screen.getByTestId('message-list-image')).toHaveStyle({ width: '168px', height: '720px' });
  });
});
