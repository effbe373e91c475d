// Pull to refresh as a state machine fed with pointer positions and times, so the gesture's rules
// hold the same for mouse, pen and touch and can be checked without a real pointer.

export const PULL_HOLD_MS = 300;
export const PULL_CANCEL_PX = 8;
export const PULL_RATIO = 0.6;
export const PULL_MAX_PX = 96;
export const PULL_TRIGGER_PX = 72;

export type PullState =
  | { phase: 'idle' }
  | { phase: 'pressed'; x: number; y: number; at: number }
  | { phase: 'pulling'; y: number; distance: number };

export const PULL_IDLE: PullState = { phase: 'idle' };

/** A press counts only at the top of the list and with no row menu open. */
export function pullPress(atTop: boolean, menuOpen: boolean, x: number, y: number, at: number): PullState {
  return atTop && !menuOpen ? { phase: 'pressed', x, y, at } : PULL_IDLE;
}

export function pullMove(state: PullState, x: number, y: number, at: number): PullState {
  if (state.phase === 'idle') return state;
  if (state.phase === 'pressed') {
    const held = at - state.at >= PULL_HOLD_MS;
    if (!held) return Math.hypot(x - state.x, y - state.y) > PULL_CANCEL_PX ? PULL_IDLE : state;
    return { phase: 'pulling', y: state.y, distance: pullDistance(y - state.y) };
  }
  return { ...state, distance: pullDistance(y - state.y) };
}

function pullDistance(dy: number): number {
  return Math.min(PULL_MAX_PX, Math.max(0, dy * PULL_RATIO));
}

/** Letting go: whether the list refreshes. */
export function pullRelease(state: PullState): boolean {
  return state.phase === 'pulling' && state.distance >= PULL_TRIGGER_PX;
}

export const pullDistanceOf = (state: PullState): number => (state.phase === 'pulling' ? state.distance : 0);

export type PullLabel = 'list.refreshing' | 'list.releaseToRefresh' | 'list.pullToRefresh';

export function pullLabel(distance: number, refreshing: boolean): PullLabel {
  if (refreshing) return 'list.refreshing';
  return distance >= PULL_TRIGGER_PX ? 'list.releaseToRefresh' : 'list.pullToRefresh';
}
