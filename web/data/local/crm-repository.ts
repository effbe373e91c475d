// Customers of the current service number from the local tables. Every change goes to the backend first and
// the local rows change only after it confirmed.
import { onSessionReset } from '@/auth/session-reset';
import type { DbClient, DbStatement } from '@/transport/db-client';
import { containsPattern, LIKE_ESCAPE } from '../like-pattern';
import { getCurrentServiceNumberId, getCurrentTenantId, type ContactDetail, type CrmClient, type CrmCustomer, type CrmLabel, type CustomerCard, type FavoriteRelation, type LineGroupContact, type VipContact } from '../records';
import { notifyClientChanges, subscribeClientChanges } from '../sync/crm-changes';
import { CONFIG_UPSERT, cursorKeys, readCursor, readConfigText } from '../sync/cursors';
import { pinDbClient } from '../sync/session-pin';
import { labelStatement } from '../sync/steps/crm-statements';
import { clientFromRow, customerFromRow, labelFromRow, lineGroupContactFromRow, parseList, type FavoriteEntry } from './crm-rows';

export const MAX_LABELS_PER_SCOPE = 50;
export const MAX_BINDINGS_PER_LABEL = 100;
export const ACTIVE_WINDOW_MS = 604_800_000;
const MAX_LINE_GROUP_PAGES = 10;
const ENABLED = "COALESCE(status, 'Enable') = 'Enable'";

/** The backend CRM functions this repository writes through. */
export interface CrmBackend {
  addFavoriteContact(contactId: string, serviceNumberId?: string): Promise<FavoriteRelation | null>;
  removeFavoriteContact(clientId: string, options?: { favoriteId?: string; roomId?: string; serviceNumberId?: string }): Promise<boolean>;
  bindVipContact(contactId: string, serviceNumberId?: string): Promise<VipContact | null>;
  unbindVipContact(contactId: string, serviceNumberId?: string): Promise<boolean>;
  getTenantContactDetail(id: string, serviceNumberId?: string): Promise<ContactDetail | null>;
  listClientTotalCount(serviceNumberId?: string): Promise<number>;
  listLineGroupContactsWithRefresh(options: { serviceNumberId?: string; lineGroupId?: string; refreshTime?: number }): Promise<{
    items: LineGroupContact[];
    refreshTime: number;
    hasNextPage: boolean;
  }>;
  createLabel(input: { name: string; description?: string; color?: string; serviceNumberId?: string }): Promise<CrmLabel | null>;
  updateLabel(input: { labelId: string; name: string; description?: string; color?: string }): Promise<boolean>;
  deleteLabel(labelId: string): Promise<boolean>;
  addLabelsToCustomer(contactId: string, labelIds: string[]): Promise<boolean>;
  removeLabelFromCustomer(contactId: string, labelId: string): Promise<boolean>;
  updateTenantContact(input: { id: string; alias?: string; description?: string }): Promise<boolean>;
}

export interface CrmRepositoryDeps {
  db: DbClient;
  backend: CrmBackend;
  isRealMode(): boolean;
  /** The VIP synchronisation (forced), run after a VIP bind or unbind. */
  resyncVip?(): Promise<void>;
  /** The label catalogue and binding synchronisations, run before the label cloud in data mode real. */
  syncLabels?(): Promise<void>;
  /** The full CRM refresh from the backend. */
  refreshCrm?(): Promise<void>;
}

export interface LabelScopeInput {
  tenantId?: string;
  serviceNumberId?: string;
}

interface LabelScope {
  tenantId: string;
  serviceNumberId: string;
}

type Row = Record<string, unknown>;
const trimmed = (value: unknown): string => (typeof value === 'string' ? value.trim() : '');

export class SqliteCrmRepository {
  private userId = '';
  private serviceNumberId = '';

  constructor(private readonly deps: CrmRepositoryDeps) {
    // A new session starts from its own user and service number, never the previous one's.
    onSessionReset(() => {
      this.userId = '';
      this.serviceNumberId = '';
    });
  }

  private get db(): DbClient {
    return this.deps.db;
  }

  setContext(userId: string, serviceNumberId: string): void {
    this.userId = userId.trim();
    this.serviceNumberId = serviceNumberId.trim();
  }

  async getCurrentUserId(): Promise<string> {
    if (!this.userId) this.userId = (await readConfigText(this.db, 'current_user_id')) ?? '';
    return this.userId;
  }

  async getServiceNumberId(): Promise<string> {
    const current = getCurrentServiceNumberId();
    if (current) this.serviceNumberId = current;
    return this.serviceNumberId;
  }

  subscribeClientChanges(listener: () => void): () => void {
    return subscribeClientChanges(listener);
  }

  private async labelScope(input: LabelScopeInput = {}): Promise<LabelScope> {
    // The signed-in session names the team the labels were synchronised for; the stored login is the fallback.
    let tenantId = trimmed(input.tenantId) || trimmed(getCurrentTenantId());
    if (!tenantId) {
      const user = await this.getCurrentUserId();
      const row = user
        ? await this.db.queryOne<{ current_tenant_id: unknown }>('SELECT current_tenant_id FROM auth_sessions WHERE account_id = ? ORDER BY updated_at DESC LIMIT 1', [user])
        : null;
      tenantId = trimmed(row?.current_tenant_id);
    }
    return { tenantId, serviceNumberId: trimmed(input.serviceNumberId) || (await this.getServiceNumberId()) };
  }

  // ---- clients ----

  private async favoritesOf(serviceNumberId: string): Promise<Map<string, FavoriteEntry[]>> {
    const user = await this.getCurrentUserId();
    const rows = await this.db.query('SELECT * FROM client_favorites WHERE user_id = ? AND service_number_id = ?', [user, serviceNumberId]);
    const byClient = new Map<string, FavoriteEntry[]>();
    for (const row of rows) {
      const entry = { userId: String(row.user_id), serviceNumberId: String(row.service_number_id), clientId: String(row.client_id), createdAt: new Date(Number(row.created_at) || 0) };
      byClient.set(entry.clientId, [...(byClient.get(entry.clientId) ?? []), entry]);
    }
    return byClient;
  }

  private async clients(where: string, params: Array<string | number>, order: string): Promise<CrmClient[]> {
    const sn = await this.getServiceNumberId();
    const rows = await this.db.query(`SELECT * FROM clients WHERE service_number_id = ? AND is_deleted = 0 ${where} ORDER BY ${order}`, [sn, ...params]);
    const favorites = await this.favoritesOf(sn);
    return rows.map((row) => clientFromRow(row, favorites.get(String(row.id)) ?? []));
  }

  listClients(): Promise<CrmClient[]> {
    return this.clients('', [], 'last_interaction DESC');
  }

  /** One client of the service number (with the agent's favourites), or none. */
  async getClientById(id: string): Promise<CrmClient | null> {
    if (!id) return null;
    return (await this.clients('AND id = ?', [id], 'id'))[0] ?? null;
  }

  async listFavoriteClients(): Promise<{ items: CrmClient[]; totalCount: number }> {
    const sn = await this.getServiceNumberId();
    const user = await this.getCurrentUserId();
    console.groupCollapsed?.('[CRM][SQLite] listFavoriteClients');
    console.info({ userId: user, serviceNumberId: sn });
    const rows = await this.db.query(
      'SELECT c.* FROM clients c JOIN client_favorites f ON f.client_id = c.id AND f.service_number_id = c.service_number_id ' +
        'WHERE c.service_number_id = ? AND c.is_deleted = 0 AND f.user_id = ? ORDER BY f.created_at DESC',
      [sn, user],
    );
    const favorites = await this.favoritesOf(sn);
    const items = rows.map((row) => clientFromRow(row, favorites.get(String(row.id)) ?? []));
    console.info({ rows: rows.length, items: items.length });
    console.groupEnd?.();
    return { items, totalCount: items.length };
  }

  async listVipClients(): Promise<{ items: CrmClient[]; totalCount: number }> {
    const items = await this.clients('AND is_vip = 1', [], 'COALESCE(last_incoming_at, last_interaction) DESC');
    return { items, totalCount: items.length };
  }

  async getVipAudienceSnapshot(): Promise<{ customerIds: string[]; totalCount: number; labelId: string | null }> {
    const sn = await this.getServiceNumberId();
    const rows = await this.db.query(`SELECT client_id, label_id FROM vip_contacts WHERE service_number_id = ? AND ${ENABLED} AND COALESCE(deleted, 0) = 0`, [sn]);
    const customerIds = rows.map((r) => trimmed(r.client_id)).filter((id) => id);
    const labelId = rows.map((r) => trimmed(r.label_id)).find((id) => id) ?? null;
    return { customerIds, totalCount: rows.length, labelId };
  }

  async listRecentClients(): Promise<{ items: CrmClient[]; totalCount: number }> {
    const items = await this.clients('AND is_following_only = 1', [], 'joined_at DESC');
    return { items, totalCount: items.length };
  }

  async listActiveClients(): Promise<{ items: CrmClient[]; totalCount: number }> {
    const items = await this.clients('AND last_incoming_at >= ?', [Date.now() - ACTIVE_WINDOW_MS], 'last_incoming_at DESC');
    return { items, totalCount: items.length };
  }

  async getClientTotalCount(): Promise<number> {
    const sn = await this.getServiceNumberId();
    if (this.deps.isRealMode()) {
      try {
        return Math.max(0, await this.deps.backend.listClientTotalCount(sn));
      } catch {
        // the stored count below
      }
    }
    const row = await this.db.queryOne<{ n: number }>('SELECT COUNT(*) AS n FROM clients WHERE service_number_id = ? AND is_deleted = 0', [sn]);
    return row?.n ?? 0;
  }

  async searchClients(keyword: string): Promise<CrmClient[]> {
    const word = keyword.trim();
    if (!word) return [];
    const pattern = containsPattern(word);
    return this.clients(
      `AND (name LIKE ? ${LIKE_ESCAPE} OR alias LIKE ? ${LIKE_ESCAPE} OR id IN (SELECT id FROM customers WHERE company LIKE ? ${LIKE_ESCAPE})) ` +
        'AND id NOT IN (SELECT contact_id FROM line_group_contact_relations WHERE service_number_id = clients.service_number_id ' +
        "AND LOWER(COALESCE(contact_type, '')) = 'independent' AND LOWER(COALESCE(status, 'enable')) = 'enable')",
      [pattern, pattern, pattern],
      'updated_at DESC',
    );
  }

  async refreshClients(): Promise<void> {
    await this.deps.refreshCrm?.();
  }

  async addFavoriteClient(input: { clientId: string; serviceNumberId?: string }): Promise<void> {
    // Written where the call began: a session that changed meanwhile gets nothing of this call.
    const db = pinDbClient(this.db);
    const sn = input.serviceNumberId || (await this.getServiceNumberId());
    const favorite = await this.deps.backend.addFavoriteContact(input.clientId, sn);
    // No favourite back is a refusal: the caller must not report it as done.
    if (!favorite) throw new Error('收藏新增失敗');
    await db.execute('INSERT OR REPLACE INTO client_favorites (user_id, service_number_id, client_id, favorite_id, created_at) VALUES (?, ?, ?, ?, ?)', [
      favorite.userId ?? (await this.getCurrentUserId()),
      favorite.serviceNumberId ?? sn,
      favorite.clientId ?? input.clientId,
      favorite.favoriteId,
      favorite.createdAt ?? Date.now(),
    ]);
    notifyClientChanges();
  }

  async removeFavoriteClient(clientId: string, options: { favoriteId?: string; roomId?: string } = {}): Promise<void> {
    const db = pinDbClient(this.db);
    const sn = await this.getServiceNumberId();
    console.groupCollapsed?.('[CRM][FavoriteRemove][SQLiteRepository]');
    try {
      console.info({ clientId, ...options });
      const removed = await this.deps.backend.removeFavoriteContact(clientId, { ...options, serviceNumberId: sn });
      console.info({ removed });
      if (!removed) {
        console.info('backend refused the removal; nothing changed locally');
        throw new Error('收藏移除失敗');
      }
      await db.execute('DELETE FROM client_favorites WHERE user_id = ? AND service_number_id = ? AND client_id = ?', [await this.getCurrentUserId(), sn, clientId]);
      console.info('local favourite deleted');
      notifyClientChanges();
    } finally {
      console.groupEnd?.();
    }
  }

  async bindVipClient(input: { clientId: string }): Promise<void> {
    const bound = await this.deps.backend.bindVipContact(input.clientId, await this.getServiceNumberId());
    if (!bound) throw new Error('VIP 綁定失敗');
    await this.deps.resyncVip?.();
    notifyClientChanges();
  }

  async unbindVipClient(input: { clientId: string }): Promise<void> {
    if (!(await this.deps.backend.unbindVipContact(input.clientId, await this.getServiceNumberId()))) throw new Error('VIP 解除失敗');
    await this.deps.resyncVip?.();
    notifyClientChanges();
  }

  // ---- customers ----

  async listCustomers(): Promise<CrmCustomer[]> {
    const rows = await this.db.query('SELECT * FROM customers WHERE is_deleted = 0 ORDER BY last_contact DESC');
    return rows.map(customerFromRow);
  }

  async getCustomerById(id: string): Promise<CrmCustomer | null> {
    const row = await this.db.queryOne('SELECT * FROM customers WHERE id = ? AND is_deleted = 0', [id]);
    return row ? customerFromRow(row) : null;
  }

  async getCustomerDetailById(id: string, options: { serviceNumberId?: string } = {}): Promise<Partial<ContactDetail> | null> {
    if (!id) return null;
    const sn = options.serviceNumberId || (await this.getServiceNumberId());
    const detail = await this.deps.backend.getTenantContactDetail(id, sn).catch(() => null);
    if (detail) {
      const { id: did, name, alias, avatarId, description, favoriteItem, channel, contactType, openId, roomId, serviceNumberId, serviceRoomId, scopes } = detail;
      return { id: did, name, alias, avatarId, description, favoriteItem, channel, contactType, openId, roomId, serviceNumberId, serviceRoomId, scopes };
    }
    const customer = await this.getCustomerById(id);
    if (!customer) return null;
    const contact = await this.db.queryOne('SELECT * FROM contacts WHERE id = ?', [id]);
    return {
      id,
      name: customer.name,
      alias: customer.remarkName,
      avatarId: customer.avatar || undefined,
      description: customer.notes,
      contactType: customer.contactType ?? (trimmed(contact?.contact_type) || undefined),
      roomId: customer.roomId ?? (trimmed(contact?.room_id) || undefined),
      serviceNumberId: options.serviceNumberId || trimmed(contact?.service_number_id) || sn,
      scopes: [],
    };
  }

  // ---- LINE-group contacts ----

  async listLineGroupContacts(input: { serviceNumberId?: string; lineGroupId?: string }): Promise<LineGroupContact[]> {
    if (!input.serviceNumberId || !input.lineGroupId) return [];
    const rows = await this.db.query(
      "SELECT * FROM line_group_contact_relations WHERE service_number_id = ? AND line_group_id = ? AND LOWER(COALESCE(status, 'enable')) = 'enable' " +
        "ORDER BY LOWER(COALESCE(NULLIF(name, ''), NULLIF(alias, ''), NULLIF(raw_name, ''), contact_id)) ASC",
      [input.serviceNumberId, input.lineGroupId],
    );
    return rows.map(lineGroupContactFromRow);
  }

  async refreshLineGroupContacts(input: { serviceNumberId?: string; lineGroupId?: string }): Promise<LineGroupContact[]> {
    const sn = input.serviceNumberId;
    const group = input.lineGroupId;
    if (!sn || !group) return [];
    const key = cursorKeys.lineGroupContacts(sn, group);
    const db = pinDbClient(this.db);
    const held = await db.queryOne<{ n: number }>('SELECT COUNT(*) AS n FROM line_group_contact_relations WHERE service_number_id = ? AND line_group_id = ?', [sn, group]);
    let time = (held?.n ?? 0) > 0 ? await readCursor(db, key) : 0;
    // A run from 0 replaces the group's relations, so it writes once, after the last page: the old relations
    // go only when the whole list came back (a capped or stalled run adds and updates only).
    const full = time === 0;
    const gathered: LineGroupContact[] = [];
    let complete = false;
    const cursorRow = (refreshTime: number, now: number): DbStatement => ({ sql: CONFIG_UPSERT, params: [key, String(Math.max(0, Math.floor(refreshTime))), now] });
    for (let pages = 0; pages < MAX_LINE_GROUP_PAGES; pages++) {
      const page = await this.deps.backend.listLineGroupContactsWithRefresh({ serviceNumberId: sn, lineGroupId: group, refreshTime: time });
      db.assertCurrent();
      const now = Date.now();
      if (full) gathered.push(...page.items);
      else await db.executeBatch([...page.items.map((item) => lineGroupStatement(item, sn, group, now)), cursorRow(page.refreshTime, now)]);
      const stalled = page.refreshTime <= time;
      time = page.refreshTime;
      if (!page.hasNextPage || stalled) {
        complete = !page.hasNextPage;
        break;
      }
    }
    if (full) {
      const now = Date.now();
      await db.executeBatch([
        ...(complete ? [{ sql: 'DELETE FROM line_group_contact_relations WHERE service_number_id = ? AND line_group_id = ?', params: [sn, group] }] : []),
        ...gathered.map((item) => lineGroupStatement(item, sn, group, now)),
        cursorRow(time, now),
      ]);
    }
    notifyClientChanges();
    return this.listLineGroupContacts(input);
  }

  // ---- labels ----

  async listAvailableLabels(scope: LabelScopeInput = {}): Promise<CrmLabel[]> {
    const s = await this.labelScope(scope);
    const rows = await this.db.query(`SELECT * FROM labels WHERE tenant_id IS ? AND service_number_id IS ? AND ${ENABLED} ORDER BY name COLLATE NOCASE`, [
      s.tenantId || null,
      s.serviceNumberId || null,
    ]);
    return rows.map(labelFromRow);
  }

  async listCustomerLabels(contactId: string, scope: LabelScopeInput = {}): Promise<Array<Pick<CrmLabel, 'id' | 'name' | 'color' | 'description'>>> {
    if (!contactId) return [];
    const s = await this.labelScope(scope);
    const rows = await this.db.query(
      'SELECT l.id, l.name, l.color, l.description FROM contact_labels b JOIN labels l ON l.id = b.label_id ' +
        "WHERE b.contact_id = ? AND b.tenant_id IS ? AND b.service_number_id IS ? AND COALESCE(b.status, 'Enable') = 'Enable' " +
        "AND COALESCE(l.status, 'Enable') = 'Enable' ORDER BY l.name COLLATE NOCASE",
      [contactId, s.tenantId || null, s.serviceNumberId || null],
    );
    return rows.map((r) => ({ id: String(r.id), name: String(r.name), color: (r.color as string) ?? undefined, description: (r.description as string) ?? undefined }));
  }

  async getLocalLabelCount(scope: LabelScopeInput = {}): Promise<number> {
    const s = await this.labelScope(scope);
    const row = await this.db.queryOne<{ n: number }>(`SELECT COUNT(*) AS n FROM labels WHERE tenant_id IS ? AND service_number_id IS ? AND ${ENABLED}`, [
      s.tenantId || null,
      s.serviceNumberId || null,
    ]);
    return row?.n ?? 0;
  }

  async getLabelUsageCount(labelId: string, scope: LabelScopeInput = {}): Promise<number> {
    if (!labelId) return 0;
    const s = await this.labelScope(scope);
    const row = await this.db.queryOne<{ n: number }>(
      `SELECT COUNT(*) AS n FROM contact_labels WHERE label_id = ? AND tenant_id IS ? AND service_number_id IS ? AND ${ENABLED}`,
      [labelId, s.tenantId || null, s.serviceNumberId || null],
    );
    return row?.n ?? 0;
  }

  private async nameTaken(scope: LabelScope, name: string, exceptId?: string): Promise<boolean> {
    const rows = await this.db.query(`SELECT id, name FROM labels WHERE tenant_id IS ? AND service_number_id IS ? AND ${ENABLED}`, [
      scope.tenantId || null,
      scope.serviceNumberId || null,
    ]);
    const wanted = name.trim().toLowerCase();
    return rows.some((r) => r.id !== exceptId && trimmed(r.name).toLowerCase() === wanted);
  }

  /** Null without asking the backend when the scope is full (50 labels) or the name exists (ignoring case and blanks). */
  async createLabel(input: { name: string; description?: string; color?: string } & LabelScopeInput): Promise<CrmLabel | null> {
    const db = pinDbClient(this.db);
    const scope = await this.labelScope(input);
    const name = input.name.trim();
    if (!name) return null;
    if ((await this.getLocalLabelCount(scope)) >= MAX_LABELS_PER_SCOPE) return null;
    if (await this.nameTaken(scope, name)) return null;
    const created = await this.deps.backend.createLabel({ name, description: input.description, color: input.color, serviceNumberId: scope.serviceNumberId });
    if (!created) return null;
    const label: CrmLabel = { ...created, status: created.status ?? 'Enable', tenantId: created.tenantId || scope.tenantId, serviceNumberId: created.serviceNumberId ?? scope.serviceNumberId };
    await db.executeBatch([labelStatement(label, scope.tenantId || null, scope.serviceNumberId, Date.now())]);
    return label;
  }

  async updateLabel(input: { id: string; name: string; description?: string; color?: string } & LabelScopeInput): Promise<CrmLabel | null> {
    const db = pinDbClient(this.db);
    const name = input.name.trim();
    if (!input.id || !name) return null;
    const scope = await this.labelScope(input);
    if (await this.nameTaken(scope, name, input.id)) return null;
    const stored = await this.db.queryOne('SELECT * FROM labels WHERE id = ? AND tenant_id IS ? AND service_number_id IS ?', [
      input.id,
      scope.tenantId || null,
      scope.serviceNumberId || null,
    ]);
    if (!stored) return null;
    const description = input.description?.trim() || null;
    const color = input.color ?? (stored.color as string | null) ?? undefined;
    if (!(await this.deps.backend.updateLabel({ labelId: input.id, name, description: description ?? '', color }))) return null;
    const now = Date.now();
    await db.execute('UPDATE labels SET name = ?, description = ?, color = ?, status = COALESCE(status, \'Enable\'), update_time = ?, updated_at = ?, synced_at = ? WHERE id = ?', [
      name,
      description,
      color ?? null,
      now,
      now,
      now,
      input.id,
    ]);
    const row = await this.db.queryOne('SELECT * FROM labels WHERE id = ?', [input.id]);
    return row ? labelFromRow(row) : null;
  }

  /** False without asking the backend when one of the labels already has 100 customers. */
  async addLabelsToCustomer(input: { contactId: string; labelIds: string[] } & LabelScopeInput): Promise<boolean> {
    const db = pinDbClient(this.db);
    const scope = await this.labelScope(input);
    for (const labelId of input.labelIds) {
      if ((await this.getLabelUsageCount(labelId, scope)) >= MAX_BINDINGS_PER_LABEL) return false;
    }
    if (!(await this.deps.backend.addLabelsToCustomer(input.contactId, input.labelIds))) return false;
    const now = Date.now();
    const tenant = scope.tenantId || null;
    const sn = scope.serviceNumberId || null;
    await db.executeBatch(
      input.labelIds.flatMap((labelId) => [
        { sql: 'DELETE FROM contact_labels WHERE label_id = ? AND contact_id = ? AND tenant_id IS ? AND service_number_id IS ?', params: [labelId, input.contactId, tenant, sn] },
        {
          sql:
            "INSERT INTO contact_labels (label_id, contact_id, tenant_id, service_number_id, status, create_time, update_time, updated_at, synced_at) VALUES (?, ?, ?, ?, 'Enable', ?, ?, ?, ?)",
          params: [labelId, input.contactId, tenant, sn, now, now, now, now],
        },
      ]),
    );
    return true;
  }

  async deleteLabel(input: { labelId: string } & LabelScopeInput): Promise<boolean> {
    const db = pinDbClient(this.db);
    if (!(await this.deps.backend.deleteLabel(input.labelId))) return false;
    const s = await this.labelScope(input);
    await db.executeBatch([
      { sql: 'DELETE FROM contact_labels WHERE label_id = ? AND tenant_id IS ? AND service_number_id IS ?', params: [input.labelId, s.tenantId || null, s.serviceNumberId || null] },
      { sql: 'DELETE FROM labels WHERE id = ? AND tenant_id IS ? AND service_number_id IS ?', params: [input.labelId, s.tenantId || null, s.serviceNumberId || null] },
    ]);
    return true;
  }

  async removeLabelFromCustomer(input: { contactId: string; labelId: string } & LabelScopeInput): Promise<boolean> {
    const db = pinDbClient(this.db);
    if (!(await this.deps.backend.removeLabelFromCustomer(input.contactId, input.labelId))) return false;
    const s = await this.labelScope(input);
    await db.execute('DELETE FROM contact_labels WHERE label_id = ? AND contact_id = ? AND tenant_id IS ? AND service_number_id IS ?', [
      input.labelId,
      input.contactId,
      s.tenantId || null,
      s.serviceNumberId || null,
    ]);
    return true;
  }

  async listTagCloudSnapshot(scope: LabelScopeInput = {}): Promise<{ tags: Array<CrmLabel & { customerIds: string[]; customers: CustomerCard[] }> }> {
    const s = await this.labelScope(scope);
    const tenant = s.tenantId || null;
    const sn = s.serviceNumberId || null;
    const tags = (await this.listAvailableLabels(s)).map((l) => ({ ...l, customerIds: [] as string[], customers: [] as CustomerCard[] }));
    const byId = new Map(tags.map((t) => [t.id, t]));
    const rows = await this.db.query(
      'SELECT b.label_id, cu.*, ct.room_id AS contact_room_id, ct.alias AS contact_alias, ct.name AS contact_name, ct.channel AS contact_channel, ' +
        'cl.last_message AS client_last_message, cl.status_badge AS client_status_badge, cl.is_vip AS client_is_vip, b.contact_id AS bound_id ' +
        'FROM contact_labels b JOIN labels l ON l.id = b.label_id ' +
        "JOIN customers cu ON cu.id = b.contact_id AND cu.is_deleted = 0 " +
        'JOIN contacts ct ON ct.id = b.contact_id AND ct.service_number_id IS ? ' +
        'JOIN clients cl ON cl.id = b.contact_id AND cl.service_number_id IS ? AND cl.is_deleted = 0 ' +
        "WHERE b.tenant_id IS ? AND b.service_number_id IS ? AND COALESCE(b.status, 'Enable') = 'Enable' AND COALESCE(l.status, 'Enable') = 'Enable' " +
        'ORDER BY cu.last_contact DESC, b.contact_id',
      [sn, sn, tenant, sn],
    );
    // A large team binds thousands of customers: which pairs were already taken is kept in a set, not
    // searched for in each label's growing list.
    const cards = new Map<string, CustomerCard>();
    const bound = new Set<string>();
    for (const row of rows) {
      const tag = byId.get(String(row.label_id));
      if (!tag) continue;
      const id = String(row.bound_id);
      const card = cards.get(id) ?? cardOf(row);
      cards.set(id, card);
      const pair = `${tag.id}\u0000${id}`;
      if (!bound.has(pair)) {
        bound.add(pair);
        tag.customerIds.push(id);
        tag.customers.push(card);
      }
      if (!card.tags.includes(tag.name)) card.tags.push(tag.name);
    }
    tags.sort((a, b) => b.customers.length - a.customers.length || a.name.localeCompare(b.name));
    return { tags };
  }

  async listTagCloudSnapshotWithSync(scope: LabelScopeInput = {}): ReturnType<SqliteCrmRepository['listTagCloudSnapshot']> {
    if (this.deps.isRealMode() && this.deps.syncLabels) {
      try {
        await this.deps.syncLabels();
      } catch (error) {
        console.warn('[CRM][TagCloud] 增量同步失敗，回退本地快照', error);
      }
    }
    return this.listTagCloudSnapshot(scope);
  }

  /**
   * Alias and description of a contact. The description is the customer's note, never the client's last message
   * (which stays the last conversation line).
   */
  async updateTenantContact(input: { id: string; alias?: string; description?: string }): Promise<boolean> {
    const db = pinDbClient(this.db);
    const id = input.id?.trim();
    if (!id) return false;
    if (!(await this.deps.backend.updateTenantContact({ id, alias: input.alias, description: input.description }))) return false;
    const customer = await this.db.queryOne('SELECT notes, remark_name FROM customers WHERE id = ?', [id]);
    const alias = input.alias ?? ((customer?.remark_name as string | null) ?? null);
    const description = input.description ?? ((customer?.notes as string | null) ?? null);
    const now = Date.now();
    const statements: DbStatement[] = [
      { sql: 'UPDATE customers SET notes = ?, remark_name = ?, updated_at = ? WHERE id = ?', params: [description, alias, now, id] },
      { sql: 'UPDATE clients SET alias = ?, updated_at = ? WHERE id = ?', params: [alias, now, id] },
      { sql: 'UPDATE contacts SET description = ?, updated_at = ? WHERE id = ?', params: [description, now, id] },
    ];
    if (input.alias !== undefined) {
      statements.push(
        { sql: 'UPDATE chat_rooms SET name = ?, updated_at = ? WHERE customer_id = ? OR owner_id = ?', params: [input.alias, now, id, id] },
        { sql: 'UPDATE contacts SET alias = ?, updated_at = ? WHERE id = ?', params: [input.alias, now, id] },
      );
    }
    await db.executeBatch(statements);
    notifyClientChanges();
    return true;
  }
}

function cardOf(row: Row): CustomerCard {
  const channels = parseList(row.channels);
  const contactChannel = typeof row.contact_channel === 'string' && row.contact_channel ? [row.contact_channel] : [];
  const time = typeof row.last_contact === 'number' ? new Date(row.last_contact).toISOString() : undefined;
  return {
    id: String(row.bound_id ?? row.id),
    name: (trimmed(row.name) || trimmed(row.contact_name) || String(row.bound_id ?? row.id)),
    avatar: (row.avatar as string) || '',
    channel: channels[0] ?? contactChannel[0],
    roomId: (row.contact_room_id as string) ?? undefined,
    remarkName: (trimmed(row.remark_name) || trimmed(row.contact_alias)) || undefined,
    lastMessage: (row.client_last_message as string) ?? undefined,
    roomStatus: (row.client_status_badge as string) ?? undefined,
    isVIP: row.client_is_vip === 1,
    tags: [],
    lastContactAt: time,
  };
}

function lineGroupStatement(item: LineGroupContact, serviceNumberId: string, lineGroupId: string, now: number): DbStatement {
  return {
    sql:
      'INSERT OR REPLACE INTO line_group_contact_relations (service_number_id, line_group_id, contact_id, relation_id, tenant_id, line_group_room_id, ' +
      'service_room_id, scope_id, status, contact_type, name, alias, raw_name, source_contact_id, avatar_id, account_id, channel, contact_create_time, ' +
      'contact_update_time, relation_create_time, relation_update_time, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)',
    params: [
      item.serviceNumberId ?? serviceNumberId, item.lineGroupId ?? lineGroupId, item.contactId ?? item.relationId, item.relationId, item.tenantId ?? null,
      item.lineGroupRoomId ?? null, item.serviceRoomId ?? null, item.scopeId ?? null, item.status ?? null, item.contactType ?? null, item.name ?? null,
      item.alias ?? null, item.rawName ?? null, item.sourceContactId ?? null, item.avatarId ?? null, item.accountId ?? null, item.channel ?? null,
      item.contactCreateTime ?? null, item.contactUpdateTime ?? null, item.relationCreateTime ?? null, item.relationUpdateTime ?? null, now,
    ],
  };
}
