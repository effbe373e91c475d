// What the two items of a system room's menu open: "系統通知" the desktop's notification settings
// (sound and system notifications of this account in this team), "權限設定" the screen-capture
// tool and the way to the system's permissions it needs.
import { useEffect } from 'react';
import { useAuthStore } from '@/auth/auth-store';
import { ScreenshotSettingsDialog, useScreenshotService } from '@/desktop/screenshot';
import { DesktopSettingsDialog } from '@/desktop/settings/DesktopSettingsEntry';
import { accountKeyOf } from '@/workspace/frame/view-state';

export type SystemRoomDialog = 'systemNotice' | 'permissionSettings';

export function SystemRoomDialogs({ open, onClose }: { open: SystemRoomDialog | null; onClose(): void }) {
  const accountId = useAuthStore((s) => accountKeyOf(s.tenantContext?.accountId, s.user?.id));
  const tenantId = useAuthStore((s) => s.tenantContext?.currentTenantId ?? null);
  // This service only shows the settings: nothing is captured from a system room.
  const screenshot = useScreenshotService({ addPendingAttachment: () => undefined, isMerged: () => false });

  useEffect(() => {
    if (open !== 'permissionSettings') return;
    screenshot.openDialog();
    const stop = screenshot.store.subscribe((state) => !state.dialogOpen && onClose());
    return stop;
  }, [open, screenshot, onClose]);

  return (
    <>
      <DesktopSettingsDialog accountId={accountId} tenantId={tenantId} open={open === 'systemNotice'} onOpenChange={(next) => !next && onClose()} />
      <ScreenshotSettingsDialog service={screenshot} />
    </>
  );
}
