// The assistants of a service number as the task screens list them: the usable assistants, laid over
// the identities that are assistants; without a usable one, the assistant identities alone.
import type { AssistantEntry, IdentityEntry } from '@/data/backend-api/team-members';

export interface ServiceAssistant {
  id: string;
  name: string;
  description: string;
  mode: 'one_to_one' | 'accumulate' | 'listen_only';
  source: 'custom' | 'subscribed';
  status: 'active' | 'disabled' | 'issue';
  version: '';
  lastUpdated: string;
  avatar: string;
}

export interface AssistantSource {
  listAssistants(serviceNumberId: string): Promise<AssistantEntry[]>;
  listIdentities(serviceNumberId: string): Promise<IdentityEntry[]>;
}

const lower = (value: unknown) => (typeof value === 'string' ? value.trim().toLowerCase() : '');
const text = (value: unknown) => (typeof value === 'string' ? value.trim() : '');

export const isAssistantId = (id: string): boolean => /^(assistant-|asst-)/.test(lower(id));

const isAssistantIdentity = (identity: IdentityEntry) => !!text(identity.id) && (lower(identity.type) === 'assistant' || isAssistantId(identity.id));

const isUsable = (assistant: AssistantEntry) => ['active', 'enable'].includes(lower(assistant.status)) && lower(assistant.paymentStatus) !== 'unpaid';

const modeOf = (value: unknown): ServiceAssistant['mode'] => {
  const mode = lower(value);
  return mode === 'one_to_one' || mode === 'accumulate' ? mode : 'listen_only';
};

const statusOf = (value: unknown): ServiceAssistant['status'] => {
  const status = lower(value);
  if (status === 'disable' || status === 'disabled') return 'disabled';
  if (status === 'delete' || status === 'issue') return 'issue';
  return 'active';
};

/** The date part (year-month-day) of an update time given as epoch ms or a date text. */
function datePart(value: unknown): string {
  if (value === null || value === undefined || value === '') return '';
  const date = new Date(typeof value === 'string' && /^\d+$/.test(value) ? Number(value) : (value as string | number));
  if (!Number.isFinite(date.getTime())) return '';
  const two = (n: number) => String(n).padStart(2, '0');
  return `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())}`;
}

function identityEntry(identity: IdentityEntry): ServiceAssistant {
  return {
    id: identity.id, name: text(identity.name) || identity.id, description: '', mode: 'one_to_one', source: 'subscribed', status: 'active',
    version: '', lastUpdated: '', avatar: text(identity.avatarId),
  };
}

export function mergeServiceAssistants(assistants: AssistantEntry[], identities: IdentityEntry[]): ServiceAssistant[] {
  const fromIdentities = identities.filter(isAssistantIdentity).map(identityEntry);
  const usable = assistants.filter(isUsable);
  if (usable.length === 0) return fromIdentities;
  // Every field of an entry comes from the assistant, so an identity of the same id adds nothing to it.
  return usable.map((assistant) => ({
    id: assistant.id,
    name: text(assistant.name) || assistant.id,
    description: text(assistant.description),
    mode: modeOf(assistant.responseMode),
    source: lower(assistant.source) === 'custom' ? 'custom' : 'subscribed',
    status: statusOf(assistant.status),
    version: '',
    lastUpdated: datePart(assistant.updateTime),
    avatar: text(assistant.avatarId),
  }));
}

export async function readServiceAssistants(source: AssistantSource, serviceNumberId: string | null | undefined): Promise<ServiceAssistant[]> {
  if (!serviceNumberId?.trim()) return [];
  const [assistants, identities] = await Promise.all([source.listAssistants(serviceNumberId), source.listIdentities(serviceNumberId)]);
  return mergeServiceAssistants(assistants, identities);
}
