// Records a global shortcut from the next key press. While recording, key presses anywhere in the
// page are taken before other handlers; presses that belong to an IME composition are left alone.
import { useEffect, useRef, useState } from 'react';
import { shortcutFromKeyPress } from './shortcut-text';

export interface ShortcutRecorderProps {
  value: string;
  label: string;
  recordingText: string;
  resetText: string;
  onRecord(shortcut: string): void;
}

export function ShortcutRecorder({ value, label, recordingText, resetText, onRecord }: ShortcutRecorderProps) {
  const [recording, setRecording] = useState(false);
  const root = useRef<HTMLSpanElement>(null);
  const report = useRef(onRecord);
  report.current = onRecord;

  useEffect(() => {
    if (!recording) return;
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.isComposing || event.keyCode === 229) return;
      event.preventDefault();
      event.stopPropagation();
      if (event.key === 'Escape') {
        setRecording(false);
        return;
      }
      const shortcut = shortcutFromKeyPress(event);
      if (!shortcut) return;
      setRecording(false);
      report.current(shortcut);
    };
    const onPointerDown = (event: PointerEvent) => {
      if (!root.current?.contains(event.target as Node)) setRecording(false);
    };
    window.addEventListener('keydown', onKeyDown, true);
    window.addEventListener('pointerdown', onPointerDown, true);
    return () => {
      window.removeEventListener('keydown', onKeyDown, true);
      window.removeEventListener('pointerdown', onPointerDown, true);
    };
  }, [recording]);

  return (
    <span ref={root} className="inline-flex items-center gap-1">
      <button
        type="button"
        className="min-w-[120px] rounded-md border border-slate-300 px-2 py-1 text-sm"
        aria-label={`${label} ${value}`}
        aria-pressed={recording}
        data-testid="shortcut-recorder"
        onClick={() => setRecording(true)}
      >
        {recording ? recordingText : value}
      </button>
      {!recording && (
        <button
          type="button"
          className="rounded px-1 text-slate-500 hover:text-slate-800"
          aria-label={resetText}
          title={resetText}
          onClick={() => setRecording(true)}
        >
          ×
        </button>
      )}
    </span>
  );
}
