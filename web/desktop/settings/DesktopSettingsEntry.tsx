// The settings entry of the signed-in page: applies the stored preferences whenever the active
// account changes and opens the quick-settings dialog. The dialog closes, and its error clears,
// when the entry goes away.
import { Settings } from 'lucide-react';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { applyDesktopPreferences } from './apply-preferences';
import { DesktopSettingsModal } from './DesktopSettingsModal';
import { useDesktopSettings } from './use-desktop-settings';

export interface DesktopSettingsEntryProps {
  accountId: string | null;
  tenantId: string | null;
}

export function DesktopSettingsEntry({ accountId, tenantId }: DesktopSettingsEntryProps) {
  const { t, i18n } = useTranslation('layout');
  const [open, setOpen] = useState(false);
  const controller = useDesktopSettings(accountId, tenantId, open);

  useEffect(() => {
    if (!accountId) return;
    void applyDesktopPreferences(accountId, {
      currentLanguage: () => i18n.language,
      changeLanguage: (language) => i18n.changeLanguage(language),
    });
  }, [accountId, i18n]);

  const onOpenChange = (next: boolean) => {
    setOpen(next);
    if (!next) controller.clearError();
  };

  return (
    <>
      <button
        type="button"
        className="inline-flex items-center gap-1 rounded-md px-3 py-1 text-sm text-slate-600 hover:bg-slate-100"
        data-testid="desktop-settings-entry"
        onClick={() => onOpenChange(true)}
      >
        <Settings size={16} />
        {t('switcher.settings')}
      </button>
      <DesktopSettingsModal open={open} onOpenChange={onOpenChange} controller={controller} />
    </>
  );
}
