// What the robot settings read and write, all through the team administration calls; refused writes throw
// the backend's message.
import { adminCall } from '../../admin-calls';
import type { Obj } from '@/utilities/values';
import { myRobotOf, type MyRobot } from './robot-card-rules';
import { robotSettingsOf, type RobotSettings } from './robot-settings-rules';
import { keptServiceSettings, readServiceSettings, robotSettingsSaved, type SettingsSource } from '../service/service-cache';

/** The robot list of the pricing code the robot tab sells under. */
export const ROBOT_PRICING_CODE = 'AI_LIMIT';

export const robotsData = {
  /**
   * The number's settings with the active robot's expiry and state; a robot that cannot be read leaves them out.
   * The stored settings are the ones the service tab reads beside its own (read ahead when the panel opened):
   * a current answer is used, a read under way joined.
   */
  async settings(source: SettingsSource): Promise<RobotSettings> {
    const kept = keptServiceSettings(source);
    const raw = kept?.fresh ? kept.pair.robot : (await readServiceSettings(source)).robot;
    const stored = robotSettingsOf(raw);
    if (!stored.robotId) return stored;
    const active = await adminCall('myRobotActiveByRobotId', { robotId: stored.robotId }).catch((error: unknown) => {
      console.warn('[Tenant] robot active read failed', error);
      return null;
    });
    return robotSettingsOf(raw, active);
  },
  /** Saves the settings; the service tab's copy read before is dropped, so its next save cannot put it back. */
  async save(source: SettingsSource, payload: Obj): Promise<void> {
    try {
      await adminCall<true>('saveServiceNumberRobot', payload);
    } finally {
      // Even a failed save may have been taken by the backend.
      robotSettingsSaved(source);
    }
  },
  /** The team's robots, and whether the team has used its trial package. */
  async list(): Promise<{ robots: MyRobot[]; trialUsed: boolean }> {
    const answer = await adminCall<{ items?: unknown[]; trialUsed?: unknown }>('listMyRobots', { pricingCode: ROBOT_PRICING_CODE });
    return { robots: (Array.isArray(answer?.items) ? answer.items : []).map(myRobotOf).filter((r): r is MyRobot => r !== null), trialUsed: answer?.trialUsed === true };
  },
  rename: (id: string, name: string) => adminCall<true>('updateMyRobot', { id, name }),
  remove: (id: string) => adminCall<true>('deleteMyRobot', { id }),
};
