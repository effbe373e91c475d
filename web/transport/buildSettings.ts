// Values that differ per deployment arrive as Vite build variables (VITE_KOVA_*); the source holds
// none of them. Without any, the program talks to the development backend on loopback.

export type BuildSettings = Readonly<Record<string, string | undefined>>;

function readViteEnv(): BuildSettings {
  try {
    const env = (import.meta as unknown as { env?: Record<string, unknown> }).env ?? {};
    const out: Record<string, string> = {};
    for (const [key, value] of Object.entries(env)) {
      if (key.startsWith('VITE_KOVA_') && typeof value === 'string') out[key] = value;
    }
    return out;
  } catch {
    return {};
  }
}

export const buildSettings: BuildSettings = readViteEnv();

/** The trimmed setting, or undefined when absent or blank. */
export function setting(settings: BuildSettings, name: string): string | undefined {
  const value = settings[name]?.trim();
  return value ? value : undefined;
}

/** Where the development backend listens when no deployment settings are given (another loopback
 *  port lets several checkouts run their backends side by side). */
export function loopbackBackendOrigin(settings: BuildSettings = buildSettings): string {
  return setting(settings, 'VITE_KOVA_DEV_BACKEND_ORIGIN') ?? 'http://127.0.0.1:8787';
}

/** The QR-login and invitation key: exactly 16 ASCII characters, else absent. */
export function qrLoginKey(settings: BuildSettings = buildSettings): string | undefined {
  const key = settings.VITE_KOVA_QR_LOGIN_KEY;
  return key !== undefined && /^[\x20-\x7e]{16}$/.test(key) ? key : undefined;
}

/** The web chat page an entry link opens when the backend names none for the team. */
export function webchatEntryUrl(settings: BuildSettings = buildSettings): string {
  return setting(settings, 'VITE_KOVA_WEBCHAT_ENTRY_URL') ?? `${loopbackBackendOrigin(settings)}/chatroom`;
}

/** The website chat widget's loader script, which the embed code pulls into a customer's website. */
export function webchatScriptUrl(settings: BuildSettings = buildSettings): string {
  return setting(settings, 'VITE_KOVA_WEBCHAT_SCRIPT_URL') ?? `${loopbackBackendOrigin(settings)}/webchat/sdk.js`;
}
