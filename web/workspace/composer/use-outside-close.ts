// Closes a popup when the pointer is pressed outside it and outside the button that opened it.
import { useEffect, type RefObject } from 'react';

export function useOutsideClose(open: boolean, close: () => void, ...inside: Array<RefObject<HTMLElement | null>>): void {
  useEffect(() => {
    if (!open) return;
    const onPointerDown = (event: PointerEvent) => {
      const target = event.target as Node | null;
      if (target && inside.some((ref) => ref.current?.contains(target))) return;
      close();
    };
    document.addEventListener('pointerdown', onPointerDown, true);
    return () => document.removeEventListener('pointerdown', onPointerDown, true);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the refs are stable objects; their elements are read at the time of the press.
  }, [open, close]);
}
