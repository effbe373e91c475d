// A label limit the save ran into, shown until the user acknowledges it.
import * as Dialog from '@radix-ui/react-dialog';
import { useTranslation } from 'react-i18next';
import type { LabelLimitAlert } from './use-profile-labels';
import { cn } from '@/ui/cn';
import { layer } from '@/ui/layers';

export function LimitAlert({ alert, onClose }: { alert: LabelLimitAlert | null; onClose(): void }) {
  const { t } = useTranslation('crm');
  const text = !alert ? '' : alert.kind === 'team' ? t('profile.tags.tenantLimitReached', { count: alert.count }) : t('profile.tags.usageLimitReached', { name: alert.name, count: alert.count });
  return (
    <Dialog.Root open={!!alert} onOpenChange={(open) => !open && onClose()}>
      <Dialog.Portal>
        <Dialog.Overlay className={cn(layer.dialog, 'fixed inset-0 bg-black/30')} />
        <Dialog.Content role="alertdialog" className={cn(layer.dialog, 'fixed left-1/2 top-1/2 w-[90vw] max-w-sm -translate-x-1/2 -translate-y-1/2 space-y-4 rounded-xl bg-white p-5 shadow-xl')} data-testid="crm-label-limit-alert">
          <Dialog.Title className="text-sm text-slate-700">{text}</Dialog.Title>
          <div className="flex justify-end">
            <Dialog.Close className="rounded-md bg-blue-600 px-3 py-1.5 text-sm text-white">{t('common.confirm')}</Dialog.Close>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
