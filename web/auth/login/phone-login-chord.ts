// Command/Control + Alt + Shift + 9 reveals the phone login where the build hides it.
export interface ChordEvent {
  metaKey: boolean;
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
  code: string;
  key: string;
  keyCode?: number;
}

export function isPhoneLoginChord(e: ChordEvent): boolean {
  if (!(e.metaKey || e.ctrlKey) || !e.altKey || !e.shiftKey) return false;
  return (
    e.code === 'Digit9' || e.code === 'Numpad9' || e.key === '9' || e.key === '(' || e.keyCode === 57 || e.keyCode === 105
  );
}
