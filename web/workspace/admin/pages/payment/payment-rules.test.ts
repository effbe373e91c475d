import { describe, expect, it } from 'vitest';
import { badPointCount, deductionOf, digitsOnly, frameAddressOf, fullDeduction, isPaidOrder, paymentResultOf, waitsForPayment } from './payment-rules';

describe('paying part of a price with points', () => {
  it.each([
    // input, balance, price → points, covered, payable, "use all"
    ['200', 1000, 50, { points: 200, covered: 50, payable: 0 }, 200],
    ['', 7, 50, { points: 0, covered: 0, payable: 50 }, 4],
    ['4', 7, 50, { points: 4, covered: 1, payable: 49 }, 4],
    ['5000', 1000, 50, { points: 200, covered: 50, payable: 0 }, 200],
    ['2000', 1000, 600, { points: 1000, covered: 250, payable: 350 }, 1000],
    ['8', 10, 100, { points: 8, covered: 2, payable: 98 }, 8],
    ['40', 1000, 0, { points: 0, covered: 0, payable: 0 }, 0],
    ['3', 3, 50, { points: 3, covered: 0.75, payable: 49.25 }, 0],
    ['10', 1000, 2.3, { points: 9, covered: 2.25, payable: 0.05 }, 8],
  ])('input %s, balance %d, price %d', (input, balance, price, expected, all) => {
    const got = deductionOf(input, balance, price);
    expect({ ...got, payable: Math.round(got.payable * 100) / 100 }).toEqual(expected);
    expect(fullDeduction(balance, price)).toBe(all);
  });

  it('the field keeps digits only, and a count that is not a multiple of 4 is refused before any call', () => {
    expect(digitsOnly('12a3')).toBe('123');
    expect(digitsOnly('-4.5')).toBe('45');
    expect(badPointCount(deductionOf('12a3', 1000, 50).points)).toBe(true);
    expect([0, 4, 200].map(badPointCount)).toEqual([false, false, false]);
  });
});

describe('order answers', () => {
  it.each([
    [{ needPay: true, status: 'Unpaid' }, false, true],
    [{ status: 'Created' }, false, true],
    [{ orderStatus: 'pending' }, false, true],
    [{ needPay: false, status: 'Unpaid' }, true, false],
    [{ status: 'Paid' }, true, false],
    [{ paymentStatus: 'SUCCEEDED' }, true, false],
    [{ status: 30 }, true, false],
    [{ status: 'Failed' }, false, false],
    [{}, false, false],
  ])('%o: paid %s, waits %s', (answer, paid, waits) => {
    expect(isPaidOrder(answer)).toBe(paid);
    expect(waitsForPayment(answer)).toBe(waits);
  });
});

describe('the payment frame address', () => {
  const workspace = 'kova://localhost';
  it.each([
    ['http://127.0.0.1:8863/pay/checkout?orderId=o-1', 'http://127.0.0.1:8863/pay/checkout?orderId=o-1'],
    [' https://pay.example/x ', 'https://pay.example/x'],
    ['kova://localhost/index.html', null],
    ['javascript:alert(1)', null],
    ['data:text/html,<script>1</script>', null],
    ['file:///etc/passwd', null],
    ['/relative', null],
    ['', null],
    [null, null],
  ])('%s → %s', (raw, expected) => {
    expect(frameAddressOf(raw, workspace)).toBe(expected);
  });

  it('an address of the workspace\'s own origin is never framed, whatever its scheme', () => {
    expect(frameAddressOf('http://localhost:5173/pay', 'http://localhost:5173')).toBeNull();
  });
});

describe('the payment result message', () => {
  const PAY = 'http://127.0.0.1:8863';
  const expected = { origin: PAY, orderType: 'robot' as const, orderId: 'o-1' };
  const message = (payload: Record<string, unknown>, extra: Record<string, unknown> = {}) => ({ source: 'kova-bff', type: 'payment.finished', payload: { orderType: 'robot', orderId: 'o-1', status: 'success', ...payload }, ...extra });
  it.each([
    ['the payment origin, this order', PAY, message({}), { orderId: 'o-1', status: 'success' }],
    ['a failed payment', PAY, message({ status: 'failed' }), { orderId: 'o-1', status: 'failed' }],
    ['another origin', 'kova://localhost', message({}), null],
    ['a look-alike origin', 'http://127.0.0.1:88630', message({}), null],
    ['an opaque origin', 'null', message({}), null],
    ['another order', PAY, message({ orderId: 'o-2' }), null],
    ['a quota order', PAY, message({ orderType: 'quota' }), null],
    ['another source', PAY, message({}, { source: 'someone' }), null],
    ['another kind', PAY, message({}, { type: 'payment.started' }), null],
    ['a text', PAY, 'payment.finished', null],
    ['nothing', PAY, null, null],
  ])('%s', (_name, origin, data, result) => {
    expect(paymentResultOf(origin, data, expected)).toEqual(result);
  });

  it('without a known payment origin nothing is accepted', () => {
    expect(paymentResultOf(PAY, message({}), { ...expected, origin: null })).toBeNull();
  });
});
