// Tagged console lines. Through the console mirror they also reach the native log.

export interface Logger {
  debug(...args: unknown[]): void;
  info(...args: unknown[]): void;
  warn(...args: unknown[]): void;
  error(...args: unknown[]): void;
}

export function createLogger(tag: string): Logger {
  const label = tag.trim() || '[App]';
  return {
    debug: (...args) => console.debug(label, ...args),
    info: (...args) => console.info(label, ...args),
    warn: (...args) => console.warn(label, ...args),
    error: (...args) => console.error(label, ...args),
  };
}
