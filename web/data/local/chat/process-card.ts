// Process cards: handover requests shown as cards in a conversation. The message content is JSON text
// {type: "Process", text: "<JSON text of the card state>"}; the card's state (status, displayStatus,
// processCardId, actionTime, acceptorId, …) changes on the backend, sometimes before the message itself
// arrives here. Such early changes wait as pending patches until the message is stored.
import { asObject, str, type Obj } from '@/utilities/json-values';

export const PENDING_PATCH_KEY = 'chat-process-card-pending-patch';

export type CardPatch = Obj;

const FINAL = new Set(['Complete', 'Cancel']);
const CARD_STATUSES = new Set(['Start', 'Complete', 'Cancel', 'Make', 'RobotMake']);

/** "Make" and "RobotMake" mean the card was taken over: Complete. */
export function normalizeCardStatus(value: unknown): string | undefined {
  const status = str(value);
  if (status === 'Make' || status === 'RobotMake') return 'Complete';
  return status;
}

export const isFinalCardStatus = (status: string | undefined): boolean => !!status && FINAL.has(status);

interface Card {
  outer: Obj;
  state: Obj;
}

export function parseProcessCard(content: unknown): Card | null {
  const outer = asObject(content);
  if (!outer || str(outer.type)?.toLowerCase() !== 'process') return null;
  const state = asObject(outer.text);
  return state ? { outer, state } : null;
}

const cardText = (card: Card, state: Obj): string => JSON.stringify({ ...card.outer, text: JSON.stringify(state) });

/** The content with the patch merged into its card state; null when the content is not a card. */
export function mergeCardPatch(content: unknown, patch: CardPatch): string | null {
  const card = parseProcessCard(content);
  return card ? cardText(card, { ...card.state, ...patch }) : null;
}

export function cardStatusOf(content: unknown): string | undefined {
  return normalizeCardStatus(parseProcessCard(content)?.state.status);
}

export interface StoredCardRow {
  status?: unknown;
  content?: unknown;
}

const KEPT_ON_RESTART = ['displayStatus', 'processCardId', 'actionTime', 'acceptorId'];

/**
 * What an incoming copy of a message writes: a card that the stored copy already finished (Complete or
 * Cancel) never goes back to Start — the stored state wins; anything that is not a card is written as
 * "sent" (the status rules of the store then keep a higher stored status).
 */
export function incomingCardDecision(stored: StoredCardRow | null, incoming: string): { status: string; content: string; isCard: boolean } {
  const card = parseProcessCard(incoming);
  const next = normalizeCardStatus(card?.state.status);
  if (!card || !next) return { status: 'sent', content: incoming, isCard: false };
  const rowStatus = CARD_STATUSES.has(str(stored?.status) ?? '') ? normalizeCardStatus(stored?.status) : undefined;
  const storedCard = stored ? parseProcessCard(stored.content) : null;
  const storedStatus = rowStatus ?? normalizeCardStatus(storedCard?.state.status);
  if (isFinalCardStatus(storedStatus) && next === 'Start') {
    if (!storedCard) return { status: storedStatus as string, content: incoming, isCard: true };
    const state: Obj = { ...card.state, status: storedCard.state.status ?? storedStatus };
    for (const key of KEPT_ON_RESTART) if (storedCard.state[key] !== undefined) state[key] = storedCard.state[key];
    return { status: storedStatus as string, content: cardText(card, state), isCard: true };
  }
  return { status: next, content: incoming, isCard: true };
}

type KeyValueStorage = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;

function memoryStorage(): KeyValueStorage {
  const items = new Map<string, string>();
  return {
    getItem: (k) => items.get(k) ?? null,
    setItem: (k, v) => void items.set(k, v),
    removeItem: (k) => void items.delete(k),
  };
}

function defaultStorage(): KeyValueStorage {
  try {
    if (typeof localStorage !== 'undefined') return localStorage;
  } catch {
    // a page without storage keeps the map in memory
  }
  return memoryStorage();
}

/** The pending patches: message id → partial card state, kept in local storage as one JSON map. */
export class PendingCardPatches {
  constructor(private readonly storage: KeyValueStorage = defaultStorage()) {}

  private read(): Record<string, CardPatch> {
    try {
      const parsed = asObject(this.storage.getItem(PENDING_PATCH_KEY) ?? '');
      return (parsed ?? {}) as Record<string, CardPatch>;
    } catch {
      return {};
    }
  }

  private write(map: Record<string, CardPatch>): void {
    try {
      if (Object.keys(map).length === 0) this.storage.removeItem(PENDING_PATCH_KEY);
      else this.storage.setItem(PENDING_PATCH_KEY, JSON.stringify(map));
    } catch {
      // a full or refused storage loses the patch; the next card resync brings it again
    }
  }

  get(messageId: string): CardPatch | undefined {
    const id = messageId.trim();
    return id ? this.read()[id] : undefined;
  }

  stash(messageId: string, patch: CardPatch): void {
    const id = messageId.trim();
    if (!id) return;
    const map = this.read();
    map[id] = { ...(asObject(map[id]) ?? {}), ...patch };
    this.write(map);
  }

  /** The content with the waiting patch merged in; unchanged without one or when it is not a card. */
  apply(messageId: string, content: string): string {
    const patch = this.get(messageId);
    return (patch && mergeCardPatch(content, patch)) ?? content;
  }

  clear(messageId: string): void {
    const id = messageId.trim();
    const map = this.read();
    if (!(id in map)) return;
    delete map[id];
    this.write(map);
  }
}
