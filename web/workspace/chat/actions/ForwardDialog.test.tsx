import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeAll, describe, expect, it, beforeEach, vi } from 'vitest';
import type { ChatRoom } from '@/data/records';
import { createTranslationInstance } from '@/i18n';
import { ForwardDialog } from './ForwardDialog';
import { readForwardHistory, withForwardedTargets } from './forward-history';
import type { ForwardOne } from './forward-run';

const i18n = createTranslationInstance('zh-TW');
afterEach(cleanup);
// jsdom lays nothing out: give elements a size so the virtual list draws its rows.
beforeAll(() => {
  for (const side of ['clientHeight', 'clientWidth'] as const) Object.defineProperty(HTMLElement.prototype, side, { configurable: true, get: () => 400 });
});
beforeEach(() => localStorage.clear());

const room = (id: string, name: string): ChatRoom => ({ id, name, roomType: 'SERVICES', lastMessage: '{"type":"Text","content":"{\\"text\\":\\"最後一句\\"}"}' }) as ChatRoom;
const rooms = [room('r1', '王小明'), room('r2', '陳大文'), room('r3', '林小美'), room('r4', 'Amy')];

function renderDialog(forward: ForwardOne, onForwarded = vi.fn(), onOpenChange = vi.fn()) {
  render(
    <I18nextProvider i18n={i18n}>
      <ForwardDialog
        open
        onOpenChange={onOpenChange}
        messageId="m1"
        fallbackFor={(roomId) => ({ roomId, type: 'text', text: '你好' })}
        loadSources={async () => ({ chatrooms: rooms, lineGroups: [], tasks: [] })}
        forward={forward}
        onForwarded={onForwarded}
      />
    </I18nextProvider>,
  );
  return { onForwarded, onOpenChange };
}

const pick = (name: string) => fireEvent.click(screen.getAllByTestId('forward-dialog-target').find((el) => el.textContent?.includes(name))!);

describe('ForwardDialog', () => {
  it('forwards to three rooms with one failing: two recorded and gone, the failed one stays picked, and a retry sends only it', async () => {
    let failR2 = true;
    const forward = vi.fn<ForwardOne>(async ({ roomId }) => {
      if (roomId === 'r2' && failR2) throw new Error('聊天室已解散');
    });
    const { onForwarded, onOpenChange } = renderDialog(forward);
    await waitFor(() => expect(screen.getAllByTestId('forward-dialog-target')).toHaveLength(4));
    pick('王小明');
    pick('陳大文');
    pick('林小美');
    expect(screen.getByTestId('forward-dialog-chips')).toHaveTextContent('已選 3 個');
    await act(async () => fireEvent.click(screen.getByTestId('forward-dialog-submit')));
    expect(forward.mock.calls.map(([input]) => input.roomId)).toEqual(['r1', 'r2', 'r3']);
    expect(readForwardHistory().map((e) => e.targetId).sort()).toEqual(['r1', 'r3']);
    expect(screen.getAllByTestId('forward-dialog-chip').map((c) => c.textContent)).toEqual(['陳大文']);
    expect(screen.getByTestId('forward-dialog-error')).toHaveTextContent('聊天室已解散');
    expect(onOpenChange).not.toHaveBeenCalledWith(false);

    failR2 = false;
    await act(async () => fireEvent.click(screen.getByTestId('forward-dialog-submit')));
    expect(forward.mock.calls.map(([input]) => input.roomId)).toEqual(['r1', 'r2', 'r3', 'r2']);
    expect(onOpenChange).toHaveBeenCalledWith(false);
    expect(onForwarded.mock.calls[0]![0].map((t: { id: string }) => t.id)).toEqual(['r2']);
    expect(readForwardHistory()[0]!.targetId).toBe('r2');
  });

  it('shows recent targets first and filters by name ignoring case', async () => {
    localStorage.setItem('chat.forwardHistory', JSON.stringify(withForwardedTargets([], 'm0', [{ type: 'chatroom', id: 'r3' }], 5)));
    renderDialog(vi.fn());
    await waitFor(() => expect(screen.getByTestId('forward-dialog-recent')).toHaveTextContent('林小美'));
    expect(screen.getByTestId('forward-dialog-list')).not.toHaveTextContent('林小美');
    fireEvent.change(screen.getByTestId('forward-dialog-search'), { target: { value: 'amy' } });
    expect(screen.queryByTestId('forward-dialog-recent')).toBeNull();
    expect(screen.getAllByTestId('forward-dialog-target').map((el) => el.dataset.targetKey)).toEqual(['chatroom:r4']);
    fireEvent.change(screen.getByTestId('forward-dialog-search'), { target: { value: 'zzz' } });
    expect(screen.getByTestId('forward-dialog')).toHaveTextContent('沒有匹配的聊天室');
  });
});
