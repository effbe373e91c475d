import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import { DATABASE_RECOVERED_EVENT, takeDatabaseRecovery } from '@/data/database-recovery';
import { DISK_FULL_EVENT } from '@/data/disk-full';

/**
 * Tells the user what went wrong with the local storage: once that the account's damaged database was replaced
 * (at sign-in or later), and whenever writes start to be refused for a full disk.
 */
export function useStorageNotices(): void {
  const { t } = useTranslation('layout');
  useEffect(() => {
    const tellRecovery = () => {
      const recovery = takeDatabaseRecovery();
      if (recovery) toast.warning(t('databaseRecovered', { carried: recovery.carried }), { duration: 15000 });
    };
    // One toast per episode (the same id), kept until the user closes it.
    const tellDiskFull = () => toast.error(t('diskFull'), { id: 'disk-full', duration: Infinity });
    tellRecovery();
    window.addEventListener(DATABASE_RECOVERED_EVENT, tellRecovery);
    window.addEventListener(DISK_FULL_EVENT, tellDiskFull);
    return () => {
      window.removeEventListener(DATABASE_RECOVERED_EVENT, tellRecovery);
      window.removeEventListener(DISK_FULL_EVENT, tellDiskFull);
    };
  }, [t]);
}
