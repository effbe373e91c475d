// The host of a tab strip (the chat window's right panel) moves to one of its own tabs or a mini-app tab by
// naming it active. Only a new activation counts: the strip's own choices since then stand until the host
// names another one.
import { useEffect, useRef } from 'react';
import { extraTabId, nuboTabId } from './home-tabs';

/** Calls `activate` with the strip's id of the tab the host newly names active (its own tab first). */
export function useHostActivation(activeExtraTabId: string | null | undefined, activeNuboTabId: string | null | undefined, activate: (id: string) => void): void {
  const latest = useRef(activate);
  latest.current = activate;
  useEffect(() => {
    const id = activeExtraTabId ? extraTabId(activeExtraTabId) : activeNuboTabId ? nuboTabId(activeNuboTabId) : null;
    if (id) latest.current(id);
  }, [activeExtraTabId, activeNuboTabId]);
}
