// The system's WebChat themes: the choices offered (the saved source theme first when the list lacks it)
// and the theme a chosen entry stands for, read from whichever JSON the entry carries.
import { isObj, text, type Obj } from '@/utilities/values';
import { themeOf, type ThemeConfig } from './theme-config';

export interface ThemeChoice {
  id: string;
  name: string;
}

/** The listed themes with an id; a saved source theme missing from the list comes first (its name, else its id). */
export function themeChoicesOf(items: unknown[], sourceId: string, sourceName: string): ThemeChoice[] {
  const listed = items.filter(isObj).flatMap((item) => {
    const id = text(item.id)?.trim();
    return id ? [{ id, name: text(item.name)?.trim() ?? id }] : [];
  });
  if (!sourceId || listed.some((c) => c.id === sourceId)) return listed;
  return [{ id: sourceId, name: sourceName.trim() || sourceId }, ...listed];
}

/** A JSON value given as text or as an object; anything else counts as absent. */
function jsonObject(value: unknown): Obj | undefined {
  if (isObj(value)) return value;
  if (typeof value !== 'string' || !value.trim()) return undefined;
  try {
    const parsed: unknown = JSON.parse(value);
    return isObj(parsed) ? parsed : undefined;
  } catch {
    return undefined;
  }
}

/**
 * What choosing theme `id` sets: its whole theme (the fields of `configJson`, else `config`, else `themeJson`,
 * over the defaults, its other fields kept as read) and its name; an id the backend does not know is a theme of defaults named by its id.
 */
export function chosenTheme(id: string, item: unknown): { theme: ThemeConfig; raw: Obj; id: string; name: string } {
  const entry = isObj(item) ? item : {};
  const config = jsonObject(entry.configJson) ?? jsonObject(entry.config) ?? jsonObject(entry.themeJson) ?? {};
  return { theme: themeOf(config), raw: config, id, name: text(entry.name)?.trim() ?? id };
}
