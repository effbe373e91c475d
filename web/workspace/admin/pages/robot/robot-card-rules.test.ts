import { describe, expect, it } from 'vitest';
import { countdownText, myRobotOf, paymentOf, robotCard, type MyRobot } from './robot-card-rules';
import { robotSettingsOf } from './robot-settings-rules';

const NOW = 1_800_000_000_000;
const robot = (fields: Record<string, unknown> = {}): MyRobot => myRobotOf({ id: 'm-1', robotId: 'r-1', robotServiceId: 'svc-1', name: '小幫手', status: 'Active', expireTime: NOW + 1000, ...fields })!;
const unpaid = (latest: Record<string, unknown>) => ({ status: 'Unpaid', order: { needPay: true, latest: { status: 'Unpaid', ...latest } } });
const none = robotSettingsOf(null);
const attached = robotSettingsOf({ useRobot: true, robotServiceId: 'svc-1', robotId: ' r-1 ' });

describe('pending payments', () => {
  it.each([
    ['deadline from the start plus the reserve', { payStartTime: NOW - 60_000, reserveTimeoutSeconds: 120 }, { pending: true, remaining: 60_000, timedOut: false, payable: true }],
    ['the expiry wins over the reserve', { payExpireTime: NOW + 5000, payStartTime: NOW - 1, reserveTimeoutSeconds: 1 }, { remaining: 5000, payable: true }],
    ['a start in the past is timed out and not payable', { payStartTime: NOW - 3_600_000, reserveTimeoutSeconds: 900 }, { remaining: 0, timedOut: true, payable: false }],
    ['no deadline: payable unless closed', {}, { remaining: null, timedOut: false, payable: true }],
    ['zero values count as missing', { payStartTime: 0, reserveTimeoutSeconds: 900 }, { deadline: null }],
  ])('%s', (_name, latest, expected) => {
    expect(paymentOf(robot(unpaid(latest)), NOW)).toMatchObject(expected);
  });

  it('a closed order without a deadline is not payable', () => {
    expect(paymentOf(robot({ status: 'Cancelled', order: { needPay: true, latest: { status: 'Cancelled' } } }), NOW).payable).toBe(false);
  });

  it.each([
    [0, null],
    [59_000, '00:59'],
    [3_599_999, '59:59'],
    [3_600_000, '01:00:00'],
    [90_061_000, '25:01:01'],
  ])('countdown of %d ms', (ms, shown) => {
    expect(countdownText(ms)).toBe(shown);
  });
});

describe('card state', () => {
  it.each([
    ['the attached robot', robot(), attached, { state: 'current' }],
    ['the same robot while the switch is off', robot(), { ...attached, useRobot: false }, { state: 'available' }],
    ['no service id', robot({ robotServiceId: '' }), none, { state: 'invalid' }],
    ['a payment still running', robot(unpaid({ payStartTime: NOW - 1000, reserveTimeoutSeconds: 900 })), none, { state: 'pending', showsPayment: true }],
    ['a payment that timed out', robot(unpaid({ payStartTime: NOW - 3_600_000, reserveTimeoutSeconds: 900 })), none, { state: 'expired', showsPayment: true }],
    ['past its expiry', robot({ expireTime: NOW - 1 }), none, { state: 'expired' }],
    ['stopped', robot({ status: 'Suspended' }), none, { state: 'expired' }],
    ['bound to another number', robot({ bindingServiceNumber: { id: 'sn-2', name: '另一號', status: 'Bound' } }), none, { state: 'occupied', occupiedBy: '另一號' }],
    ['bound to this very number but not attached', robot({ bindingServiceNumber: { id: 'sn-1', name: '本號', status: 'Bound' } }), none, { state: 'available' }],
    ['a binding status without a number', robot({ bindingServiceNumber: { status: 'Using' } }), none, { state: 'occupied' }],
    ['a status that says it is in use', robot({ status: 'Linked' }), none, { state: 'occupied' }],
    ['free', robot(), none, { state: 'available', showsPayment: false }],
  ])('%s', (_name, r, settings, expected) => {
    expect(robotCard(r, settings, 'sn-1', NOW)).toMatchObject(expected);
  });
});

it('skips list entries without an id and reads the type under either name', () => {
  expect(myRobotOf({ name: 'x' })).toBeNull();
  expect(myRobotOf({ id: 'a', type: 'VirtualEmployee' })?.type).toBe('VirtualEmployee');
  expect(myRobotOf({ id: 'a', identityType: 'VirtualPersona', type: 'x' })?.type).toBe('VirtualPersona');
});
