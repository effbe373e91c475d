// "確認登出": logging out asks first, since signing in again needs the phone.
import { useTranslation } from 'react-i18next';
import { buttonVariants } from '@/ui/button';
import { DialogButtons, FrameDialog } from './FrameDialog';

export interface LogoutDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  onConfirm(): void;
  busy: boolean;
}

export function LogoutDialog({ open, onOpenChange, onConfirm, busy }: LogoutDialogProps) {
  const { t } = useTranslation('layout');
  return (
    <FrameDialog open={open} onOpenChange={onOpenChange} title={t('logoutDialog.title')} description={t('logoutDialog.description')} testId="drawer-logout-dialog">
      <DialogButtons>
        <button type="button" className={buttonVariants({ variant: 'outline' })} onClick={() => onOpenChange(false)} data-testid="drawer-logout-cancel">
          {t('logoutDialog.cancel')}
        </button>
        <button type="button" disabled={busy} className={buttonVariants({ variant: 'destructive', className: 'bg-red-600 text-white' })} onClick={onConfirm} data-testid="drawer-logout-confirm">
          {t('logoutDialog.confirm')}
        </button>
      </DialogButtons>
    </FrameDialog>
  );
}
