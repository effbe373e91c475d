// A team's settings kept on this device ("tenant-settings-" + team id), with defaults by the user's
// role in the team. A stored field of the wrong type takes its default.
import type { TeamRole } from './sidebar-rules';
import { storedObject } from './view-state';

export interface TeamLocalSettings {
  storageLimitGb: number;
  storageUsedGb: number;
  notificationSound: boolean;
  chatRightPanelWidth: 'medium' | 'large';
  autoCloseReplyWindow: boolean;
  autoCleanIntervalDays: number;
  autoOpenTenantChat: boolean;
}

const DEFAULTS: Record<TeamRole, TeamLocalSettings> = {
  owner: { storageLimitGb: 12, storageUsedGb: 3.4, notificationSound: true, chatRightPanelWidth: 'medium', autoCloseReplyWindow: false, autoCleanIntervalDays: 30, autoOpenTenantChat: true },
  secretary: { storageLimitGb: 8, storageUsedGb: 2.1, notificationSound: true, chatRightPanelWidth: 'medium', autoCloseReplyWindow: true, autoCleanIntervalDays: 14, autoOpenTenantChat: false },
};

export const teamSettingsKey = (teamId: string) => `tenant-settings-${teamId}`;

export function parseTeamSettings(text: string | null, role: TeamRole): TeamLocalSettings {
  const stored = storedObject(text);
  const defaults = DEFAULTS[role];
  const pick = <K extends keyof TeamLocalSettings>(key: K, valid: (value: unknown) => boolean): TeamLocalSettings[K] =>
    valid(stored[key]) ? (stored[key] as TeamLocalSettings[K]) : defaults[key];
  const isNumber = (value: unknown) => typeof value === 'number' && Number.isFinite(value);
  const isBoolean = (value: unknown) => typeof value === 'boolean';
  return {
    storageLimitGb: pick('storageLimitGb', isNumber),
    storageUsedGb: pick('storageUsedGb', isNumber),
    notificationSound: pick('notificationSound', isBoolean),
    chatRightPanelWidth: pick('chatRightPanelWidth', (value) => value === 'medium' || value === 'large'),
    autoCloseReplyWindow: pick('autoCloseReplyWindow', isBoolean),
    autoCleanIntervalDays: pick('autoCleanIntervalDays', isNumber),
    autoOpenTenantChat: pick('autoOpenTenantChat', isBoolean),
  };
}

export function readTeamSettings(teamId: string, role: TeamRole, storage: Storage = localStorage): TeamLocalSettings {
  return parseTeamSettings(storage.getItem(teamSettingsKey(teamId)), role);
}

export type PanelWidthChoice = TeamLocalSettings['chatRightPanelWidth'];

/** The right-panel width the user chose for the team's chat windows; undefined until one was chosen. */
export function chosenPanelWidth(teamId: string, storage: Storage = localStorage): PanelWidthChoice | undefined {
  const value = storedObject(storage.getItem(teamSettingsKey(teamId))).chatRightPanelWidth;
  return value === 'medium' || value === 'large' ? value : undefined;
}

/** Keeps the chosen width beside the team's other settings on this device. */
export function choosePanelWidth(teamId: string, width: PanelWidthChoice, storage: Storage = localStorage): void {
  storage.setItem(teamSettingsKey(teamId), JSON.stringify({ ...storedObject(storage.getItem(teamSettingsKey(teamId))), chatRightPanelWidth: width }));
}
