// The ten message sounds, in the order the settings list shows them. The clips are packed with
// the pages (the smallest one is inlined into the script by the build).
import sound01 from '@/assets/sounds/01_s.mp3';
import sound02 from '@/assets/sounds/02_s.mp3';
import sound03 from '@/assets/sounds/03_s.mp3';
import sound04 from '@/assets/sounds/04_s.mp3';
import sound05 from '@/assets/sounds/05_s.mp3';
import sound06 from '@/assets/sounds/06_s.mp3';
import sound07 from '@/assets/sounds/07_s.mp3';
import sound08 from '@/assets/sounds/08_s.mp3';
import sound09 from '@/assets/sounds/09_s.mp3';
import sound010 from '@/assets/sounds/010_s.mp3';

export interface SoundEntry {
  id: string;
  label: string;
  source: string;
}

const sources = [sound01, sound02, sound03, sound04, sound05, sound06, sound07, sound08, sound09, sound010];

export const SOUND_CATALOGUE: readonly SoundEntry[] = sources.map((source, index) => ({
  id: `system-${index + 1}`,
  label: `系統提示音效 ${index + 1}`,
  source,
}));

export const DEFAULT_SOUND_ID = 'system-1';

export function isSoundId(id: unknown): id is string {
  return typeof id === 'string' && SOUND_CATALOGUE.some((entry) => entry.id === id);
}

/** The catalogue entry of an id; any other id plays the default sound. */
export function resolveSound(id: unknown): SoundEntry {
  return SOUND_CATALOGUE.find((entry) => entry.id === id) ?? SOUND_CATALOGUE[0]!;
}
