// The messages page with its state kept in local storage per account and team, so the windows come
// back after a restart. A change of account or team starts the page empty under the new key.
import { useCallback, useRef, useState } from 'react';
import type { LayoutMode } from '@/workspace/chat/window-actions';
import { MessagesView, type MessagesViewProps, type SearchColumn } from './MessagesView';
import {
  emptyMessagesViewState, messagesViewStateKey, readMessagesViewState, readSharedLayoutMode, writeMessagesViewState, writeSharedLayoutMode,
  type MessagesViewState,
} from './view-state';

type Props = Omit<MessagesViewProps, 'persistedState' | 'onStateChange'> & {
  accountKey: string | null;
  teamId: string | null;
  /** The page changed the layout mode that it shares with the task view. */
  onLayoutModeChange?(mode: LayoutMode): void;
  search?: SearchColumn;
};

export function StoredMessagesView({ accountKey, teamId, onLayoutModeChange, ...requests }: Props) {
  const key = messagesViewStateKey(accountKey, teamId);
  const [stored, setStored] = useState(() => ({ key, state: readMessagesViewState(key) }));
  const currentKey = useRef(key);
  let state = stored.state;
  if (stored.key !== key) {
    state = emptyMessagesViewState(readSharedLayoutMode());
    writeMessagesViewState(key, state);
    setStored({ key, state });
  }
  currentKey.current = key;
  const modeChanged = useRef(onLayoutModeChange);
  modeChanged.current = onLayoutModeChange;
  const onStateChange = useCallback((next: MessagesViewState) => {
    writeMessagesViewState(currentKey.current, next);
    if (next.layoutMode !== readSharedLayoutMode()) {
      writeSharedLayoutMode(next.layoutMode);
      modeChanged.current?.(next.layoutMode);
    }
    setStored({ key: currentKey.current, state: next });
  }, []);
  return <MessagesView {...requests} persistedState={state} onStateChange={onStateChange} />;
}
