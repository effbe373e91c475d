import { beforeEach, describe, expect, it, vi } from 'vitest';
import { toast } from 'sonner';
import type { ChatRoom } from '@/data/records';
import { useChatStore } from '../chat-store';
import { openTeamRoom } from './ComposerSideBar';

vi.mock('sonner', () => ({ toast: vi.fn() }));

const room = (id: string, roomType: ChatRoom['roomType']) => ({ id, roomType }) as ChatRoom;

describe('the team-room button', () => {
  const openWindow = vi.fn(async () => undefined);
  const setActiveWindow = vi.fn();
  beforeEach(() => {
    vi.mocked(toast).mockClear();
    openWindow.mockClear();
    setActiveWindow.mockClear();
    useChatStore.setState({ layoutMode: 'single', openWindow, setActiveWindow });
  });

  it('opens the team room beside the others and makes it active', async () => {
    useChatStore.setState({ rooms: [room('r-svc', 'SERVICES'), room('r-team', 'SERVICE_MEMBER')] });
    openTeamRoom('missing');
    expect(useChatStore.getState().layoutMode).toBe('multi');
    expect(openWindow).toHaveBeenCalledWith('r-team');
    await vi.waitFor(() => expect(setActiveWindow).toHaveBeenCalledWith('r-team'));
    expect(toast).not.toHaveBeenCalled();
  });

  it('says so when the team has no team room, and changes nothing', () => {
    useChatStore.setState({ rooms: [room('r-svc', 'SERVICES')] });
    openTeamRoom('未找到團隊聊天室');
    expect(toast).toHaveBeenCalledWith('未找到團隊聊天室');
    expect(useChatStore.getState().layoutMode).toBe('single');
    expect(openWindow).not.toHaveBeenCalled();
  });
});
