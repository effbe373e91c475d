// Asks the backend whether a newer desktop version exists (once after start, and when the user asks),
// opens the update dialog when one does, and downloads and starts its installer.
import { toast } from 'sonner';
import { invoke } from '@/framework';
import { getVersion } from '@/framework/app';
import { getTranslationInstance } from '@/i18n';
import { callOperation } from '@/data/backend-api/envelope';
import { buildSettings, setting } from '@/transport/buildSettings';
import { versionOperations } from '@/transport/operations';
import { getFileDownloadUrl } from '@/transport/rest';
import { openUpdateDialog } from './update-dialog-store';
import { currentAppVersion, newerVersionOffer, type UpdatePromptPayload, type VersionAnswer } from './version-rules';

const TAG = '[DesktopUpdate]';
export const PROMPT_SHOWN_KEY = 'kova-desktop-version-prompt-shown';

export type UpdateTextKey = 'upToDate' | 'checkFailed' | 'downloadFailed';

/** The checker's own texts in the interface language of the moment (it may change between checks). */
export const updateText = (key: UpdateTextKey): string => getTranslationInstance().t(`desktopUpdate.${key}`, { ns: 'common' });

export interface UpdateInstallerResult {
  path: string;
  fileName: string;
}

export interface UpdateCheckerDeps {
  /** The backend's `checkVersion` record. */
  fetchVersion(): Promise<VersionAnswer>;
  /** This build's version as the check compares it. */
  currentVersion(): Promise<string>;
  open(payload: UpdatePromptPayload): void;
  toast: { success(text: string): void; error(text: string): void };
  text(key: UpdateTextKey): string;
  session: Pick<Storage, 'getItem' | 'setItem'> | null;
  log: Pick<Console, 'info' | 'warn'>;
}

export function createUpdateChecker(deps: UpdateCheckerDeps) {
  let startupCheck: Promise<void> | null = null;

  async function checkVersion(): Promise<VersionAnswer> {
    try {
      const answer = await deps.fetchVersion();
      deps.log.info(`${TAG} response checkVersion`, answer);
      return answer;
    } catch (error) {
      deps.log.warn(`${TAG} error checkVersion`, error);
      throw error;
    }
  }

  async function offer(): Promise<UpdatePromptPayload | null> {
    const [answer, current] = await Promise.all([checkVersion(), deps.currentVersion()]);
    return newerVersionOffer(answer, current);
  }

  return {
    checkVersion,
    /**
     * Once per page, silently, and at most one prompt per browsing session: only a newer version shows
     * anything. The boot asks when it starts signed in and the frame asks when it appears after a sign-in;
     * both share the one check.
     */
    checkAndPromptOnStartup(): Promise<void> {
      startupCheck ??= (async () => {
        try {
          const payload = await offer();
          if (!payload || deps.session?.getItem(PROMPT_SHOWN_KEY) === '1') return;
          deps.session?.setItem(PROMPT_SHOWN_KEY, '1');
          deps.open(payload);
        } catch {
          // A start-up check that fails says nothing; the user can ask again from the menu.
        }
      })();
      return startupCheck;
    },
    async checkAndPromptManually(): Promise<void> {
      try {
        const payload = await offer();
        if (payload) deps.open(payload);
        else deps.toast.success(deps.text('upToDate'));
      } catch {
        deps.toast.error(deps.text('checkFailed'));
      }
    },
  };
}

export type UpdateChecker = ReturnType<typeof createUpdateChecker>;

/** Turns the offered file into its download address and hands it to the shell's installer command. */
export async function downloadUpdateInstaller(fileId: string | null, version: string): Promise<UpdateInstallerResult> {
  if (!fileId?.trim()) throw new Error('fileId 不可為空');
  try {
    const url = await getFileDownloadUrl(fileId);
    const result = await invoke<UpdateInstallerResult>('download_and_open_update_installer', { url, version });
    console.info(`${TAG} response downloadAndOpenUpdateInstaller`, result);
    return result;
  } catch (error) {
    console.warn(`${TAG} error downloadAndOpenUpdateInstaller`, error);
    const message = error instanceof Error ? error.message : typeof error === 'string' ? error : '';
    throw new Error(message || updateText('downloadFailed'));
  }
}

const sessionStore = (): Storage | null => {
  try {
    return typeof sessionStorage === 'undefined' ? null : sessionStorage;
  } catch {
    return null;
  }
};

/** The checker of this page: the backend's answer, the shell's version, the dialog store and toasts. */
export const pageUpdateChecker: UpdateChecker = createUpdateChecker({
  fetchVersion: async () => {
    const envelope = await callOperation(versionOperations.checkVersion);
    return Object.keys(envelope).length ? (envelope as VersionAnswer) : { success: false, msg: 'BFF 返回为空' };
  },
  currentVersion: async () => currentAppVersion(await getVersion(), setting(buildSettings, 'VITE_KOVA_BUILD_NUMBER')),
  open: openUpdateDialog,
  toast: { success: (text) => toast.success(text), error: (text) => toast.error(text) },
  text: updateText,
  session: sessionStore(),
  log: console,
});
