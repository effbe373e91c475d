// Member ids inside stored texts (robot assistants written "Asst_…", members by their raw id) are
// shown as names. Ids are matched as whole tokens with their characters taken literally: a key
// that is a prefix of a longer id, or one holding "." or "+", never rewrites a stranger's text.
import type { EmployeeEntry, MessageTextContext } from './context';

const ASSISTANT_TOKEN = /\bAss?st_[A-Za-z0-9]+\b/g;
// Ids are ASCII; Chinese text often sits right next to them ("邀請Asst_1加入聊天"), so only ASCII
// id characters bound a token.
const ID_CHAR = '[A-Za-z0-9_-]';

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\/-]/g, '\\$&');
}

function twinOf(token: string): string {
  return token.startsWith('Assst_') ? `Asst_${token.slice(6)}` : `Assst_${token.slice(5)}`;
}

function employeeName(directory: EmployeeEntry[] | undefined, id: string): string | undefined {
  for (const entry of directory ?? []) {
    if (entry && (entry.id === id || entry.accountId === id || entry.personRoomId === id)) {
      const name = entry.name?.trim();
      if (name) return name;
    }
  }
  return undefined;
}

interface MemberMatcher {
  /** Keys made of id characters only: found by looking each id-character run up. */
  names: Map<string, string>;
  /** Other keys (a "." or "@" inside): one pattern of their escaped texts. */
  pattern: RegExp | null;
}

const ID_RUN = /[A-Za-z0-9_-]+/g;
const ID_ONLY = /^[A-Za-z0-9_-]+$/;

// One matcher per member map: a room list previews thousands of rooms against the same map.
const matchers = new WeakMap<object, MemberMatcher>();

function matcherFor(map: Record<string, { name?: string }>): MemberMatcher {
  const cached = matchers.get(map);
  if (cached) return cached;
  const names = new Map<string, string>();
  for (const [id, entry] of Object.entries(map)) {
    const name = entry?.name?.trim();
    if (id && name) names.set(id, name);
  }
  const odd = [...names.keys()].filter((id) => !ID_ONLY.test(id)).sort((a, b) => b.length - a.length).map(escapeRegExp);
  const pattern = odd.length ? new RegExp(`(?<!${ID_CHAR})(?:${odd.join('|')})(?!${ID_CHAR})`, 'g') : null;
  const matcher = { pattern, names };
  matchers.set(map, matcher);
  return matcher;
}

export function replaceMemberIds(text: string, context: Pick<MessageTextContext, 'memberInfoMap' | 'employeeDirectory'> = {}): string {
  if (!text) return text;
  const members = context.memberInfoMap ?? {};
  const matcher = matcherFor(members);
  let out = text;
  if (out.includes('st_')) {
    out = out.replace(ASSISTANT_TOKEN, (token) => {
      return (
        matcher.names.get(token) ??
        matcher.names.get(twinOf(token)) ??
        employeeName(context.employeeDirectory, token) ??
        employeeName(context.employeeDirectory, twinOf(token)) ??
        token
      );
    });
  }
  if (matcher.names.size === 0) return out;
  if (matcher.pattern) out = out.replace(matcher.pattern, (id) => matcher.names.get(id) ?? id);
  return out.replace(ID_RUN, (run) => matcher.names.get(run) ?? run);
}
