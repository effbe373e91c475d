// "Quick settings": the toggle shortcut, the interface language, launch at login, the message
// sound and system notifications, one row each, with one error line under them.
import * as Dialog from '@radix-ui/react-dialog';
import { Bell, Keyboard, Languages, Play, Power, Volume2, X } from 'lucide-react';
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { SOUND_CATALOGUE } from '../sound/sound-catalogue';
import type { DesktopLocale } from './desktop-settings';
import { ShortcutRecorder } from './ShortcutRecorder';
import type { DesktopSettingsController } from './use-desktop-settings';
import { cn } from '@/ui/cn';
import { layer } from '@/ui/layers';

const KEYS = 'switcher.settingsModal';

const LANGUAGES: readonly { value: DesktopLocale; label: string }[] = [
  { value: 'zh-TW', label: '繁體中文' },
  { value: 'zh-CN', label: '简体中文' },
  { value: 'en', label: 'English' },
];

interface SwitchProps {
  checked: boolean;
  label: string;
  testId: string;
  onChange(next: boolean): void;
}

function Switch({ checked, label, testId, onChange }: SwitchProps) {
  return (
    <button
      type="button"
      role="switch"
      data-testid={testId}
      aria-checked={checked}
      aria-label={label}
      onClick={() => onChange(!checked)}
      className={cn('relative h-5 w-9 shrink-0 rounded-full transition-colors', checked ? 'bg-sky-500' : 'bg-slate-300')}
    >
      <span className={cn('absolute top-0.5 h-4 w-4 rounded-full bg-white transition-all', checked ? 'left-[18px]' : 'left-0.5')} />
    </button>
  );
}

function Row({ icon, label, description, children }: { icon: ReactNode; label: string; description: string; children: ReactNode }) {
  return (
    // The controls go under the label, to the right, when both would not fit on one line in the
    // chosen language; the label never gets squeezed into a narrow column.
    <div className="flex flex-wrap items-center gap-x-3 gap-y-2 px-4 py-3">
      <span className="text-slate-500">{icon}</span>
      <div className="min-w-[11rem] flex-1 basis-48">
        <div className="text-sm font-medium text-slate-900">{label}</div>
        <div className="text-xs text-slate-500">{description}</div>
      </div>
      <div className="ml-auto flex shrink-0 items-center gap-2">{children}</div>
    </div>
  );
}

export interface DesktopSettingsModalProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  controller: DesktopSettingsController;
}

export function DesktopSettingsModal({ open, onOpenChange, controller }: DesktopSettingsModalProps) {
  const { t } = useTranslation('layout');
  const k = (key: string) => t(`${KEYS}.${key}`);
  const { state } = controller;
  const soundOn = state.sound.messageSoundEnabled;
  return (
    <Dialog.Root open={open} onOpenChange={onOpenChange}>
      <Dialog.Portal>
        <Dialog.Overlay className={cn('fixed inset-0 bg-black/30', layer.dialog)} />
        <Dialog.Content
          className={cn('fixed left-1/2 top-1/2 w-[520px] max-w-[calc(100vw-32px)] -translate-x-1/2 -translate-y-1/2 rounded-xl bg-white p-5 shadow-xl', layer.dialog)}
          data-testid="desktop-settings-modal"
        >
          <div className="mb-4 flex items-start justify-between">
            <div>
              <Dialog.Title className="text-base font-semibold">{k('title')}</Dialog.Title>
              <Dialog.Description className="text-xs text-slate-500">{k('description')}</Dialog.Description>
            </div>
            <Dialog.Close data-testid="desktop-settings-close" aria-label={k('close')} title={k('close')} className="rounded p-1 text-slate-500 hover:bg-slate-100">
              <X size={16} />
            </Dialog.Close>
          </div>
          <div className="divide-y divide-slate-200 rounded-lg border border-slate-200">
            <Row icon={<Keyboard size={18} />} label={k('shortcut.label')} description={k('shortcut.description')}>
              <ShortcutRecorder
                value={state.settings.toggleMainWindowShortcut}
                label={k('shortcut.label')}
                recordingText={k('shortcut.recording')}
                resetText={k('shortcut.reset')}
                onRecord={(shortcut) => void controller.setShortcut(shortcut)}
              />
              <button type="button" className="rounded border px-2 py-1 text-xs" onClick={() => void controller.restoreShortcut()}>
                {k('shortcut.restore')}
              </button>
            </Row>
            <Row icon={<Languages size={18} />} label={k('language.label')} description={k('language.description')}>
              <select
                aria-label={k('language.label')}
                className="rounded border px-2 py-1 text-sm"
                value={state.language}
                onChange={(e) => controller.setLanguage(e.target.value as DesktopLocale)}
              >
                {LANGUAGES.map((l) => (
                  <option key={l.value} value={l.value}>
                    {l.label}
                  </option>
                ))}
              </select>
            </Row>
            <Row icon={<Power size={18} />} label={k('launchAtLogin.label')} description={k('launchAtLogin.description')}>
              <Switch
                checked={state.settings.launchAtLogin}
                label={k('launchAtLogin.label')}
                testId="settings-launch-at-login"
                onChange={(next) => void controller.setLaunchAtLogin(next)}
              />
            </Row>
            <Row icon={<Volume2 size={18} />} label={k('messageSound.label')} description={k('messageSound.description')}>
              <Switch
                checked={soundOn}
                label={k('messageSound.label')}
                testId="settings-message-sound"
                onChange={controller.setMessageSoundEnabled}
              />
              <select
                aria-label={k('messageSound.soundSelect')}
                data-testid="settings-sound-select"
                className="rounded border px-2 py-1 text-sm"
                disabled={!soundOn}
                value={state.sound.messageSoundId}
                onChange={(e) => controller.setMessageSoundId(e.target.value)}
              >
                {SOUND_CATALOGUE.map((sound) => (
                  <option key={sound.id} value={sound.id}>
                    {t(`${KEYS}.messageSound.options.${sound.id}`, { defaultValue: sound.label })}
                  </option>
                ))}
              </select>
              <button
                type="button"
                aria-label={k('messageSound.preview')}
                data-testid="settings-sound-preview"
                title={k('messageSound.preview')}
                disabled={!soundOn}
                className="rounded p-1 text-slate-600 disabled:opacity-40"
                onClick={() => void controller.previewSound()}
              >
                <Play size={16} />
              </button>
            </Row>
            <Row
              icon={<Bell size={18} />}
              label={k('systemNotification.label')}
              description={state.permission === 'denied' ? k('systemNotification.permissionDenied') : k('systemNotification.description')}
            >
              <Switch
                checked={state.settings.systemNotificationEnabled && state.permission === 'granted'}
                label={k('systemNotification.label')}
                testId="settings-system-notification"
                onChange={(next) => void controller.setSystemNotification(next)}
              />
            </Row>
          </div>
          {state.error && (
            <p role="alert" className="mt-3 text-sm text-red-600" data-testid="desktop-settings-error">
              {state.error}
            </p>
          )}
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
