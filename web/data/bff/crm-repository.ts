// Customers straight from the backend, through a replaceable table of CRM functions. The client lists
// (favourites, VIP, recent, active) are merged by client id.
import { crmBackendApi, type CrmBackendApi } from '../backend-api';
import { mapContactToClient, mapContactToCustomer, type ContactDetail, type ContactInfo, type CrmClient, type CrmCustomer, type CrmLabel, type CustomerCard } from '../records';

const noop = (): void => undefined;
type DetailCache = Map<string, Promise<ContactDetail | null>>;
const later = (a?: Date, b?: Date): Date | undefined => (!a ? b : !b ? a : a.getTime() >= b.getTime() ? a : b);
const earlier = (a: Date, b: Date): Date => (a.getTime() <= b.getTime() ? a : b);

/** Two entries of one client: favourites united, times widened, flags or-ed; the larger unread count, never the sum. */
export function mergeClients(first: CrmClient, next: CrmClient): CrmClient {
  const favorites = new Map(first.favorites.map((f) => [`${f.userId}:${f.serviceNumberId}:${f.clientId}`, f]));
  for (const f of next.favorites) favorites.set(`${f.userId}:${f.serviceNumberId}:${f.clientId}`, favorites.get(`${f.userId}:${f.serviceNumberId}:${f.clientId}`) ?? f);
  return {
    ...first,
    favorites: [...favorites.values()],
    joinedAt: earlier(first.joinedAt, next.joinedAt),
    lastInteraction: later(first.lastInteraction, next.lastInteraction) as Date,
    lastIncomingAt: later(first.lastIncomingAt, next.lastIncomingAt),
    isVIP: first.isVIP || next.isVIP,
    manuallyMarked: first.manuallyMarked || next.manuallyMarked,
    isFollowingOnly: first.isFollowingOnly || next.isFollowingOnly,
    alias: first.alias ?? next.alias,
    avatar: first.avatar ?? next.avatar,
    chatRoomId: first.chatRoomId ?? next.chatRoomId,
    statusBadge: first.statusBadge ?? next.statusBadge,
    lastMessage: first.lastMessage ?? next.lastMessage,
    unreadCount: Math.max(first.unreadCount, next.unreadCount),
  };
}

export class BffCrmRepository {
  private readonly client: CrmBackendApi;

  constructor(client: Partial<CrmBackendApi> = {}) {
    this.client = { ...crmBackendApi, ...client };
  }

  /**
   * One client from its contact detail, else from the list's contact info. `details` is shared by the lists one
   * merge reads, so each contact's detail is fetched once.
   */
  private async clientsFrom(
    entries: Array<{ clientId?: string; contactInfo?: ContactInfo; patch: Partial<CrmClient> }>,
    details: DetailCache = new Map(),
  ): Promise<CrmClient[]> {
    for (const e of entries) {
      if (e.clientId && !details.has(e.clientId)) details.set(e.clientId, this.client.getTenantContactDetail(e.clientId).catch(() => null));
    }
    const out: CrmClient[] = [];
    for (const e of entries) {
      if (!e.clientId) continue;
      const detail = await details.get(e.clientId);
      const source = detail ? { ...detail, createTime: detail.createTime?.getTime(), updateTime: detail.updateTime?.getTime() } : e.contactInfo;
      if (!source) continue;
      out.push({ ...mapContactToClient(source), ...e.patch, id: e.clientId });
    }
    return out;
  }

  async listFavoriteClients(details?: DetailCache): Promise<{ items: CrmClient[]; totalCount: number }> {
    const favorites = await this.client.listFavoriteContacts();
    const items = await this.clientsFrom(
      favorites.map((f) => ({
        clientId: f.clientId,
        contactInfo: f.contactInfo,
        patch: { favorites: [{ userId: f.userId ?? '', serviceNumberId: f.serviceNumberId ?? '', clientId: f.clientId ?? '', createdAt: new Date(f.createdAt ?? 0) }] },
      })),
      details,
    );
    return { items, totalCount: items.length };
  }

  async listVipClients(details?: DetailCache): Promise<{ items: CrmClient[]; totalCount: number }> {
    const vips = await this.client.listVipContacts();
    const items = await this.clientsFrom(vips.map((v) => ({ clientId: v.clientId, contactInfo: v.contactInfo, patch: { isVIP: true, manuallyMarked: true } })), details);
    return { items, totalCount: items.length };
  }

  async getVipAudienceSnapshot(): Promise<{ customerIds: string[]; totalCount: number; labelId: string | null }> {
    const vips = await this.client.listVipContacts();
    const labels = [...new Set(vips.map((v) => v.labelId).filter((id): id is string => !!id))];
    if (labels.length > 1) console.warn('[CRM][VIP] multiple vip label ids detected', labels);
    const customerIds = vips.map((v) => v.clientId).filter((id): id is string => !!id);
    return { customerIds, totalCount: customerIds.length, labelId: labels[0] ?? null };
  }

  async listRecentClients(details?: DetailCache): Promise<{ items: CrmClient[]; totalCount: number }> {
    const recent = await this.client.listRecentContacts();
    const items = (
      await this.clientsFrom(recent.map((r) => ({ clientId: r.clientId, contactInfo: r.contactInfo, patch: { isFollowingOnly: true, ...(r.joinedAt ? { joinedAt: new Date(r.joinedAt) } : {}) } })), details)
    ).sort((a, b) => b.joinedAt.getTime() - a.joinedAt.getTime());
    return { items, totalCount: items.length };
  }

  async listActiveClients(details?: DetailCache): Promise<{ items: CrmClient[]; totalCount: number }> {
    const active = await this.client.listActiveContacts();
    const items = (
      await this.clientsFrom(
        active.map((a) => {
          const at = a.lastInteractionAt ? new Date(a.lastInteractionAt) : undefined;
          return { clientId: a.clientId, contactInfo: a.contactInfo, patch: at ? { lastIncomingAt: at, lastInteraction: at } : {} };
        }),
        details,
      )
    ).sort((a, b) => (b.lastIncomingAt ?? b.lastInteraction).getTime() - (a.lastIncomingAt ?? a.lastInteraction).getTime());
    return { items, totalCount: items.length };
  }

  async listClients(): Promise<CrmClient[]> {
    const details: DetailCache = new Map();
    const lists = await Promise.all([
      this.listFavoriteClients(details),
      this.listVipClients(details),
      this.listRecentClients(details),
      this.listActiveClients(details),
    ]);
    const byId = new Map<string, CrmClient>();
    for (const list of lists) for (const c of list.items) byId.set(c.id, byId.has(c.id) ? mergeClients(byId.get(c.id) as CrmClient, c) : c);
    return [...byId.values()].sort((a, b) => b.lastInteraction.getTime() - a.lastInteraction.getTime());
  }

  getClientTotalCount = () => this.client.listClientTotalCount();
  refreshClients = async (): Promise<void> => undefined;
  subscribeClientChanges = (): (() => void) => noop;
  addFavoriteClient = (contactId: string) => this.client.addFavoriteContact(contactId);
  removeFavoriteClient = (clientId: string, options?: { favoriteId?: string; roomId?: string }) => this.client.removeFavoriteContact(clientId, options);
  bindVipClient = (contactId: string) => this.client.bindVipContact(contactId);
  unbindVipClient = (contactId: string) => this.client.unbindVipContact(contactId);
  updateTenantContact: CrmBackendApi['updateTenantContact'] = (input) => this.client.updateTenantContact(input);

  async searchClients(query: string): Promise<CrmClient[]> {
    const word = query.trim().toLowerCase();
    if (!word) return [];
    return (await this.listClients()).filter((c) => c.name.toLowerCase().includes(word));
  }

  async listCustomers(): Promise<CrmCustomer[]> {
    const clients = await this.listClients();
    const details = await Promise.all(clients.map((c) => this.client.getTenantContactDetail(c.id).catch(() => null)));
    return details
      .filter((d): d is ContactDetail => !!d)
      .map((d) => mapContactToCustomer({ ...d, createTime: d.createTime?.getTime(), updateTime: d.updateTime?.getTime() }, d.serviceNumberId, true))
      .sort((a, b) => (b.lastContact > a.lastContact ? 1 : b.lastContact < a.lastContact ? -1 : 0));
  }

  listFavoriteContacts = () => this.client.listFavoriteContacts();
  listVipContacts = () => this.client.listVipContacts();
  listRecentContacts = () => this.client.listRecentContacts();
  listActiveContacts = () => this.client.listActiveContacts();
  listContactsWithRefresh: CrmBackendApi['listContactsWithRefresh'] = (options) => this.client.listContactsWithRefresh(options);

  async getCustomerById(id: string): Promise<CrmCustomer | null> {
    const d = await this.client.getTenantContactDetail(id);
    return d ? mapContactToCustomer({ ...d, createTime: d.createTime?.getTime(), updateTime: d.updateTime?.getTime() }, d.serviceNumberId, true) : null;
  }

  async getCustomerDetailById(id: string, options: { serviceNumberId?: string } = {}): Promise<Partial<ContactDetail> | null> {
    const d = await this.client.getTenantContactDetail(id, options.serviceNumberId);
    if (!d) return null;
    const { name, alias, avatarId, description, favoriteItem, channel, contactType, openId, roomId, serviceNumberId, serviceRoomId, scopes } = d;
    return { id: d.id, name, alias, avatarId, description, favoriteItem, channel, contactType, openId, roomId, serviceNumberId, serviceRoomId, scopes };
  }

  async listLineGroupContacts(input: { serviceNumberId?: string; lineGroupId?: string }) {
    return (await this.client.listLineGroupContactsWithRefresh({ ...input, refreshTime: 0 })).items;
  }

  refreshLineGroupContacts = (input: { serviceNumberId?: string; lineGroupId?: string }) => this.listLineGroupContacts(input);

  getCurrentUserId = async (): Promise<never> => {
    throw new Error('BFF CRM(UserContext) 未接入');
  };

  getServiceNumberId = async (): Promise<never> => {
    throw new Error('BFF CRM(ServiceNumber) 未接入');
  };

  async listAvailableLabels(): Promise<CrmLabel[]> {
    return (await this.client.listAvailableLabelsWithRefresh({ refreshTime: 0 })).items.map((l) => ({ ...l, tenantId: l.tenantId ?? '' }));
  }

  listCustomerLabels = async (): Promise<CrmLabel[]> => [];

  async listTagCloudSnapshot(): Promise<{ tags: Array<CrmLabel & { customerIds: string[]; customers: CustomerCard[] }> }> {
    // The backend lists no labels per customer here, so no label has customers to show in the cloud.
    const labels = await this.listAvailableLabels();
    return { tags: labels.map((l) => ({ ...l, customerIds: [], customers: [] })).filter((t) => t.customers.length > 0) };
  }

  getLocalLabelCount = async (): Promise<number> => (await this.listAvailableLabels()).length;

  async getLabelUsageCount(labelId?: string): Promise<number> {
    if (!labelId) return 0;
    return (await this.listLabelBindings()).filter((b) => b.labelId === labelId).length;
  }

  listLabelBindings = async () => (await this.client.listLabelBindingsWithRefresh({ refreshTime: 0 })).items;
  createLabel: CrmBackendApi['createLabel'] = (input) => this.client.createLabel(input);

  async updateLabel(input: { labelId: string; name: string; description?: string; color?: string }): Promise<typeof input | null> {
    return (await this.client.updateLabel(input)) ? input : null;
  }

  addLabelsToCustomer = async (): Promise<boolean> => false;
  deleteLabel = (labelId: string) => this.client.deleteLabel(labelId);
  removeLabelFromCustomer = (contactId: string, labelId: string) => this.client.removeLabelFromCustomer(contactId, labelId);
}
