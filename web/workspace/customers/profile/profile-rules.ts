// The rules of the customer profile: the values it shows from its inputs and the customer detail, when its
// actions are restricted, how the label draft grows and shrinks, what saving the draft must do, and which
// tabs it offers.
import type { ContactDetail, CrmCustomer } from '@/data/records';
import { colorOfLabel, labelColor, type LabelOption } from '@/workspace/labels/label-rules';

export const MAX_LABELS_PER_TEAM = 50;
export const MAX_CUSTOMERS_PER_LABEL = 100;
export const REMARK_MAX_LENGTH = 30;

export type CustomerDetail = Partial<ContactDetail>;

export interface ProfileInputs {
  customerId?: string;
  customer?: CrmCustomer | null;
  contactType?: string;
  serviceNumberId?: string;
  customerName?: string;
  clientAlias?: string;
  customerAvatar?: string;
}

const trimmedOf = (value: string | null | undefined): string => value?.trim() ?? '';
const firstFilled = (...values: Array<string | null | undefined>): string => values.map(trimmedOf).find(Boolean) ?? '';

export interface ProfileValues {
  id: string;
  name: string;
  remarkName: string;
  avatar: string;
  contactType: string;
  phone: string;
  email: string;
  notes: string;
  serviceNumberId: string;
}

export function profileValues(inputs: ProfileInputs, detail: CustomerDetail | null): ProfileValues {
  const record = inputs.customer ?? null;
  return {
    id: firstFilled(record?.id, inputs.customerId),
    name: firstFilled(record?.name) || inputs.customerName || '',
    remarkName: firstFilled(inputs.clientAlias, record?.remarkName) || inputs.customerName || '',
    avatar: firstFilled(inputs.customerAvatar, record?.avatar),
    contactType: firstFilled(inputs.contactType, record?.contactType),
    phone: trimmedOf(record?.phone),
    email: trimmedOf(record?.email),
    notes: firstFilled(record?.notes) || trimmedOf(detail?.description),
    serviceNumberId: firstFilled(inputs.serviceNumberId, record?.entrySourceId),
  };
}

/** The key of one detail request: the id, two colons, the service number (or nothing). */
export const detailKey = (id: string, serviceNumberId: string): string => `${id}::${serviceNumberId}`;

/**
 * The contact type that counts: while the detail is pending, the profile's (else the last one seen); once it
 * finished, the detail's first.
 */
export function effectiveContactType(pending: boolean, detail: CustomerDetail | null, profileType: string, lastSeen: string): string {
  return pending ? firstFilled(profileType, lastSeen) : firstFilled(detail?.contactType, profileType, lastSeen);
}

export const isAnonymousType = (type: string): boolean => type.trim().toLowerCase() === 'anonymous';

/** Favourite, VIP, labels and tasks wait for the detail, and never apply to an anonymous customer. */
export const isRestricted = (pending: boolean, contactType: string): boolean => pending || isAnonymousType(contactType);

/** Labels as the profile shows them: one without its own colour takes the palette colour of its name and position. */
export function coloredLabels(labels: ReadonlyArray<LabelOption>): LabelOption[] {
  return labels.map((label, index) => ({ ...label, color: colorOfLabel(label, index) }));
}

/** The draft with the names added: trimmed, without blanks, repeats and names already there; catalogue labels keep their id and colour. */
export function draftWithNames(draft: LabelOption[], names: readonly string[], catalogue: readonly LabelOption[]): LabelOption[] {
  const next = [...draft];
  let added = 0;
  for (const raw of names) {
    const name = raw.trim();
    if (!name || next.some((label) => label.name === name)) continue;
    const known = catalogue.find((label) => label.name === name);
    const position = draft.length + added;
    next.push(known ? { ...known } : { id: `draft-${name}-${position}`, name, color: labelColor(name, position) });
    added += 1;
  }
  return next;
}

export interface LabelChanges {
  added: LabelOption[];
  removed: LabelOption[];
  /** Added names the catalogue does not hold yet: they are created first. */
  newNames: string[];
}

export function labelChanges(current: readonly LabelOption[], draft: readonly LabelOption[], catalogue: readonly LabelOption[]): LabelChanges {
  const currentNames = new Set(current.map((l) => l.name));
  const draftNames = new Set(draft.map((l) => l.name));
  const catalogueNames = new Set(catalogue.map((l) => l.name));
  const added = draft.filter((l) => !currentNames.has(l.name));
  return {
    added,
    removed: current.filter((l) => !draftNames.has(l.name)),
    newNames: added.map((l) => l.name).filter((name) => !catalogueNames.has(name)),
  };
}

/** Creating the new names would take the team past its label limit. */
export const exceedsTeamLimit = (localCount: number, newNames: number): boolean => newNames > 0 && localCount + newNames > MAX_LABELS_PER_TEAM;

export type ProfileTabKind = 'native' | 'extra' | 'nubo';

export interface ProfileTab {
  id: string;
  kind: ProfileTabKind;
  label: string;
}

export interface TabSeed {
  activeTabId?: string;
  tabIds?: string[];
}

/** The tab a profile opens on (see the inputs it names); an unknown or restricted choice falls back to details. */
export function initialProfileTab(options: {
  seed?: TabSeed;
  activeExtraTabId?: string | null;
  activeNuboTabId?: string | null;
  initialTab?: string;
  restricted: boolean;
}): string {
  const { seed, activeExtraTabId, activeNuboTabId, initialTab = 'details', restricted } = options;
  if (seed?.activeTabId) return seed.activeTabId;
  if (seed?.tabIds?.[0]) return seed.tabIds[0];
  if (activeExtraTabId) return `extra:${activeExtraTabId}`;
  if (activeNuboTabId) return `nubo:${activeNuboTabId}`;
  if (initialTab === 'nubo') return 'nubo:legacy';
  if (initialTab === 'tasks' && restricted) return 'details';
  return initialTab;
}

/** The active tab while it exists and is allowed, else details. */
export function keptProfileTab(active: string, tabs: readonly ProfileTab[], restricted: boolean): string {
  if (active === 'tasks' && restricted) return 'details';
  return tabs.some((t) => t.id === active) ? active : 'details';
}
