// Monitoring rules: when a visitor's behaviour on the customer's website matches (page, time spent,
// scrolling), the widget's button shows a prompt. Stored as a JSON array, highest priority first.
import { isObj } from '@/utilities/values';

export const RULE_ANIMATIONS = ['none', 'pulse', 'bounce'] as const;
export const MATCH_TYPES = ['url', 'title'] as const;

export interface MonitorRule {
  name: string;
  enabled: boolean;
  pageMatchEnabled: boolean;
  pageMatchType: (typeof MATCH_TYPES)[number];
  pageMatchKeyword: string;
  dwellEnabled: boolean;
  dwellSeconds: number;
  scrollEnabled: boolean;
  scrollPercent: number;
  content: string;
  buttonAnim: (typeof RULE_ANIMATIONS)[number];
  priority: number;
  /** Fields of a stored rule this page does not know, kept as they were. */
  [other: string]: unknown;
}

export function newRule(): MonitorRule {
  return {
    name: '', enabled: true, pageMatchEnabled: true, pageMatchType: 'url', pageMatchKeyword: '', dwellEnabled: true, dwellSeconds: 30,
    scrollEnabled: false, scrollPercent: 50, content: '', buttonAnim: 'pulse', priority: 50,
  };
}

const pick = <T>(value: unknown, fallback: T): T => (typeof value === typeof fallback && (typeof value !== 'number' || Number.isFinite(value)) ? (value as T) : fallback);

/** A stored rule read leniently; one without a priority ranks lowest. */
export function ruleOf(stored: unknown): MonitorRule {
  const s = isObj(stored) ? stored : {};
  const d = { ...newRule(), priority: 0 };
  const known = Object.fromEntries(Object.entries(d).map(([k, v]) => [k, pick(s[k], v)])) as MonitorRule;
  return {
    ...s,
    ...known,
    pageMatchType: MATCH_TYPES.includes(s.pageMatchType as never) ? (s.pageMatchType as MonitorRule['pageMatchType']) : 'url',
    buttonAnim: RULE_ANIMATIONS.includes(s.buttonAnim as never) ? (s.buttonAnim as MonitorRule['buttonAnim']) : 'pulse',
  };
}

const between = (n: number, low: number, high: number) => Number.isInteger(n) && n >= low && n <= high;

/** A rule may be saved with a name, content and at least one enabled condition, each enabled one complete. */
export function ruleSavable(rule: MonitorRule): boolean {
  if (!rule.name.trim() || !rule.content.trim() || !RULE_ANIMATIONS.includes(rule.buttonAnim)) return false;
  if (!Number.isInteger(rule.priority) || rule.priority < 0) return false;
  if (!rule.pageMatchEnabled && !rule.dwellEnabled && !rule.scrollEnabled) return false;
  if (rule.pageMatchEnabled && !rule.pageMatchKeyword.trim()) return false;
  if (rule.dwellEnabled && !between(rule.dwellSeconds, 1, 3600)) return false;
  return !rule.scrollEnabled || between(rule.scrollPercent, 1, 100);
}

/** The rules with `rule` put in place of the one at `index` (or added), highest priority first. */
export function placeRule(rules: readonly MonitorRule[], rule: MonitorRule, index: number | null): MonitorRule[] {
  const next = index === null ? [...rules, rule] : rules.map((r, i) => (i === index ? rule : r));
  return next.sort((a, b) => b.priority - a.priority);
}
