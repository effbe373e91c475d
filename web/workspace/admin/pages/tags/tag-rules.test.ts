import { describe, expect, it } from 'vitest';
import { cloudOverflows, customersOf, nextSelection, tagCloudLayout, tagProblem, type AdminTag } from './tag-rules';

const customer = (id: string, name: string, remarkName?: string) => ({ id, name, remarkName });
const tag = (id: string, name: string, count: number, patch: Partial<AdminTag> = {}): AdminTag => ({
  id, name, customerIds: Array.from({ length: count }, (_, i) => `${id}-c${i}`), customers: Array.from({ length: count }, (_, i) => customer(`${id}-c${i}`, `客戶${i}`)), ...patch,
});

describe('label cloud layout', () => {
  it('sizes by the share of the largest count, largest first, and tilts within four degrees', () => {
    const items = tagCloudLayout([tag('a', 'A', 5), tag('b', 'B', 10, { color: '#22c55e' }), tag('c', 'C', 0)]);
    expect(items.map((i) => [i.tag.id, i.fontSize, i.opacity, i.zIndex, i.colour])).toEqual([
      ['b', 28, 1, 20, '#22c55e'],
      ['a', 21, 0.86, 15, '#2563eb'],
      ['c', 14, 0.72, 10, '#2563eb'],
    ]);
    // "b-0": 98 + 45 + 48 = 191 → 191 mod 9 = 2, mod 17 = 4, mod 13 = 9.
    expect([items[0].rotate, items[0].offsetX]).toEqual([-2, -3.2]);
    expect(items[0].offsetY).toBeCloseTo(2.4);
    for (const item of items) expect(Math.abs(item.rotate)).toBeLessThanOrEqual(4);
  });

  it('takes a largest count of at least one, so labels without customers draw at the smallest size', () => {
    expect(tagCloudLayout([tag('a', 'A', 0)])[0].fontSize).toBe(14);
  });
});

describe('customers of a label', () => {
  const vip = tag('t', 'VIP', 0, { customers: [customer('1', 'Amy', ' 阿美 '), customer('2', 'Ben'), customer('3', 'Cara')] });
  it.each([
    ['no filter', '', ['1', '2', '3']],
    ['a remark name', '阿美', ['1']],
    ['a name in another case', ' BEN ', ['2']],
    ['the label\'s own name', 'vip', ['1', '2', '3']],
    ['nothing matching', 'zed', []],
  ])('%s', (_label, filter, ids) => expect(customersOf(vip, filter).map((c) => c.id)).toEqual(ids));
});

describe('checks before a request', () => {
  const tags = [tag('v', 'VIP', 1), tag('n', '新客', 2)];
  it.each([
    ['a blank name', tags, '  ', 'sn', undefined, 'nameRequired'],
    ['eleven characters', tags, '一二三四五六七八九十壹', 'sn', undefined, 'nameTooLong'],
    ['ten characters, one outside the basic plane, with spaces around', tags, ' 一二三四五六七八九𠀀 ', 'sn', undefined, null],
    ['renaming to eleven characters', tags, 'abcdefghijk', 'sn', 'v', 'nameTooLong'],
    ['no service number', tags, 'x', '', undefined, 'serviceNumberMissingForCreate'],
    ['"vip" beside "VIP"', tags, ' vip ', 'sn', undefined, 'duplicateName'],
    ['renaming VIP to vip', tags, 'vip', 'sn', 'v', null],
    ['renaming 新客 to VIP', tags, 'VIP', 'sn', 'n', 'duplicateName'],
    ['a 51st label', Array.from({ length: 50 }, (_, i) => tag(`t${i}`, `L${i}`, 0)), 'new', 'sn', undefined, 'limitReached'],
    ['renaming one of 50', Array.from({ length: 50 }, (_, i) => tag(`t${i}`, `L${i}`, 0)), 'new', 'sn', 't1', null],
  ] as const)('%s', (_label, list, name, sn, editing, expected) => expect(tagProblem(list, name, sn, editing)).toBe(expected));

  it('selects the label asked for, else the one kept, else the first, else none', () => {
    expect(nextSelection(tags, 'v', 'n')).toBe('n');
    expect(nextSelection(tags, 'v', 'gone')).toBe('v');
    expect(nextSelection(tags, 'gone')).toBe('v');
    expect(nextSelection([], 'v')).toBeNull();
  });
});

describe('cloud overflow', () => {
  const rect = (left: number, top: number, width: number, height: number) => ({ left, top, right: left + width, bottom: top + height, width, height }) as DOMRect;
  it.each([
    ['a label outside the box', rect(0, 0, 100, 100), [rect(10, 10, 20, 20), rect(10, 95, 20, 20)], null, 3, true],
    ['a label within the one-pixel tolerance', rect(0, 0, 100, 100), [rect(10, 80, 20, 21)], null, 3, false],
    ['a cloud that scrolls', rect(0, 0, 100, 100), [], { scrollHeight: 130, clientHeight: 100 }, 3, true],
    ['no size yet and 19 labels', null, [], null, 19, true],
    ['no size yet and 18 labels', null, [], null, 18, false],
  ])('%s', (_label, box, items, scroll, count, expected) => expect(cloudOverflows(box, items, scroll, count)).toBe(expected));
});
