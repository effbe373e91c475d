// The page's one translation instance: created on first use, initialised synchronously with every
// resource, and bound to react-i18next.

import i18next, { type i18n } from 'i18next';
import { initReactI18next } from 'react-i18next';
import { FALLBACK_LANGUAGE, SUPPORTED_LANGUAGES, resolveStartLanguage, type AppLanguage } from './locale';
import { NAMESPACES, resources } from './resources';

export * from './locale';
export { NAMESPACES, type Namespace } from './resources';

export function createTranslationInstance(language: AppLanguage = resolveStartLanguage()): i18n {
  const instance = i18next.createInstance();
  instance.use(initReactI18next);
  void instance.init({
    resources,
    lng: language,
    fallbackLng: FALLBACK_LANGUAGE,
    supportedLngs: [...SUPPORTED_LANGUAGES],
    ns: [...NAMESPACES],
    defaultNS: 'common',
    fallbackNS: 'common',
    // React escapes every text it renders; escaping here as well would show entities to the user.
    // No text is ever handed to the page as HTML.
    interpolation: { escapeValue: false },
    returnNull: false,
    initAsync: false,
  });
  return instance;
}

let shared: i18n | null = null;

export function getTranslationInstance(): i18n {
  if (!shared) {
    shared = createTranslationInstance();
    followInDocument(shared);
  }
  return shared;
}

// The document's language is the interface language: the engine writes the dates and times of form
// fields in that language's order and picks the Chinese glyph forms by it.
function followInDocument(instance: i18n): void {
  if (typeof document === 'undefined') return;
  const apply = (language: string) => {
    document.documentElement.lang = language;
  };
  apply(instance.language);
  instance.on('languageChanged', apply);
}
