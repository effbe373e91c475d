import { describe, expect, it } from 'vitest';
import { robotRequestOf, saveRequestOf, serviceConfigOf, serviceProblems, type ServiceConfig } from './service-rules';

const valid = (patch: Partial<ServiceConfig> = {}): ServiceConfig => ({ ...serviceConfigOf('sn', { nonWorkTimeGreetings: '下班了' }), ...patch });

describe('service settings checks', () => {
  it.each<[string, Partial<ServiceConfig>, Record<string, string>]>([
    ['the defaults with an out-of-hours reply', {}, {}],
    ['a timeout of 0', { timeoutTime: 0 }, { timeoutTime: 'timeout' }],
    ['a negative timeout', { timeoutTime: -30 }, { timeoutTime: 'timeout' }],
    ['a timeout of 10^9', { timeoutTime: 1e9 }, { timeoutTime: 'timeout' }],
    ['a negative transfer time', { ownerAutoTransferTime: -1 }, { ownerAutoTransferTime: 'transfer' }],
    ['a transfer time of 10^9', { ownerAutoTransferTime: 1e9 }, { ownerAutoTransferTime: 'transfer' }],
    ['a fractional transfer time', { ownerAutoTransferTime: 1.5 }, { ownerAutoTransferTime: 'transfer' }],
    ['working hours ending before they start', { workTime: '18:00-09:00' }, { workTime: 'workTimeOrder' }],
    ['working hours ending when they start', { workTime: '09:00-09:00' }, { workTime: 'workTimeOrder' }],
    ['working hours that are not hours', { workTime: '9-18' }, { workTime: 'workTimeFormat' }],
    ['an hour 24', { workTime: '09:00-24:00' }, { workTime: 'workTimeFormat' }],
    ['a greeting of 5,000 characters', { firstGreetings: 'a'.repeat(5000) }, { firstGreetings: 'tooLong' }],
    ['no out-of-hours reply', { nonWorkTimeGreetings: '  ' }, { nonWorkTimeGreetings: 'required' }],
    ['a sampling rate of 101', { surveyRate: 101 }, { surveyRate: 'rate' }],
    ['e-mail notices without an address', { useSatisfactionSurveyNotice: true, noticeType: ['Email'], noticeEmail: 'nobody' }, { noticeEmail: 'email' }],
    ['e-mail ticked but notices off', { noticeType: ['Email'], noticeEmail: '' }, {}],
  ])('%s', (_name, patch, expected) => {
    expect(serviceProblems(valid(patch))).toEqual(expected);
  });
});

describe('service settings round trip', () => {
  it('sends back what it read, unknown fields included, with defaults only where the backend sent nothing', () => {
    const answer = { timeoutTime: 60, workTime: '09:00-18:00', busyGreetings: '忙線中', expireTime: 123, futureFlag: { nested: [1, 2] }, idleTime: null, noticeType: ['Email'] };
    const request = saveRequestOf(serviceConfigOf('sn-1', answer));
    expect(request).toMatchObject({ ...answer, idleTime: 5, serviceNumberId: 'sn-1', noticeType: [] });
    expect(JSON.parse(JSON.stringify(request)).futureFlag).toEqual({ nested: [1, 2] });
  });

  it('sends the notice types only while notices are on', () => {
    expect(saveRequestOf(valid({ useSatisfactionSurveyNotice: true, noticeType: ['Email', 'Sms'] })).noticeType).toEqual(['Email', 'Sms']);
  });

  it('reads an answer without a timeout as 12 hours', () => {
    expect(serviceConfigOf('sn', {}).timeoutTime).toBe(720);
  });

  it.each([
    {
      name: 'a stored robot configuration goes back as read, its own team kept, fields outside the request left out',
      answer: { tenantId: 'tenant-9', serviceNumberId: 'sn-old', useRobot: true, robotServiceId: 'rs-1', robotTimeoutTime: 7, useWarning: true, handOverText: '轉人工', useVoiceToText: true, id: 'robot-setting-1', updateTime: 5 },
      expected: { tenantId: 'tenant-9', serviceNumberId: 'sn-1', useRobot: true, robotServiceId: 'rs-1', robotTimeoutTime: 7, useWarning: true, handOverText: '轉人工', useVoiceToText: true, useConsultAI: null },
    },
    {
      name: 'nothing stored: the current team, and voice to text off',
      answer: null,
      expected: { tenantId: 'tenant-1', serviceNumberId: 'sn-1', useRobot: null, useVoiceToText: false },
    },
  ])('robot configuration beside a service save: $name', ({ answer, expected }) => {
    const request = robotRequestOf(answer, 'tenant-1', 'sn-1');
    expect(request).toMatchObject(expected);
    expect(Object.keys(request)).toHaveLength(31);
    expect(request).not.toHaveProperty('id');
    expect(request).not.toHaveProperty('updateTime');
  });
});
