// Tables of backend functions built from the modules that define them.
export type FunctionsOf<T> = { [K in keyof T as T[K] extends (...args: never[]) => unknown ? K : never]: T[K] };

/** The functions a module exports, without its constants and types: a repository's replaceable table. */
export function functionsOf<T extends object>(module: T): FunctionsOf<T> {
  return Object.fromEntries(Object.entries(module).filter(([, value]) => typeof value === 'function')) as FunctionsOf<T>;
}

