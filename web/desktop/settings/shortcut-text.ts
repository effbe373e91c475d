// A key press as the text of a global shortcut ("Ctrl+Alt+K"): the held modifiers in a fixed
// order, then the key. The key comes from the physical key (`code`), so a shifted or
// layout-translated character ("!" for Shift+1, "å" for Alt+A on a Mac layout) still names the key
// the shortcut facility grabs.

export interface KeyPress {
  key?: string;
  code?: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}

const IGNORED_KEYS = new Set(['Alt', 'Control', 'Meta', 'Shift', 'Backspace', 'Delete', 'Escape', 'Tab']);

// "KeyA" → "A", "Digit1" → "1", "Numpad1" → "Numpad1", "F5" → "F5", "ArrowUp" → "ArrowUp".
function keyOfCode(code: string): string {
  const letter = /^Key([A-Z])$/.exec(code);
  if (letter) return letter[1]!;
  const digit = /^Digit([0-9])$/.exec(code);
  if (digit) return digit[1]!;
  return code;
}

export function shortcutFromKeyPress(event: KeyPress): string | null {
  const key = event.key ?? '';
  const code = event.code ?? '';
  if (!key || IGNORED_KEYS.has(key) || /^(Alt|Control|Meta|Shift|OS)(Left|Right)?$/.test(code)) return null;
  const modifiers = [
    event.ctrlKey && 'Ctrl',
    event.metaKey && 'Command',
    event.altKey && 'Alt',
    event.shiftKey && 'Shift',
  ].filter((part): part is string => Boolean(part));
  if (modifiers.length === 0) return null;
  const name = code ? keyOfCode(code) : key.length === 1 ? key.toUpperCase() : key;
  return [...modifiers, name].join('+');
}
