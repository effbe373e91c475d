// The screen-capture tool's settings, shared by every chat window: the command path and the user's consent
// to the tool's licence. Read when a chat window opens, written back on every change.
import { buildSettings, setting } from '@/transport/buildSettings';

export const SCREENSHOT_SETTINGS_KEY = 'screenshot.settings';

/** Where a user installs the tool by hand when the download fails. */
export const FLAMESHOT_RELEASES_URL = setting(buildSettings, 'VITE_KOVA_FLAMESHOT_RELEASES_URL') ?? 'https://github.com/flameshot-org/flameshot/releases';

export interface ScreenshotSettings {
  flameshotPath: string;
  flameshotConsent: boolean;
}

export const DEFAULT_SCREENSHOT_SETTINGS: ScreenshotSettings = { flameshotPath: '', flameshotConsent: false };

export function readScreenshotSettings(): ScreenshotSettings {
  try {
    const raw = localStorage.getItem(SCREENSHOT_SETTINGS_KEY);
    if (!raw) return { ...DEFAULT_SCREENSHOT_SETTINGS };
    const stored: unknown = JSON.parse(raw);
    if (!stored || typeof stored !== 'object') throw new Error('not an object');
    const { flameshotPath, flameshotConsent } = stored as Record<string, unknown>;
    return { flameshotPath: typeof flameshotPath === 'string' ? flameshotPath : '', flameshotConsent: flameshotConsent === true };
  } catch (error) {
    console.warn('[ChatWindow] error read screenshot settings', error);
    return { ...DEFAULT_SCREENSHOT_SETTINGS };
  }
}

export function writeScreenshotSettings(settings: ScreenshotSettings): void {
  try {
    localStorage.setItem(SCREENSHOT_SETTINGS_KEY, JSON.stringify(settings));
  } catch (error) {
    console.warn('[ChatWindow] error write screenshot settings', error);
  }
}
