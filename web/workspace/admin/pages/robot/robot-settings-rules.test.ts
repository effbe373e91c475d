import { describe, expect, it } from 'vitest';
import { dateText, robotAvailability, robotSavePayload, robotSettingsOf, robotTypeLabel, typedCount, unboundSettings } from './robot-settings-rules';

const scope = { tenantId: 't-1', serviceNumberId: 'sn-1' };

describe('reading the stored settings', () => {
  it.each([
    ['nothing stored gives the defaults', null, { useRobot: false, robotTimeoutTime: 5, useAssistAI: false, sameQuestionCount: null }],
    ['a robot without the switch is in use', { robotServiceId: ' svc-1 ' }, { useRobot: true, robotServiceId: 'svc-1' }],
    ['an explicit off wins over the robot', { robotServiceId: 'svc-1', useRobot: false }, { useRobot: false }],
    ['counts and flags as the backend sent them', { useSameQuestion: 'true', sameQuestionCount: '3', robotTimeoutTime: 0 }, { useSameQuestion: true, sameQuestionCount: 3, robotTimeoutTime: 0 }],
  ])('%s', (_name, raw, expected) => {
    expect(robotSettingsOf(raw)).toMatchObject(expected);
  });

  it('takes expiry and state from the active robot, inside data or not', () => {
    expect(robotSettingsOf({ robotId: 'r' }, { data: { expireTime: 5, status: 'Active' } })).toMatchObject({ expireTime: 5, status: 'Active' });
    expect(robotSettingsOf({ robotId: 'r', status: 'Old' }, { expireTime: 7 })).toMatchObject({ expireTime: 7, status: 'Old' });
  });
});

describe('the save payload', () => {
  const attached = robotSettingsOf({ useRobot: true, robotServiceId: 'svc', robotId: 'r', robotSubId: 's', robotName: '小幫手', useSensitiveWords: true, sensitiveWordsCount: 2 });

  it('sends the ids only when the robot is in use', () => {
    expect(robotSavePayload(attached, scope)).toMatchObject({ tenantId: 't-1', serviceNumberId: 'sn-1', useRobot: true, robotServiceId: 'svc', robotId: 'r', robotSubId: 's', useSensitiveWords: true, sensitiveWordsCount: 2, useAssistAI: false });
    const off = robotSavePayload({ ...attached, useRobot: false }, scope);
    expect(off.useRobot).toBe(false);
    expect(off).not.toHaveProperty('robotServiceId');
  });

  it('a switch on without a robot sends off', () => {
    expect(robotSavePayload({ ...robotSettingsOf(null), useRobot: true }, scope).useRobot).toBe(false);
  });

  it('unbinding clears the robot and keeps the rules', () => {
    const payload = robotSavePayload(unboundSettings(attached), scope);
    expect(payload).toMatchObject({ useRobot: false, robotName: '', useSensitiveWords: true, sensitiveWordsCount: 2 });
    expect(payload).not.toHaveProperty('robotId');
  });
});

describe('typed values and labels', () => {
  it.each([
    ['', { ok: true, value: null }],
    [' 0 ', { ok: true, value: 0 }],
    ['100', { ok: true, value: 100 }],
    ['101', { ok: false }],
    ['-1', { ok: false }],
    ['2.5', { ok: false }],
    ['abc', { ok: false }],
  ])('count %j', (input, expected) => {
    expect(typedCount(input)).toEqual(expected);
  });

  it.each([
    [undefined, { key: 'robotSettingsPanel.robotType.virtualPersona' }],
    ['VirtualEmployee', { key: 'robotSettingsPanel.robotType.virtualEmployee' }],
    ['Other', { raw: 'Other' }],
  ])('type %j', (type, expected) => {
    expect(robotTypeLabel(type)).toEqual(expected);
  });

  const inUse = robotSettingsOf({ useRobot: true, robotServiceId: 'svc', robotId: 'r' });
  it.each([
    ['not in use', robotSettingsOf(null), undefined, 'notEnabled'],
    ['no status is usable', inUse, undefined, 'available'],
    ['the listed status wins', { ...inUse, status: 'Active' }, 'Suspended', 'disabled'],
    ['expired', inUse, 'EXPIRED', 'disabled'],
    ['normal', inUse, 'Normal', 'available'],
  ])('availability: %s', (_name, settings, listed, key) => {
    expect(robotAvailability(settings, listed)).toEqual({ key: `robotSettingsPanel.currentStatus.${key}` });
  });
  it('an unknown status shows as it is', () => {
    expect(robotAvailability(inUse, 'Training')).toEqual({ raw: 'Training' });
  });

  it('dates', () => {
    expect(dateText(null)).toBe('-');
    expect(dateText(new Date(2026, 0, 5).getTime())).toBe('2026/01/05');
  });
});
