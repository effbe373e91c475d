// The service number's reception settings: defaults under what the backend answers, the checks before a
// save, and the save request (every field the backend sent comes back, also those this page does not know).
import { isObj, trimmed } from '@/utilities/values';
export interface ServiceConfig {
  serviceNumberId: string;
  timeoutTime: number;
  ownerAutoTransferTime: number;
  workTime: string;
  nonWorkTimeGreetings: string;
  firstGreetings: string;
  everyGreetings: string;
  idleTime: number;
  idleGreetings: string;
  useBusinessCard: boolean;
  useSatisfactionSurvey: boolean;
  surveyType: 'Default' | 'Notice';
  surveyRate: number;
  useSatisfactionSurveyNotice: boolean;
  noticeType: string[];
  noticeEmail: string;
  noticeSms: string;
  [unknown: string]: unknown;
}

export const TIMEOUT_OPTIONS = [30, 60, 360, 720, 1440] as const;
export const IDLE_OPTIONS = [5, 10, 15, 30, 60] as const;
export const NOTICE_TYPES = ['Email', 'Sms'] as const;
export const GREETING_MAX = 1000;
export const TRANSFER_MAX_SECONDS = 86_400;

const DEFAULTS: Omit<ServiceConfig, 'serviceNumberId'> = {
  timeoutTime: 720, ownerAutoTransferTime: 600, workTime: '00:00-23:59', nonWorkTimeGreetings: '', firstGreetings: '', everyGreetings: '',
  idleTime: 5, idleGreetings: '', useBusinessCard: false, useSatisfactionSurvey: false, surveyType: 'Default', surveyRate: 100,
  useSatisfactionSurveyNotice: false, noticeType: [], noticeEmail: '', noticeSms: '',
};

/** The backend's configuration with the defaults under it (a missing or null field takes its default). */
export function serviceConfigOf(serviceNumberId: string, answer: unknown): ServiceConfig {
  const raw = answer && typeof answer === 'object' && !Array.isArray(answer) ? (answer as Record<string, unknown>) : {};
  const present = Object.fromEntries(Object.entries(raw).filter(([, v]) => v !== null && v !== undefined));
  return { ...DEFAULTS, ...present, serviceNumberId } as ServiceConfig;
}

/** What is sent: the whole configuration as held (unknown fields included); notice types only while notices are on. */
export function saveRequestOf(config: ServiceConfig): Record<string, unknown> {
  return { ...config, noticeType: config.useSatisfactionSurveyNotice ? [...config.noticeType] : [] };
}

export type ServiceField = 'timeoutTime' | 'ownerAutoTransferTime' | 'workTime' | 'nonWorkTimeGreetings' | 'firstGreetings' | 'everyGreetings' | 'idleTime' | 'idleGreetings' | 'surveyRate' | 'noticeEmail';
export type ServiceProblem = 'timeout' | 'transfer' | 'workTimeFormat' | 'workTimeOrder' | 'required' | 'tooLong' | 'idle' | 'rate' | 'email';

const minutesOf = (hhmm: string) => {
  const m = /^([01]\d|2[0-3]):([0-5]\d)$/.exec(hhmm.trim());
  return m ? Number(m[1]) * 60 + Number(m[2]) : null;
};

/** The fields that cannot be saved as they stand, each with why. */
export function serviceProblems(config: ServiceConfig): Partial<Record<ServiceField, ServiceProblem>> {
  const problems: Partial<Record<ServiceField, ServiceProblem>> = {};
  if (!(TIMEOUT_OPTIONS as readonly number[]).includes(config.timeoutTime)) problems.timeoutTime = 'timeout';
  const transfer = config.ownerAutoTransferTime;
  if (!Number.isInteger(transfer) || transfer < 0 || transfer > TRANSFER_MAX_SECONDS) problems.ownerAutoTransferTime = 'transfer';
  const [start, end, extra] = config.workTime.split('-');
  const from = minutesOf(start ?? '');
  const to = minutesOf(end ?? '');
  if (from === null || to === null || extra !== undefined) problems.workTime = 'workTimeFormat';
  else if (to <= from) problems.workTime = 'workTimeOrder';
  for (const field of ['nonWorkTimeGreetings', 'firstGreetings', 'everyGreetings', 'idleGreetings'] as const) {
    if (config[field].length > GREETING_MAX) problems[field] = 'tooLong';
  }
  if (!config.nonWorkTimeGreetings.trim() && !problems.nonWorkTimeGreetings) problems.nonWorkTimeGreetings = 'required';
  if (!(IDLE_OPTIONS as readonly number[]).includes(config.idleTime)) problems.idleTime = 'idle';
  if (!Number.isInteger(config.surveyRate) || config.surveyRate < 0 || config.surveyRate > 100) problems.surveyRate = 'rate';
  const wantsEmail = config.useSatisfactionSurveyNotice && config.noticeType.includes('Email');
  if (wantsEmail && !/^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(config.noticeEmail.trim())) problems.noticeEmail = 'email';
  return problems;
}

/** The robot configuration's fields a save carries besides its team and service number. */
const ROBOT_FIELDS = [
  'useRobot', 'robotServiceId', 'robotId', 'robotSubId', 'alias', 'robotTimeoutTime', 'useConsultAI', 'useAssistAI', 'useWarning',
  'useSensitiveWordsWarning', 'useRobotPriorityService', 'useSensitiveWords', 'sensitiveWordsCount', 'sensitiveWordsReplyText',
  'useGreetingQuestion', 'greetingQuestionText', 'useHandOverText', 'handOverText', 'useHandOverTextReply', 'handOverTextReplyText',
  'useCumulativeMissCount', 'cumulativeMissCount', 'useContinuousMiss', 'continuousMissCount', 'useSameQuestion', 'sameQuestionCount',
  'useSameResponse', 'sameResponseCount', 'useVoiceToText',
] as const;

/**
 * The robot configuration sent back beside a service save, as it was read: this page edits none of it. The
 * team is the one read, else the current one; voice to text is off where nothing says otherwise.
 */
export function robotRequestOf(answer: unknown, tenantId: string, serviceNumberId: string): Record<string, unknown> {
  const raw = isObj(answer) ? answer : {};
  return {
    tenantId: trimmed(raw.tenantId) ?? tenantId,
    serviceNumberId,
    ...Object.fromEntries(ROBOT_FIELDS.map((field) => [field, raw[field] ?? null])),
    useVoiceToText: raw.useVoiceToText ?? false,
  };
}
