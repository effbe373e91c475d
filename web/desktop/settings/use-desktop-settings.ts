// The quick-settings dialog's state and actions: the stored preferences, the permission state and
// one error line. Native refusals become the error line; the stores change only when the system
// took the new value (the shortcut is also kept in a plain browser, where nothing can take it).
import { useCallback, useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { readStoredLanguage, writeStoredLanguage } from '@/i18n/locale';
import { notificationSoundService } from '../sound/notification-sound-service';
import {
  DEFAULT_SHORTCUT,
  readDesktopSettings,
  readSoundSettings,
  writeDesktopSettings,
  writeSoundSettings,
  type DesktopLocale,
  type DesktopSettings,
  type DeviceNotificationSettings,
} from './desktop-settings';
import {
  getNotificationPermissionState,
  registerToggleMainWindowShortcut,
  requestNotificationPermission,
  setLaunchAtLoginEnabled,
  UNSUPPORTED_ENVIRONMENT_TEXT,
  type PermissionState,
} from './native-settings';

const KEYS = 'switcher.settingsModal';

export interface DesktopSettingsState {
  language: DesktopLocale;
  settings: DesktopSettings;
  sound: DeviceNotificationSettings;
  permission: PermissionState;
  error: string | null;
}

export function useDesktopSettings(accountId: string | null, tenantId: string | null, open: boolean) {
  const { t, i18n } = useTranslation('layout');
  const read = useCallback((): DesktopSettingsState => {
    const settings = readDesktopSettings();
    return {
      language: readStoredLanguage() ?? settings.locale,
      settings,
      sound: readSoundSettings(tenantId),
      permission: 'default',
      error: null,
    };
  }, [tenantId]);
  const [state, setState] = useState(read);
  const patch = (next: Partial<DesktopSettingsState>) => setState((s) => ({ ...s, ...next }));

  useEffect(() => setState(read()), [read, accountId]);

  useEffect(() => {
    if (!open) return;
    let live = true;
    void getNotificationPermissionState().then((permission) => live && patch({ permission }));
    return () => {
      live = false;
    };
  }, [open]);

  const setLanguage = (language: DesktopLocale) => {
    patch({ language });
    writeStoredLanguage(language);
    void i18n.changeLanguage(language);
    patch({ settings: writeDesktopSettings({ locale: language }) });
  };

  const setShortcut = async (value: string) => {
    const shortcut = value.trim();
    if (!shortcut) return;
    const registered = await registerToggleMainWindowShortcut(shortcut);
    if (!registered.ok && registered.error !== UNSUPPORTED_ENVIRONMENT_TEXT) {
      patch({ error: registered.error || t(`${KEYS}.errors.shortcutFailed`) });
      return;
    }
    patch({ error: null, settings: writeDesktopSettings({ toggleMainWindowShortcut: shortcut }) });
  };

  const setLaunchAtLogin = async (enabled: boolean) => {
    const applied = await setLaunchAtLoginEnabled(enabled);
    if (!applied.ok) {
      patch({ error: applied.error || t(`${KEYS}.errors.launchAtLoginFailed`) });
      return;
    }
    patch({ error: null, settings: writeDesktopSettings({ launchAtLogin: enabled }) });
  };

  const setMessageSoundEnabled = (enabled: boolean) => {
    const sound = writeSoundSettings({ messageSoundEnabled: enabled });
    if (enabled) notificationSoundService.preloadSound(sound.messageSoundId);
    patch({ sound });
  };

  const setMessageSoundId = (id: string) => {
    const sound = writeSoundSettings({ messageSoundId: id });
    notificationSoundService.preloadSound(sound.messageSoundId);
    patch({ sound });
  };

  const previewSound = () => notificationSoundService.previewSound(state.sound.messageSoundId);

  const setSystemNotification = async (enabled: boolean) => {
    if (!enabled) {
      patch({ settings: writeDesktopSettings({ systemNotificationEnabled: false }) });
      return;
    }
    const permission = await requestNotificationPermission();
    if (permission !== 'granted') {
      patch({ permission, error: t(`${KEYS}.errors.notificationPermissionDenied`) });
      return;
    }
    patch({ permission, error: null, settings: writeDesktopSettings({ systemNotificationEnabled: true }) });
  };

  return {
    state,
    clearError: () => patch({ error: null }),
    setLanguage,
    setShortcut,
    restoreShortcut: () => setShortcut(DEFAULT_SHORTCUT),
    setLaunchAtLogin,
    setMessageSoundEnabled,
    setMessageSoundId,
    previewSound,
    setSystemNotification,
  };
}

export type DesktopSettingsController = ReturnType<typeof useDesktopSettings>;
