import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { TaskItem } from '@/data/records';
import { createTranslationInstance } from '@/i18n';
import { TaskRoomList } from './TaskRoomList';

vi.mock('./task-lookups', () => ({
  listTaskMemberCandidates: async () => [{ id: 'e7', accountId: 'acc-7', name: '林秘書', avatar: '', role: 'member' }],
}));

const i18n = createTranslationInstance('zh-TW');
afterEach(cleanup);
// The list draws only the cards in sight: the page has room for a few here.
beforeEach(() => {
  vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(800);
  vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockReturnValue(375);
});

const task = (id: string, fields: Partial<TaskItem> = {}): TaskItem => ({
  id, taskRoomId: `room-${id}`, businessId: id, taskNumber: 1, taskName: `任務 ${id}`, description: '', status: 'in_progress',
  createdAt: new Date(), lastUpdateTime: new Date(), unreadCount: 0, isPinned: false, isUrgent: false, messages: [], ...fields,
});

const list = (tasks: TaskItem[], handlers: Record<string, (id: string) => void> = {}) =>
  render(<I18nextProvider i18n={i18n}><TaskRoomList tasks={tasks} onTaskClick={handlers.click ?? (() => undefined)} {...handlers} /></I18nextProvider>);

describe('TaskRoomList', () => {
  it('shows the placeholder without tasks', () => {
    list([]);
    expect(screen.getByTestId('task-room-list-empty')).toHaveTextContent('暫無任務聊天室');
  });

  it('keeps completed tasks behind the footer button with its unread dot, and pins only in the open pane', () => {
    list([
      task('a', { isPinned: true, customerName: '  ', lastMessageRaw: '{"type":"Text","content":"{\\"text\\":\\"你好\\"}","senderId":"e7"}' }),
      task('b'),
      task('done', { status: 'completed', unreadCount: 120, isPinned: true }),
    ]);
    const cards = () => screen.getAllByTestId('task-card');
    expect(cards().map((c) => c.dataset.taskId)).toEqual(['a', 'b']);
    expect(within(cards()[0]!).getByTestId('task-card-pin')).toBeInTheDocument();
    expect(cards()[0]).toHaveTextContent('客戶 未知客戶');
    expect(screen.getByTestId('task-room-list-completed-dot')).toBeInTheDocument();
    fireEvent.click(screen.getByTestId('task-room-list-completed-toggle'));
    const done = cards()[2]!;
    expect(within(done).getByTestId('task-card-unread')).toHaveTextContent('99+');
    expect(within(done).queryByTestId('task-card-pin')).toBeNull();
  });

  it('opens the completed pane by itself when nothing is in progress', async () => {
    list([task('done', { status: 'completed' })]);
    await waitFor(() => expect(screen.getAllByTestId('task-card')).toHaveLength(1));
    expect(screen.getByTestId('task-room-list-completed-toggle')).toHaveTextContent('已完成 (1)');
  });

  it('calls the card click with the id, and has no menu without handlers', () => {
    const click = vi.fn();
    list([task('a')], { click });
    fireEvent.pointerEnter(screen.getByTestId('task-card'));
    expect(screen.queryByTestId('task-card-more')).toBeNull();
    fireEvent.click(screen.getByTestId('task-card'));
    expect(click).toHaveBeenCalledWith('a');
  });
});
