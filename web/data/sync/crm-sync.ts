// The customers of the current service number: the snapshot (a whole rewrite of the service number's rows)
// and the four incremental steps (favourites, label catalogue, label bindings, VIP) on their own cursors.
import type { CrmLabel, FavoriteRelation, LabelBinding, VipContact } from '../records';
import type { DbClient, DbStatement } from '@/transport/db-client';
import { clientStatusBadge, normalizeChannel } from '../records';
import { text } from '@/utilities/values';
import { notifyClientChanges } from './crm-changes';
import { cursorKeys, cursorStatement, readCursor } from './cursors';
import { withDomainLock } from './domain-locks';
import { MAX_CURSOR_PAGES, syncPagedWithCursor, type PageOf } from './paged-cursor';
import { isSessionChanged } from './session-pin';
import {
  bindingStatements,
  clientStatement,
  contactFromInfo,
  contactStatement,
  customerStatement,
  labelStatement,
  vipStatement,
  type ClientLocalState,
} from './steps/crm-statements';
import { listedClientStatements, unlistedContacts, type Listed } from './steps/crm-listed-clients';
import { startSyncRun, type SyncRun, type SyncSources } from './sync-run';

interface CrmScope {
  tenantId: string;
  serviceNumberId: string;
  userId: string | null;
}

function crmScope(run: SyncRun): CrmScope | null {
  return run.tenantId && run.serviceNumberId ? { tenantId: run.tenantId, serviceNumberId: run.serviceNumberId, userId: run.accountId } : null;
}

/** Favourites: a favourite in any other status than "Enable" is removed. */
export async function syncFavoriteContactsToSqlite(run: SyncRun, options: { forceResync?: boolean } = {}): Promise<void> {
  const scope = crmScope(run);
  if (!scope || !scope.userId) return;
  const userId = scope.userId;
  const key = cursorKeys.favorite(scope.tenantId, scope.serviceNumberId, userId);
  await syncPagedWithCursor<FavoriteRelation>({
    db: run.db,
    forceResync: options.forceResync,
    readCursor: async () => {
      const stored = await readCursor(run.db, key);
      if (stored <= 0) return 0;
      const held = await run.db.queryOne<{ n: number }>('SELECT COUNT(*) AS n FROM client_favorites WHERE user_id = ? AND service_number_id = ?', [
        userId,
        scope.serviceNumberId,
      ]);
      return (held?.n ?? 0) > 0 ? stored : 0;
    },
    cursorStatement: (cursor) => cursorStatement(key, cursor),
    fetchPage: (cursor) => run.sources.crm.listFavoriteContactsPage({ serviceNumberId: scope.serviceNumberId, refreshTime: cursor }),
    buildStatements: (items) => favoriteStatements(items, userId, scope.serviceNumberId, Date.now()),
    onChanged: notifyClientChanges,
  });
}

function favoriteStatements(items: FavoriteRelation[], userId: string, serviceNumberId: string, now: number): DbStatement[] {
  const statements: DbStatement[] = [];
  for (const f of items) {
    const clientId = f.clientId;
    if (!clientId) continue;
    if (f.status !== 'Enable') {
      statements.push({
        sql: 'DELETE FROM client_favorites WHERE user_id = ? AND service_number_id = ? AND client_id = ?',
        params: [userId, serviceNumberId, clientId],
      });
      continue;
    }
    statements.push({
      sql: 'INSERT OR REPLACE INTO client_favorites (user_id, service_number_id, client_id, favorite_id, created_at) VALUES (?, ?, ?, ?, ?)',
      params: [userId, serviceNumberId, clientId, f.favoriteId, f.createdAt ?? now],
    });
    if (!f.contactInfo) continue;
    const contact = contactFromInfo(f.contactInfo, clientId, serviceNumberId);
    const name = contact.name ?? contact.alias ?? clientId;
    const channel = normalizeChannel(contact.channel);
    statements.push(
      clientStatement(
        {
          id: clientId, name, alias: contact.alias ?? undefined, avatar: contact.avatarId ?? undefined, serviceNumberId, favorites: [],
          isVIP: false, manuallyMarked: false, joinedAt: new Date(contact.createTime ?? f.createdAt ?? now),
          lastInteraction: new Date(contact.updateTime ?? contact.createTime ?? now), chatRoomId: contact.roomId ?? undefined,
          isFollowingOnly: false, totalMessages: 0, activeDays: 0, conversationCount: 0, referralCount: 0, totalPurchase: 0, orderCount: 0,
          avgOrderValue: 0, unreadCount: 0, statusBadge: clientStatusBadge(contact.channel),
        },
        serviceNumberId,
        undefined,
        now,
      ),
    );
    const when = (ms: number | null | undefined) => (ms ? new Date(ms).toISOString() : '');
    statements.push(
      customerStatement(
        {
          id: clientId, name, avatar: contact.avatarId ?? '', channels: channel ? [channel] : [], tags: [], source: channel,
          firstContact: when(contact.createTime), lastContact: when(contact.updateTime), totalConversations: 1,
          notes: contact.description ?? undefined, remarkName: contact.alias ?? undefined, entrySourceId: serviceNumberId,
        },
        serviceNumberId,
        now,
      ),
    );
    statements.push(contactStatement({ ...contact, isFavorite: true, favoriteItem: f.favoriteId }, now));
  }
  return statements;
}

/** One page that is the whole fetch from the cursor (the fetch pages itself, capped). */
function wholeFetch<T>(fetched: { items: T[]; refreshTime: number }): PageOf<T> {
  return { items: fetched.items, refreshTime: fetched.refreshTime, hasNextPage: false };
}

export async function syncLabelCatalogToSqlite(run: SyncRun, options: { forceResync?: boolean } = {}): Promise<void> {
  const scope = crmScope(run);
  if (!scope) return;
  const key = cursorKeys.labelCatalog(scope.tenantId, scope.serviceNumberId);
  await syncPagedWithCursor<CrmLabel>({
    db: run.db,
    forceResync: options.forceResync,
    readCursor: () => readCursor(run.db, key),
    cursorStatement: (cursor) => cursorStatement(key, cursor),
    fetchPage: async (cursor) =>
      wholeFetch(await run.sources.crm.listAvailableLabelsWithRefresh({ serviceNumberId: scope.serviceNumberId, refreshTime: cursor, includeDeleted: true })),
    buildStatements: (items) =>
      items.flatMap((label) =>
        label.status === 'Delete'
          ? [
              { sql: 'DELETE FROM labels WHERE id = ?', params: [label.id] },
              { sql: 'DELETE FROM contact_labels WHERE label_id = ?', params: [label.id] },
            ]
          : [labelStatement(label, scope.tenantId, scope.serviceNumberId, Date.now())],
      ),
    onChanged: notifyClientChanges,
  });
}

export async function syncLabelBindingsToSqlite(run: SyncRun, options: { forceResync?: boolean } = {}): Promise<void> {
  const scope = crmScope(run);
  if (!scope) return;
  const key = cursorKeys.labelBinding(scope.tenantId, scope.serviceNumberId);
  await syncPagedWithCursor<LabelBinding>({
    db: run.db,
    forceResync: options.forceResync,
    readCursor: () => readCursor(run.db, key),
    cursorStatement: (cursor) => cursorStatement(key, cursor),
    fetchPage: async (cursor) =>
      wholeFetch(await run.sources.crm.listLabelBindingsWithRefresh({ serviceNumberId: scope.serviceNumberId, refreshTime: cursor, includeDeleted: true })),
    buildStatements: (items) => items.flatMap((b) => bindingStatements(b, scope.serviceNumberId, Date.now())),
    onChanged: notifyClientChanges,
  });
}

export async function syncVipContactsToSqlite(run: SyncRun, options: { forceResync?: boolean } = {}): Promise<void> {
  const scope = crmScope(run);
  if (!scope) return;
  const key = cursorKeys.vip(scope.tenantId, scope.serviceNumberId);
  await syncPagedWithCursor<VipContact>({
    db: run.db,
    forceResync: options.forceResync,
    readCursor: () => readCursor(run.db, key),
    cursorStatement: (cursor) => cursorStatement(key, cursor),
    fetchPage: (cursor) => run.sources.crm.listVipContactsPage({ serviceNumberId: scope.serviceNumberId, refreshTime: cursor }),
    buildStatements: (items) =>
      items.flatMap((vip): DbStatement[] => {
        const clientId = vip.clientId ?? '';
        const sn = vip.serviceNumberId ?? scope.serviceNumberId;
        if (vip.status === 'Enable') {
          return [
            vipStatement(vip, scope.serviceNumberId, scope.tenantId, Date.now()),
            { sql: 'UPDATE clients SET is_vip = 1, manually_marked = 1 WHERE id = ? AND service_number_id = ?', params: [clientId, sn] },
          ];
        }
        return [
          { sql: 'DELETE FROM vip_contacts WHERE client_id = ? AND service_number_id = ?', params: [clientId, sn] },
          { sql: 'UPDATE clients SET is_vip = 0, manually_marked = 0 WHERE id = ? AND service_number_id = ?', params: [clientId, sn] },
        ];
      }),
    onChanged: notifyClientChanges,
  });
}

/** Every VIP binding of the service number (the pages capped); `complete` when the backend said there is no more. */
async function allVipBindings(run: SyncRun, serviceNumberId: string): Promise<{ items: VipContact[]; complete: boolean }> {
  const items: VipContact[] = [];
  let cursor = 0;
  for (let pages = 0; pages < MAX_CURSOR_PAGES; pages++) {
    const page = await run.sources.crm.listVipContactsPage({ serviceNumberId, refreshTime: cursor });
    items.push(...page.items);
    if (!page.hasNextPage || page.items.length === 0) return { items, complete: true };
    if (page.refreshTime <= cursor) break;
    cursor = page.refreshTime;
  }
  return { items, complete: false };
}

export interface CrmSnapshotOptions {
  /** Also store the VIP, 24-hour and active contacts that the contact list did not bring (the full refresh does). */
  addListedClients?: boolean;
  /** Favourites from 0 instead of their stored cursor. */
  forceFavorites?: boolean;
}

/**
 * The service number's customers rewritten from the backend, then its favourites. What is deleted first is only
 * the service number's rows of a list that came back whole; a capped list only adds and updates.
 */
export async function writeCrmSnapshot(run: SyncRun, options: CrmSnapshotOptions = {}): Promise<{ clients: number; customers: number } | null> {
  const scope = crmScope(run);
  if (!scope) return null;
  const sn = scope.serviceNumberId;
  const crm = run.sources.crm;
  const [contacts, labels, bindings, vips, recent, active] = await Promise.all([
    crm.listContactsWithRefresh({ serviceNumberId: sn, refreshTime: 0 }),
    crm.listAvailableLabelsWithRefresh({ serviceNumberId: sn, refreshTime: 0 }),
    crm.listLabelBindingsWithRefresh({ serviceNumberId: sn, refreshTime: 0 }),
    allVipBindings(run, sn),
    crm.listRecentContacts(sn),
    crm.listActiveContacts(sn),
  ]);
  run.db.assertCurrent();
  const now = Date.now();
  const keptRows = await run.db.query<ClientLocalState & { id: string }>(
    'SELECT id, last_message, last_message_id, unread_count FROM clients WHERE service_number_id = ?',
    [sn],
  );
  const kept = new Map(keptRows.map((r) => [r.id, r]));
  const statements: DbStatement[] = [];
  if (contacts.complete) {
    statements.push(
      { sql: 'DELETE FROM contacts WHERE service_number_id = ?', params: [sn] },
      { sql: 'DELETE FROM client_favorites WHERE service_number_id = ?', params: [sn] },
      { sql: 'DELETE FROM clients WHERE service_number_id = ?', params: [sn] },
      { sql: 'DELETE FROM customers WHERE entry_source_id = ?', params: [sn] },
    );
  }
  const customersById = new Map(contacts.customers.map((c) => [c.id, c]));
  for (const client of contacts.clients) {
    const customer = customersById.get(client.id);
    statements.push(clientStatement({ ...client, alias: client.alias ?? customer?.remarkName }, sn, kept.get(client.id), now));
  }
  if (labels.complete) statements.push({ sql: 'DELETE FROM labels WHERE service_number_id = ?', params: [sn] });
  for (const label of labels.items) statements.push(labelStatement(label, scope.tenantId, sn, now));
  if (bindings.complete) statements.push({ sql: 'DELETE FROM contact_labels WHERE service_number_id = ?', params: [sn] });
  for (const binding of bindings.items) statements.push(...bindingStatements(binding, sn, now));
  if (vips.complete) statements.push({ sql: 'DELETE FROM vip_contacts WHERE service_number_id = ?', params: [sn] });
  for (const vip of vips.items) {
    statements.push(vipStatement(vip, sn, scope.tenantId, now));
    if (vip.status === 'Enable') {
      statements.push({ sql: 'UPDATE clients SET is_vip = 1 WHERE id = ? AND service_number_id = ?', params: [vip.clientId ?? '', vip.serviceNumberId ?? sn] });
    }
  }
  for (const r of recent) {
    statements.push({
      sql: 'UPDATE clients SET is_following_only = 1, joined_at = ?, updated_at = ? WHERE id = ? AND service_number_id = ?',
      params: [r.joinedAt ?? now, now, r.clientId, sn],
    });
  }
  for (const a of active) {
    statements.push({
      sql: 'UPDATE clients SET last_incoming_at = ?, last_interaction = ? WHERE id = ? AND service_number_id = ?',
      params: [a.lastInteractionAt ?? now, a.lastInteractionAt ?? now, a.clientId, sn],
    });
  }
  const known = new Set(contacts.clients.map((c) => c.id));
  const unlisted = options.addListedClients ? unlistedContacts({ vips: vips.items, recent, active }, known) : new Map<string, Listed>();
  statements.push(...listedClientStatements(unlisted, sn, kept, now));
  for (const id of unlisted.keys()) known.add(id);
  for (const customer of contacts.customers) statements.push(customerStatement(customer, sn, now));
  for (const client of contacts.clients) {
    const customer = customersById.get(client.id);
    statements.push(
      contactStatement(
        {
          id: client.id, createTime: client.joinedAt.getTime(), updateTime: client.lastInteraction.getTime(), name: client.name,
          phone: customer?.phone, email: customer?.email, company: customer?.company, status: customer?.status, serviceNumberId: sn,
          channel: customer?.source, alias: client.alias ?? customer?.remarkName, description: customer?.notes, avatarId: client.avatar,
          roomId: client.chatRoomId, contactType: customer?.contactType, tenantId: scope.tenantId,
        },
        now,
      ),
    );
  }
  for (const binding of bindings.items) {
    const id = binding.objectId;
    if (!id || known.has(id)) continue;
    known.add(id);
    const contact = contactFromInfo(binding.contactInfo, id, sn);
    statements.push(contactStatement(contact, now));
    statements.push({
      sql:
        "INSERT OR IGNORE INTO customers (id, name, avatar, channels, tags, source, entry_source_id, updated_at, synced_at) VALUES (?, ?, ?, '[]', '[]', ?, ?, ?, ?)",
      params: [id, contact.name ?? text(contact.alias) ?? id, contact.avatarId ?? null, contact.channel ?? null, sn, now, now],
    });
  }
  await run.db.executeBatch(statements);
  await syncFavoriteContactsToSqlite(run, { forceResync: options.forceFavorites });
  notifyClientChanges();
  return { clients: contacts.clients.length + unlisted.size, customers: contacts.customers.length + unlisted.size };
}

/** The four incremental CRM steps, in order, each on its own cursor; a failing step leaves the next ones to run. */
export async function syncCrmData(db: DbClient, sources?: SyncSources): Promise<void> {
  const run = startSyncRun(db, sources);
  await withDomainLock('crm', async () => {
    for (const step of [syncFavoriteContactsToSqlite, syncLabelCatalogToSqlite, syncLabelBindingsToSqlite, syncVipContactsToSqlite]) {
      try {
        await step(run);
      } catch (error) {
        if (isSessionChanged(error)) return;
        console.warn('[Sync] CRM incremental step failed', error);
      }
    }
  });
}
