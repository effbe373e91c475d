// Hands the device's stored desktop preferences to the system when an account becomes active.
// Only what the user chose is pushed: a launch-at-login switch the user never touched leaves the
// autostart entry alone, and a language never chosen leaves the start language. The shortcut is
// the user's, or the product's default toggle shortcut.
import { readStoredLanguage } from '@/i18n/locale';
import { readDesktopChoices, readDesktopSettings, type DesktopLocale } from './desktop-settings';
import { registerToggleMainWindowShortcut, setLaunchAtLoginEnabled } from './native-settings';

const TAG = '[AppShellDiagnostics]';

export interface ApplyPreferencesDeps {
  currentLanguage(): string;
  changeLanguage(language: DesktopLocale): unknown;
}

export async function applyDesktopPreferences(accountId: string | null, deps: ApplyPreferencesDeps): Promise<void> {
  const settings = readDesktopSettings();
  const choices = readDesktopChoices();
  const shortcut = settings.toggleMainWindowShortcut.trim();
  if (shortcut) {
    const registered = await registerToggleMainWindowShortcut(shortcut);
    if (registered.ok) console.info(TAG, 'toggle main window shortcut registered', { shortcut });
    else console.warn(TAG, 'register toggle main window shortcut failed', { shortcut, error: registered.error });
  }
  if (choices.launchAtLogin !== undefined) {
    const applied = await setLaunchAtLoginEnabled(choices.launchAtLogin);
    if (!applied.ok)
      console.warn(TAG, 'sync launch at login setting failed', { accountId, value: choices.launchAtLogin, error: applied.error });
  }
  const language = readStoredLanguage() ?? choices.locale;
  if (language && language !== deps.currentLanguage()) await deps.changeLanguage(language);
}
