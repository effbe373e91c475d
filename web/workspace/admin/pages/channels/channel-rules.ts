// The four channel cards and what each shows from the backend's channel states, and the checks on LINE
// credentials before they are sent.
export type ChannelKey = 'lineLogin' | 'line' | 'facebook' | 'instagram';
export type ChannelStates = Record<ChannelKey, Record<string, unknown> | null>;

export interface ChannelCard {
  id: string;
  key: ChannelKey;
  /** How the card is bound: by typed credentials or through the Meta authorisation. */
  binding: 'credentials' | 'meta';
  /** Product names, the same in every language. */
  title: string;
  badge?: string;
  /** The name the Meta authorisation dialog gives the channel. */
  provider?: string;
  gradient: [string, string];
}

export const CHANNEL_CARDS: readonly ChannelCard[] = [
  { id: 'line-login', key: 'lineLogin', binding: 'credentials', title: 'LINE Login', gradient: ['#28c98b', '#0c7348'] },
  { id: 'line', key: 'line', binding: 'credentials', title: 'LINE OA', badge: 'LINE OA', gradient: ['#00b894', '#009864'] },
  { id: 'facebook', key: 'facebook', binding: 'meta', title: 'Facebook Messenger', provider: 'Facebook', gradient: ['#1877F2', '#0f4bb3'] },
  { id: 'instagram', key: 'instagram', binding: 'meta', title: 'Instagram DM', provider: 'Instagram', gradient: ['#e04b9f', '#f08536'] },
];

export const NO_CHANNELS: ChannelStates = { lineLogin: null, line: null, facebook: null, instagram: null };

/** The backend's answer read as four states; anything else counts as nothing bound. */
export function channelStatesOf(value: unknown): ChannelStates {
  const answer = value && typeof value === 'object' ? (value as Record<string, unknown>) : {};
  const state = (key: ChannelKey) => {
    const entry = answer[key];
    return entry && typeof entry === 'object' ? (entry as Record<string, unknown>) : null;
  };
  return { lineLogin: state('lineLogin'), line: state('line'), facebook: state('facebook'), instagram: state('instagram') };
}

export const connectedCount = (states: ChannelStates): number => CHANNEL_CARDS.filter((card) => states[card.key]).length;

const firstText = (state: Record<string, unknown>, keys: readonly string[]): string | undefined =>
  keys.map((key) => state[key]).find((value): value is string => typeof value === 'string' && value.trim() !== '');

/** The line under a bound card's status: its channel id, else its page name; undefined means "connected". */
export const boundDetail = (state: Record<string, unknown>) => firstText(state, ['channelId', 'pageName']);

/** The card's binding information: provider id, page name or name; undefined means "synchronised". */
export const boundInfo = (state: Record<string, unknown>) => firstText(state, ['providerId', 'pageName', 'name']);

/** LINE OA is bound through the LINE Login binding, so its card waits for that one. */
export const cardDisabled = (card: ChannelCard, states: ChannelStates) => card.key === 'line' && !states.lineLogin;

export type CredentialField = 'providerId' | 'channelId' | 'channelSecret';
export type Credentials = Record<CredentialField, string>;
export type CredentialProblem = 'required' | 'spaces' | 'format';

// LINE gives provider and channel ids as ten digits and channel secrets as 32 hexadecimal characters.
const FORMATS: Record<CredentialField, RegExp> = {
  providerId: /^\d{10}$/,
  channelId: /^\d{10}$/,
  channelSecret: /^[0-9a-fA-F]{32}$/,
};

export function credentialProblems(credentials: Credentials): Partial<Record<CredentialField, CredentialProblem>> {
  const problems: Partial<Record<CredentialField, CredentialProblem>> = {};
  for (const field of Object.keys(FORMATS) as CredentialField[]) {
    const value = credentials[field];
    if (value.trim() === '') problems[field] = 'required';
    else if (/\s/.test(value)) problems[field] = 'spaces';
    else if (!FORMATS[field].test(value)) problems[field] = 'format';
  }
  return problems;
}
