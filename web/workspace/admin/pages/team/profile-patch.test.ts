import { describe, expect, it } from 'vitest';
import type { TenantContext } from '@/auth/records';
import { patchServiceNumber } from './profile-patch';

describe('service number patch', () => {
  it('renames the team entry and the current info of that team only, keeping fields the patch leaves out', () => {
    const context = {
      accountId: 'a', currentTenantId: 't1', currentEmployee: null,
      tenants: [
        { id: 't1', name: 'One', bossServiceNumberId: 'sn1', bossServiceNumberAvatarId: 'av-old' },
        { id: 't2', name: 'Two', bossServiceNumberId: 'sn2', bossServiceNumberName: 'Two SN' },
      ],
      currentTenantInfo: { id: 't1', name: 'One', bossServiceNumber: { id: 'sn1', name: 'Old', avatarId: 'av-old' }, employeeInfo: null },
    } as unknown as TenantContext;
    const next = patchServiceNumber(context, 't1', { id: 'sn1', name: 'New' });
    expect(next.tenants[0]).toMatchObject({ bossServiceNumberName: 'New', bossServiceNumberAvatarId: 'av-old' });
    expect(next.tenants[1]).toBe(context.tenants[1]);
    expect(next.currentTenantInfo?.bossServiceNumber).toEqual({ id: 'sn1', name: 'New', avatarId: 'av-old' });
  });
});
