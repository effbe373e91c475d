// The screenshot flow's pure rules: the platform, the pending attachment a capture becomes, and which
// clipboard failures are permission problems.

export type DesktopPlatform = 'macos' | 'windows' | 'other';

export function platformOf(userAgent: string): DesktopPlatform {
  if (userAgent.includes('Macintosh') || userAgent.includes('Mac OS X')) return 'macos';
  if (userAgent.includes('Windows')) return 'windows';
  return 'other';
}

export interface PendingScreenshot {
  id: string;
  name: string;
  url: string;
  type: 'image';
  source: 'screenshot';
  file: File;
}

export function pendingScreenshot(dataUrl: string, blob: Blob, now: number = Date.now(), random: () => number = Math.random): PendingScreenshot {
  let suffix = '';
  while (suffix.length < 6) suffix += Math.floor(random() * 36).toString(36);
  const name = `screenshot-${now}.png`;
  return { id: `${now}-${suffix}`, name, url: dataUrl, type: 'image', source: 'screenshot', file: new File([blob], name, { type: 'image/png' }) };
}

const PERMISSION_WORDS = ['permission', 'denied', 'not allowed', 'security'];
const PERMISSION_WORDS_ZH = ['权限', '拒绝', '未授权'];

export function isPermissionMessage(message: string): boolean {
  const lower = message.toLowerCase();
  return PERMISSION_WORDS.some((w) => lower.includes(w)) || PERMISSION_WORDS_ZH.some((w) => message.includes(w));
}

export interface ClipboardError {
  message: string;
  isPermission: boolean;
  requiresSecureContext: boolean;
  cause?: unknown;
}

/** The alert after a capture whose image did not reach the clipboard (it is in the list to send anyway). */
export function clipboardAlert(error: ClipboardError, t: (key: string, values?: Record<string, unknown>) => string): string {
  const message = error.message.trim();
  if (message) {
    return message.includes('写入剪贴板失败') ? t('screenshot.clipboardFailedSuffix', { message }) : t('screenshot.clipboardFailedWith', { message });
  }
  return error.requiresSecureContext ? t('screenshot.clipboardNeedsSecure') : t('screenshot.clipboardNeedsPermission');
}

export const PNG_DATA_URL_PREFIX = 'data:image/png;base64,';
