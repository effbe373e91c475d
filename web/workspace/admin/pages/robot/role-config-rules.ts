// The robot's role settings as the form holds them: the four choices with their defaults, the fixed replies
// and the naming, read from the backend's stored configuration and turned back into the saved form.
import type { PromptConfig } from '@/data/backend-api/tenant';

export const ROLE_CHOICES = {
  persona: ['assistant', 'sales', 'support'],
  background: ['none', 'company', 'product'],
  tone: ['friendly', 'formal', 'neutral'],
  contentSize: ['short', 'medium', 'long'],
} as const;
export type RoleChoice = keyof typeof ROLE_CHOICES;

export const ROLE_TEXTS = ['greetingText', 'thanksText', 'noAnswerText', 'userLabel', 'serviceLabel', 'answerStyle'] as const;
export type RoleText = (typeof ROLE_TEXTS)[number];

export type RoleSettings = Record<RoleChoice | RoleText, string>;

const DEFAULTS: Record<RoleChoice, string> = { persona: 'assistant', background: 'none', tone: 'friendly', contentSize: 'medium' };

/** The form's values: a missing or empty choice takes its default, texts stay as stored. */
export function roleSettingsOf(config: PromptConfig | undefined): RoleSettings {
  const choice = (key: RoleChoice) => config?.[key]?.trim() || DEFAULTS[key];
  return {
    persona: choice('persona'), background: choice('background'), tone: choice('tone'), contentSize: choice('contentSize'),
    greetingText: config?.greetingText ?? '', thanksText: config?.thanksText ?? '', noAnswerText: config?.noAnswerText ?? '', answerStyle: config?.answerStyle ?? '',
    userLabel: config?.domainTerms.userLabel ?? '', serviceLabel: config?.domainTerms.serviceLabel ?? '',
  };
}

export function promptConfigOf(s: RoleSettings): PromptConfig {
  return {
    schemaVersion: 1, persona: s.persona, background: s.background, tone: s.tone, contentSize: s.contentSize,
    greetingText: s.greetingText, thanksText: s.thanksText, noAnswerText: s.noAnswerText, answerStyle: s.answerStyle,
    domainTerms: { userLabel: s.userLabel, serviceLabel: s.serviceLabel },
  };
}
