// The boss service number's robot settings: read from whatever the backend holds (defaults where it holds
// nothing), the payload a save sends, and how the attached robot is described.
import { bool, isObj, num, text, trimmed, type Obj } from '@/utilities/values';

export const SWITCHES = ['useRobotPriorityService', 'useAssistAI', 'useConsultAI'] as const;
export const RULE_SWITCHES = ['useSensitiveWords', 'useSensitiveWordsWarning', 'useGreetingQuestion', 'useHandOverText', 'useHandOverTextReply', 'useCumulativeMissCount', 'useContinuousMiss', 'useSameQuestion', 'useSameResponse', 'useWarning', 'useVoiceToText'] as const;
export const COUNT_FIELDS = ['sensitiveWordsCount', 'cumulativeMissCount', 'continuousMissCount', 'sameQuestionCount', 'sameResponseCount'] as const;
export const TEXT_FIELDS = ['sensitiveWordsReplyText', 'greetingQuestionText', 'handOverText', 'handOverTextReplyText'] as const;

type Flag = (typeof SWITCHES)[number] | (typeof RULE_SWITCHES)[number];
export type CountField = (typeof COUNT_FIELDS)[number];
export type TextField = (typeof TEXT_FIELDS)[number];

export type RobotSettings = Record<Flag, boolean> &
  Record<CountField, number | null> &
  Record<TextField, string> & {
    useRobot: boolean;
    robotServiceId: string;
    robotId: string;
    robotSubId: string;
    robotName: string;
    alias: string;
    robotTimeoutTime: number;
    expireTime: number | null;
    status: string;
  };

const countOf = (value: unknown): number | null => num(value) ?? null;

/** Stored settings (or none) with the active robot's expiry and state merged in. */
export function robotSettingsOf(raw: unknown, active?: unknown): RobotSettings {
  const s: Obj = isObj(raw) ? raw : {};
  const a: Obj = isObj(active) ? (isObj(active.data) ? active.data : active) : {};
  const robotServiceId = trimmed(s.robotServiceId) ?? '';
  const flags = Object.fromEntries([...SWITCHES, ...RULE_SWITCHES].map((k) => [k, bool(s[k])])) as Record<Flag, boolean>;
  return {
    ...flags,
    ...(Object.fromEntries(COUNT_FIELDS.map((k) => [k, countOf(s[k])])) as Record<CountField, number | null>),
    ...(Object.fromEntries(TEXT_FIELDS.map((k) => [k, typeof s[k] === 'string' ? s[k] : ''])) as Record<TextField, string>),
    useRobot: typeof s.useRobot === 'boolean' ? s.useRobot : !!robotServiceId,
    robotServiceId,
    robotId: trimmed(s.robotId) ?? '',
    robotSubId: trimmed(s.robotSubId) ?? '',
    robotName: text(s.robotName) ?? '',
    alias: text(s.alias) ?? '',
    robotTimeoutTime: num(s.robotTimeoutTime) ?? 5,
    expireTime: num(a.expireTime) ?? num(s.expireTime) ?? null,
    status: text(a.status) ?? text(s.status) ?? '',
  };
}

/** What a save sends: the robot's ids only when the robot is really in use. */
export function robotSavePayload(settings: RobotSettings, scope: { tenantId: string; serviceNumberId: string }): Obj {
  const inUse = settings.useRobot && !!settings.robotServiceId;
  const flags = Object.fromEntries([...SWITCHES, ...RULE_SWITCHES].map((k) => [k, !!settings[k]]));
  const counts = Object.fromEntries(COUNT_FIELDS.map((k) => [k, settings[k]]));
  const texts = Object.fromEntries(TEXT_FIELDS.map((k) => [k, settings[k]]));
  return {
    tenantId: scope.tenantId,
    serviceNumberId: scope.serviceNumberId,
    useRobot: inUse,
    ...(inUse ? { robotServiceId: settings.robotServiceId, robotId: settings.robotId, robotSubId: settings.robotSubId } : {}),
    robotName: settings.robotName,
    alias: settings.alias,
    robotTimeoutTime: Number.isFinite(settings.robotTimeoutTime) ? settings.robotTimeoutTime : 0,
    ...flags,
    ...counts,
    ...texts,
  };
}

/** The settings after unbinding: the robot switched off and forgotten, everything else kept. */
export const unboundSettings = (settings: RobotSettings): RobotSettings => ({ ...settings, useRobot: false, robotName: '', robotServiceId: '', robotId: '', robotSubId: '' });

/** A count typed into a field: empty is unset, otherwise a whole number from 0 to 100 (else the field keeps its value). */
export function typedCount(input: string): { ok: true; value: number | null } | { ok: false } {
  const value = input.trim();
  if (value === '') return { ok: true, value: null };
  if (!/^\d+$/.test(value) || Number(value) > 100) return { ok: false };
  return { ok: true, value: Number(value) };
}

/** A time-out typed in minutes: a whole number of at least 0. */
export function typedTimeout(input: string): number | undefined {
  const value = input.trim();
  return /^\d+$/.test(value) ? Number(value) : undefined;
}

/** The catalogue key of a robot type, or the type as it stands. */
export function robotTypeLabel(type: string | null | undefined): { key: string } | { raw: string } {
  const value = type?.trim() ?? '';
  if (!value || value === 'VirtualPersona') return { key: 'robotSettingsPanel.robotType.virtualPersona' };
  if (value === 'VirtualEmployee') return { key: 'robotSettingsPanel.robotType.virtualEmployee' };
  return { raw: value };
}

const STOPPED = ['expired', 'disabled', 'inactive', 'stop', 'deleted', 'suspend'];
const USABLE = ['active', 'available', 'enabled', 'normal', ''];
export const isStoppedStatus = (status: string) => STOPPED.some((word) => status.toLowerCase().includes(word));

/** Whether the attached robot can serve: not in use, stopped, usable, or its own state. */
export function robotAvailability(settings: RobotSettings, listedStatus?: string | null): { key: string } | { raw: string } {
  if (!settings.useRobot || !settings.robotId) return { key: 'robotSettingsPanel.currentStatus.notEnabled' };
  const status = (listedStatus ?? settings.status ?? '').trim();
  if (isStoppedStatus(status)) return { key: 'robotSettingsPanel.currentStatus.disabled' };
  if (USABLE.includes(status.toLowerCase())) return { key: 'robotSettingsPanel.currentStatus.available' };
  return { raw: status };
}

/** A date as year/month/day, or "-". */
export function dateText(ms: number | null | undefined): string {
  if (!ms || !Number.isFinite(ms)) return '-';
  const d = new Date(ms);
  const two = (n: number) => String(n).padStart(2, '0');
  return `${d.getFullYear()}/${two(d.getMonth() + 1)}/${two(d.getDate())}`;
}
