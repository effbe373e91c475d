// Rules of the update check: which version is newer, this build's version text, and the offered
// version's description as plain text.

/** A version that already carries a suffix: digit groups, then one or more "-" groups. */
const SUFFIXED = /^\d+(?:\.\d+)*(?:-[A-Za-z0-9][A-Za-z0-9._]*)+$/;

/** The version the update check compares against: "1.0.4-26062615", or the version alone. */
export function currentAppVersion(version: string, build: string | undefined): string {
  const number = build?.trim() ?? '';
  if (!number || number === 'N/A' || SUFFIXED.test(version.trim())) return version.trim();
  return `${version.trim()}-${number}`;
}

function parts(version: string): { numbers: number[]; build: string } {
  const [numbers = '', build = ''] = version.trim().split('-');
  return {
    numbers: numbers.split('.').map((group) => {
      const digits = /^\d+/.exec(group)?.[0];
      return digits ? Number.parseInt(digits, 10) : 0;
    }),
    build,
  };
}

/** Positive when `a` is newer than `b`, negative when older, 0 when equal. */
export function compareAppVersions(a: string, b: string, locale?: string): number {
  const left = parts(a);
  const right = parts(b);
  for (let i = 0; i < Math.max(left.numbers.length, right.numbers.length); i += 1) {
    const difference = (left.numbers[i] ?? 0) - (right.numbers[i] ?? 0);
    if (difference !== 0) return Math.sign(difference);
  }
  return Math.sign(left.build.localeCompare(right.build, locale, { numeric: true }));
}

export interface VersionAnswer {
  success?: unknown;
  msg?: unknown;
  data?: { version?: unknown; upgradeKind?: unknown; description?: unknown; fileId?: unknown } | null;
}

export interface UpdatePromptPayload {
  currentVersion: string;
  version: string;
  upgradeKind: string | null;
  description: string | null;
  fileId: string | null;
}

const textOrNull = (value: unknown): string | null => (typeof value === 'string' ? value : null);

/** The dialog's payload when the answer offers a version newer than `current`; otherwise null. */
export function newerVersionOffer(answer: VersionAnswer, current: string, locale?: string): UpdatePromptPayload | null {
  if (answer.success === false) return null;
  const version = typeof answer.data?.version === 'string' ? answer.data.version.trim() : '';
  if (!version || compareAppVersions(version, current, locale) <= 0) return null;
  return {
    currentVersion: current,
    version,
    upgradeKind: textOrNull(answer.data?.upgradeKind),
    description: textOrNull(answer.data?.description),
    fileId: textOrNull(answer.data?.fileId),
  };
}

const collapse = (text: string) => text.replace(/\s+/g, ' ').trim();

/**
 * The description as text: read as HTML by the page's parser (never inserted as markup), without
 * script, style, iframe, object and embed elements, white space collapsed.
 */
export function updateDescriptionText(description: string | null | undefined): string {
  if (!description) return '';
  if (typeof DOMParser === 'undefined') return collapse(description.replace(/<[^>]*>/g, ' '));
  const document = new DOMParser().parseFromString(description, 'text/html');
  for (const element of document.querySelectorAll('script, style, iframe, object, embed')) element.remove();
  return collapse(document.body?.textContent ?? '');
}

export const isForcedUpdate = (upgradeKind: string | null | undefined): boolean => upgradeKind?.toLowerCase() === 'force';

/** After the download: installers the system runs by itself, or a package the user installs by hand. */
export const installsAutomatically = (fileName: string): boolean => /\.(pkg|exe|msi)$/.test(fileName.toLowerCase());
