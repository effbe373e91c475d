// All translation texts, packed into the application script: one JSON file per language and namespace.

import type { Resource, ResourceLanguage } from 'i18next';
import { SUPPORTED_LANGUAGES } from './locale';

export const NAMESPACES = [
  'common',
  'layout',
  'auth',
  'chat',
  'widget',
  'tasks',
  'search',
  'todos',
  'nubo',
  'crm',
  'tenant',
  'devtools',
] as const;
export type Namespace = (typeof NAMESPACES)[number];

const files = import.meta.glob<Record<string, unknown>>('./locales/*/*.json', { eager: true, import: 'default' });

function buildResources(): Resource {
  const resources: Resource = {};
  for (const language of SUPPORTED_LANGUAGES) {
    const perNamespace: ResourceLanguage = {};
    for (const ns of NAMESPACES) {
      const texts = files[`./locales/${language}/${ns}.json`];
      if (!texts) throw new Error(`translation file missing: ${language}/${ns}`);
      perNamespace[ns] = texts as ResourceLanguage[string];
    }
    resources[language] = perNamespace;
  }
  return resources;
}

export const resources: Resource = buildResources();

/** Every leaf of a nested text object as a dotted key. */
export function flattenKeys(node: unknown, prefix = ''): string[] {
  if (node === null || typeof node !== 'object') return [prefix];
  return Object.entries(node as Record<string, unknown>).flatMap(([key, child]) =>
    flattenKeys(child, prefix ? `${prefix}.${key}` : key),
  );
}
