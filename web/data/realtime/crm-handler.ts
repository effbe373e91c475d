// Favourites and VIP bindings changed by someone else (another device, a colleague) reach the local customer
// tables here, and the customer screens are told.
import type { DbClient } from '@/transport/db-client';
import { getCurrentTenantId } from '../records';
import { notifyClientChanges } from '../sync/crm-changes';
import { vipStatement } from '../sync/steps/crm-statements';
import { createDomainHandler, finiteOf, objectOf, ofCurrentTenant, textOf, type DomainHandler, type EnvelopeSource } from './domain-handler';

export interface CrmHandlerDeps {
  db: DbClient;
  session: EnvelopeSource;
  repository: { getCurrentUserId(): Promise<string>; getServiceNumberId(): Promise<string> } | null | undefined;
  notify?(): void;
  currentTenantId?(): string;
}

export const CRM_REPOSITORY_MISSING = '[CrmRepository] 請使用 createCrmRepositoryAsync 初始化 sqlite 資料源';

export function createCrmHandler(deps: CrmHandlerDeps): DomainHandler {
  const repository = deps.repository;
  if (!repository) throw new Error(CRM_REPOSITORY_MISSING);
  const notify = deps.notify ?? notifyClientChanges;
  const currentTenantId = deps.currentTenantId ?? (() => getCurrentTenantId());

  async function favorite(event: string, content: Record<string, unknown>): Promise<void> {
    const clientId = textOf(content.objectId);
    if (!clientId || (event !== 'Add' && event !== 'Remove')) return;
    const userId = textOf(content.ownerId) || (await repository!.getCurrentUserId());
    const serviceNumberId = textOf(content.serviceNumberId) || (await repository!.getServiceNumberId());
    if (!userId || !serviceNumberId) return;
    if (event === 'Add') {
      await deps.db.execute('INSERT OR REPLACE INTO client_favorites (user_id, service_number_id, client_id, created_at) VALUES (?, ?, ?, ?)', [
        userId, serviceNumberId, clientId, finiteOf(content.createTime) ?? Date.now(),
      ]);
    } else {
      await deps.db.execute('DELETE FROM client_favorites WHERE user_id = ? AND service_number_id = ? AND client_id = ?', [userId, serviceNumberId, clientId]);
    }
    notify();
  }

  async function labelObject(event: string, content: Record<string, unknown>): Promise<void> {
    const binding = objectOf(content.labelObject);
    const clientId = textOf(binding.objectId);
    if (!clientId) return;
    const serviceNumberId = textOf(binding.serviceNumberId) || (await repository!.getServiceNumberId());
    if (!serviceNumberId) return;
    if (event === 'VIPUnBind' || binding.status === 'Delete') {
      await deps.db.executeBatch([
        { sql: 'DELETE FROM vip_contacts WHERE client_id = ? AND service_number_id = ?', params: [clientId, serviceNumberId] },
        { sql: 'UPDATE clients SET is_vip = 0, manually_marked = 0 WHERE id = ? AND service_number_id = ?', params: [clientId, serviceNumberId] },
      ]);
      notify();
      return;
    }
    if (typeof binding.id !== 'string' || !binding.id) return;
    const now = Date.now();
    const vip = {
      vipId: binding.id,
      clientId,
      serviceNumberId,
      labelId: typeof binding.labelId === 'string' ? binding.labelId : undefined,
      status: typeof binding.status === 'string' ? binding.status : undefined,
      createdAt: finiteOf(binding.createTime) ?? now,
      updatedAt: finiteOf(binding.updateTime),
    };
    await deps.db.executeBatch([
      vipStatement(vip, serviceNumberId, currentTenantId() || null, now),
      { sql: 'UPDATE clients SET is_vip = 1, manually_marked = 1 WHERE id = ? AND service_number_id = ?', params: [clientId, serviceNumberId] },
    ]);
    notify();
  }

  return createDomainHandler(
    deps.session,
    '[CrmSocket]',
    (envelope) => (envelope.code === 'Favorite' || envelope.code === 'LabelObject') && ofCurrentTenant(envelope, currentTenantId()),
    (envelope) => {
      const content = objectOf(envelope.content);
      return envelope.code === 'Favorite' ? favorite(envelope.event, content) : labelObject(envelope.event, content);
    },
  );
}
