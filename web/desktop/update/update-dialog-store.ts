// The update dialog's one piece of state: open or not, and what it offers.
import { createStore } from 'zustand/vanilla';
import type { UpdatePromptPayload } from './version-rules';

export interface UpdateDialogState {
  isOpen: boolean;
  payload: UpdatePromptPayload | null;
}

export const updateDialogStore = createStore<UpdateDialogState>(() => ({ isOpen: false, payload: null }));

export const openUpdateDialog = (payload: UpdatePromptPayload) => updateDialogStore.setState({ isOpen: true, payload });
export const closeUpdateDialog = () => updateDialogStore.setState({ isOpen: false, payload: null });
