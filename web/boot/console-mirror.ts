// The page's console, mirrored into a ring of recent entries and into the native log.

import { errorText } from './error-text';
import { redactText, redactingReplacer } from './redact';
import type { NativeInvoke } from '@/shell/shell';

export type LogLevel = 'debug' | 'info' | 'warn' | 'error';

export interface LogEntry {
  level: LogLevel;
  message: string;
  timestamp: number;
}

export const RING_SIZE = 200;

const CONSOLE_LEVELS = { log: 'info', debug: 'debug', info: 'info', warn: 'warn', error: 'error' } as const;
type ConsoleMethod = keyof typeof CONSOLE_LEVELS;
export type ConsoleLike = Record<ConsoleMethod, (...args: unknown[]) => void>;

export function describeArgument(value: unknown): string {
  if (value instanceof Error) return errorText(value);
  if (typeof value === 'string') return value;
  if (value === null || value === undefined || typeof value === 'number' || typeof value === 'boolean') return String(value);
  try {
    const json = JSON.stringify(value, redactingReplacer);
    if (json !== undefined) return json;
  } catch {
    // circular structures and big integers: fall through to the text form
  }
  return String(value);
}

export interface ConsoleMirrorOptions {
  console: ConsoleLike;
  invoke: NativeInvoke;
  isDesktopShell: () => boolean;
  now?: () => number;
}

export interface ConsoleMirror {
  /** Replaces the console methods; a second call does nothing. */
  install(): void;
  /** Keeps one entry and sends it to the native log, without going through the console. */
  record(level: LogLevel, args: readonly unknown[]): void;
  entries(): readonly LogEntry[];
}

export function createConsoleMirror(options: ConsoleMirrorOptions): ConsoleMirror {
  const target = options.console;
  const now = options.now ?? Date.now;
  const ring: LogEntry[] = [];
  let installed = false;
  // The console's own warn: a failure of the native log is reported here and never mirrored again.
  let warnQuietly = target.warn.bind(target);

  const sendToNative = (entry: LogEntry) => {
    const report = (error: unknown) => warnQuietly('[Logger] 後端日誌寫入失敗：', error);
    try {
      options.invoke<null>('log_frontend', { ...entry }).catch(report);
    } catch (error) {
      report(error);
    }
  };

  const record = (level: LogLevel, args: readonly unknown[]) => {
    const entry: LogEntry = { level, message: redactText(args.map(describeArgument).join(' ')), timestamp: now() };
    ring.push(entry);
    if (ring.length > RING_SIZE) ring.splice(0, ring.length - RING_SIZE);
    if (options.isDesktopShell()) sendToNative(entry);
  };

  const install = () => {
    if (installed) return;
    installed = true;
    warnQuietly = target.warn.bind(target);
    for (const method of Object.keys(CONSOLE_LEVELS) as ConsoleMethod[]) {
      const original = target[method].bind(target);
      target[method] = (...args: unknown[]) => {
        original(...args);
        record(CONSOLE_LEVELS[method], args);
      };
    }
  };

  return { install, record, entries: () => ring.slice() };
}
