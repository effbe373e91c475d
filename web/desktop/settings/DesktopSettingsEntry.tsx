// The settings entry of the team switcher's menu: opens the quick-settings dialog. The dialog
// closes, and its error clears, when the entry goes away.
import { Settings } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { DesktopSettingsModal } from './DesktopSettingsModal';
import { useDesktopSettings } from './use-desktop-settings';

export interface DesktopSettingsEntryProps {
  accountId: string | null;
  tenantId: string | null;
}

/** The quick-settings dialog of an account in a team, for whoever opens it (the switcher's entry, a system room's menu). */
export function DesktopSettingsDialog({ accountId, tenantId, open, onOpenChange }: DesktopSettingsEntryProps & { open: boolean; onOpenChange(open: boolean): void }) {
  const controller = useDesktopSettings(accountId, tenantId, open);
  const change = (next: boolean) => {
    onOpenChange(next);
    if (!next) controller.clearError();
  };
  return <DesktopSettingsModal open={open} onOpenChange={change} controller={controller} />;
}

export function DesktopSettingsEntry({ accountId, tenantId }: DesktopSettingsEntryProps) {
  const { t } = useTranslation('layout');
  const [open, setOpen] = useState(false);

  return (
    <>
      <button
        type="button"
        className="flex w-full items-center gap-2 rounded-md px-3 py-2 text-left text-sm text-slate-700 hover:bg-slate-100"
        data-testid="desktop-settings-entry"
        onClick={() => setOpen(true)}
      >
        <Settings size={16} />
        {t('switcher.settings')}
      </button>
      <DesktopSettingsDialog accountId={accountId} tenantId={tenantId} open={open} onOpenChange={setOpen} />
    </>
  );
}
