export { interpretMessageContent } from './interpret';
export { SYSTEM_SENDER_NAMES, personName } from './names';
export type { InterpretContext, InterpretedContent, TemplateAction, TemplateCard } from './types';
