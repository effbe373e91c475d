// The pull gesture on the list's scroll area, with pointer events (mouse, pen and touch alike).
import { useCallback, useRef, useState, type PointerEvent } from 'react';
import { PULL_IDLE, pullDistanceOf, pullMove, pullPress, pullRelease, type PullState } from './pull-to-refresh';

export interface PullToRefresh {
  distance: number;
  refreshing: boolean;
  handlers: {
    onPointerDown(event: PointerEvent<HTMLElement>): void;
    onPointerMove(event: PointerEvent<HTMLElement>): void;
    onPointerUp(): void;
    onPointerCancel(): void;
  };
}

export function usePullToRefresh(options: { atTop(): boolean; menuOpen: boolean; refresh(): Promise<void> }): PullToRefresh {
  const state = useRef<PullState>(PULL_IDLE);
  const [distance, setDistance] = useState(0);
  const [refreshing, setRefreshing] = useState(false);
  const { atTop, menuOpen, refresh } = options;

  const update = (next: PullState) => {
    state.current = next;
    setDistance(pullDistanceOf(next));
  };

  const release = useCallback(() => {
    const run = pullRelease(state.current) && !refreshing;
    update(PULL_IDLE);
    if (!run) return;
    setRefreshing(true);
    void refresh()
      .catch((error: unknown) => console.warn('[ChatRoomList]', 'pull to refresh failed', error))
      .finally(() => setRefreshing(false));
  }, [refresh, refreshing]);

  return {
    distance,
    refreshing,
    handlers: {
      onPointerDown: (event) => {
        if (event.button !== 0) return;
        update(pullPress(atTop(), menuOpen, event.clientX, event.clientY, event.timeStamp));
      },
      onPointerMove: (event) => {
        if (state.current.phase === 'idle') return;
        update(pullMove(state.current, event.clientX, event.clientY, event.timeStamp));
      },
      onPointerUp: release,
      onPointerCancel: () => update(PULL_IDLE),
    },
  };
}
