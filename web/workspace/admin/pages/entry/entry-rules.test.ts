import { describe, expect, it } from 'vitest';
import type { InboundReason } from '@/data/backend-api/tenant';
import {
  buildEntryLink, draftProblems, emptyDraft, entrySourceOf, filterSources, handoffCount, headerStats, mergeSaved, pageOf, percentText, placeSaved,
  saveInputOf, validToOf, validityLabel, type EntrySource,
} from './entry-rules';

const reason = (patch: Partial<InboundReason> = {}): InboundReason => ({
  id: 'r1', name: ' 雙11 ', description: '', type: 'qrcode', status: 'active', businessId: null, inboundCount: 0, inboundTransferCount: 0,
  createdAt: 1000, updatedAt: null, webchatUrl: 'https://chat.example/t1', ...patch,
});
const source = (patch: Partial<EntrySource> = {}): EntrySource => ({ ...entrySourceOf(reason()), ...patch });
const DAY = 86_400_000;
const NOW = Date.parse('2026-12-17T12:00:00Z');

describe('entry source mapping', () => {
  it('reads rates, names and dates the way the page shows them', () => {
    const s = entrySourceOf(reason({ inboundCount: 10, inboundTransferCount: 3, name: '  ' }));
    expect([s.name, percentText(s.conversionRate), handoffCount(s), s.updatedAt]).toEqual(['r1', '30.0%', 3, 1000]);
    expect(entrySourceOf(reason({ inboundCount: 0, inboundTransferCount: 5 })).conversionRate).toBe(0);
  });

  it.each([
    ['seconds', 1_797_552_000, '2026-12-18'],
    ['the same instant in milliseconds', 1_797_552_000_000, '2026-12-18'],
    ['zero', 0, undefined],
    ['a negative number', -5, undefined],
    ['nothing', undefined, undefined],
  ])('an end date from %s', (_label, value, expected) => expect(validToOf(value)).toBe(expected));
});

describe('list', () => {
  const seven = Array.from({ length: 7 }, (_, i) => source({ id: `s${i}`, name: `來源${i}`, description: i === 3 ? 'Black Friday' : undefined, type: i % 2 ? 'product' : 'qrcode' }));

  it('filters by text in name or description, type and status', () => {
    expect(filterSources(seven, { search: ' friday ', type: 'all', status: 'all' }).map((s) => s.id)).toEqual(['s3']);
    expect(filterSources(seven, { search: '', type: 'product', status: 'all' })).toHaveLength(3);
    expect(filterSources(seven, { search: '', type: 'all', status: 'inactive' })).toHaveLength(0);
  });

  it.each([
    ['page 1 of seven', 7, 1, { page: 1, pages: 2, start: 1, end: 6 }],
    ['page 2 of seven', 7, 2, { page: 2, pages: 2, start: 7, end: 7 }],
    ['page 2 after one of seven went', 6, 2, { page: 1, pages: 1, start: 1, end: 6 }],
    ['nothing matching', 0, 3, { page: 1, pages: 1, start: 0, end: 0 }],
  ])('%s', (_label, count, page, expected) => {
    const { items: _items, ...numbers } = pageOf(seven.slice(0, count), page);
    expect(numbers).toEqual(expected);
  });

  it('sums the header over every source', () => {
    const stats = headerStats([
      source({ status: 'active', totalEntries: 1200, conversionRate: 0.5 }),
      source({ status: 'expiring', totalEntries: 300, conversionRate: 0.1 }),
      source({ status: 'inactive', totalEntries: 0, conversionRate: 0 }),
    ]);
    expect(stats).toEqual({ enabled: 2, total: 3, expiring: 1, averageRate: '20.0%', entries: '1,500' });
    expect(headerStats([]).averageRate).toBe('0.0%');
  });
});

describe('form', () => {
  it.each([
    ['a blank name', { name: '  ', type: 'qrcode' as const }, { name: 'nameRequired' }],
    ['51 characters', { name: 'a'.repeat(51), type: 'qrcode' as const }, { name: 'nameTooLong' }],
    ['50 characters', { name: 'a'.repeat(50), type: 'qrcode' as const }, {}],
    ['no type', { name: 'x' }, { type: 'typeRequired' }],
  ])('%s', (_label, patch, expected) => expect(draftProblems({ ...emptyDraft(), ...patch })).toEqual(expected));

  it('sends the end date as UTC midnight milliseconds and nothing for a permanent source', () => {
    const ranged = saveInputOf({ ...emptyDraft(), name: ' A ', type: 'pricing', validity: 'range', validTo: '2026-12-18', notes: ' n ' });
    expect(ranged).toMatchObject({ name: 'A', description: 'n', validityPeriod: 1_797_552_000_000 });
    expect(validToOf(ranged.validityPeriod)).toBe('2026-12-18');
    expect(saveInputOf({ ...emptyDraft(), name: 'A', validity: 'permanent', validTo: '2026-12-18' })).toMatchObject({ type: 'custom', validityPeriod: undefined });
  });

  it('keeps the old web chat address and the place of an edited source; a new one goes first', () => {
    const old = source({ id: 'a', webchatUrl: 'https://chat.example/x' });
    const saved = mergeSaved(old, source({ id: 'a', name: '新名', webchatUrl: '' }));
    expect(saved.webchatUrl).toBe('https://chat.example/x');
    expect(placeSaved([source({ id: 'z' }), old], saved).map((s) => s.name)).toEqual(['雙11', '新名']);
    expect(placeSaved([old], source({ id: 'n' })).map((s) => s.id)).toEqual(['n', 'a']);
  });
});

describe('validity label', () => {
  it.each([
    ['a disabled source', { status: 'inactive' as const, validTo: '2020-01-01' }, { kind: 'disabled' }],
    ['no end date', { status: 'active' as const }, { kind: 'permanent' }],
    ['an unreadable date', { status: 'active' as const, validTo: 'someday' }, { kind: 'date', text: 'someday', tone: 'grey' }],
    ['a past date', { status: 'active' as const, validTo: validToOf(NOW - 2 * DAY) }, { kind: 'date', text: '2026-12-15', tone: 'red' }],
    ['two days left', { status: 'active' as const, validTo: validToOf(NOW + 2 * DAY) }, { kind: 'date', text: '2026-12-19', tone: 'orange' }],
    ['a month left but expiring', { status: 'expiring' as const, validTo: validToOf(NOW + 30 * DAY) }, { kind: 'date', text: '2027-01-16', tone: 'orange' }],
    ['a month left', { status: 'active' as const, validTo: validToOf(NOW + 30 * DAY) }, { kind: 'date', text: '2027-01-16', tone: 'grey' }],
  ])('%s', (_label, s, expected) => expect(validityLabel(s, NOW)).toEqual(expected));
});

describe('entry link', () => {
  const params = (link: string) => Object.fromEntries(new URL(link).searchParams);

  it('carries the source, the service number and the login mode', () => {
    const link = buildEntryLink(source({ id: 's9' }), ' sn-1 ', 'mobile', 'https://default.example/chatroom');
    expect(link.startsWith('https://chat.example/t1?')).toBe(true);
    expect(params(link)).toEqual({ sourceId: 's9', id: 'sn-1', action: 'service', customData: 'default', loginMode: 'mobile' });
  });

  it.each([
    ['no service number', '', 'https://chat.example/t1'],
    ['a script address from the backend', 'javascript:alert(1)', 'https://default.example/chatroom'],
    ['a relative address', '/chat', 'https://default.example/chatroom'],
  ])('%s', (label, value, base) => {
    const link = buildEntryLink(source({ webchatUrl: label === 'no service number' ? 'https://chat.example/t1' : value }), label === 'no service number' ? '' : 'sn', 'anonymous', 'https://default.example/chatroom');
    expect(link.split('?')[0]).toBe(base);
    if (label === 'no service number') expect(params(link).id).toBeUndefined();
  });
});
