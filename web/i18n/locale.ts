// Interface language: the three supported codes, normalisation of any language tag, and the one
// stored choice under "app-locale" (shared by every account on this machine).

export const SUPPORTED_LANGUAGES = ['zh-TW', 'zh-CN', 'en'] as const;
export type AppLanguage = (typeof SUPPORTED_LANGUAGES)[number];

export const FALLBACK_LANGUAGE: AppLanguage = 'zh-TW';
export const LOCALE_STORAGE_KEY = 'app-locale';

export function isAppLanguage(value: string): value is AppLanguage {
  return (SUPPORTED_LANGUAGES as readonly string[]).includes(value);
}

export function normalizeLanguage(tag: string | null | undefined): AppLanguage {
  const lowered = (tag ?? '').toLowerCase().replace('_', '-');
  if (lowered.startsWith('zh-tw') || lowered.startsWith('zh-hant')) return 'zh-TW';
  if (lowered.startsWith('zh')) return 'zh-CN';
  if (lowered.startsWith('en')) return 'en';
  return FALLBACK_LANGUAGE;
}

type ReadableStorage = Pick<Storage, 'getItem'>;
type WritableStorage = Pick<Storage, 'setItem'>;

function defaultStorage(): Storage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    return null; // storage can be refused (privacy settings); treat as nothing stored
  }
}

export function readStoredLanguage(storage: ReadableStorage | null = defaultStorage()): AppLanguage | null {
  const raw = storage?.getItem(LOCALE_STORAGE_KEY)?.trim() ?? '';
  if (!raw) return null;
  return isAppLanguage(raw) ? raw : normalizeLanguage(raw);
}

export function writeStoredLanguage(language: AppLanguage, storage: WritableStorage | null = defaultStorage()): void {
  storage?.setItem(LOCALE_STORAGE_KEY, language);
}

export function resolveStartLanguage(
  storage: ReadableStorage | null = defaultStorage(),
  browserLanguage: string | undefined = typeof navigator === 'undefined' ? undefined : navigator.language,
): AppLanguage {
  return readStoredLanguage(storage) ?? normalizeLanguage(browserLanguage);
}
