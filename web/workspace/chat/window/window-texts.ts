// The notice above a read-only room's composer and the composer's placeholder there.
import type { ReadOnlyState } from './window-rules';

export function readOnlyTexts(state: ReadOnlyState, t: (key: string) => string): { notice: string; placeholder: string } {
  switch (state.kind) {
    case 'merged':
      return { notice: t('chat:window.mergedNotice'), placeholder: t('chat:window.mergedPlaceholder') };
    case 'lineGroupLeft':
      return { notice: t('chat:list.lineGroupReadonly'), placeholder: t('chat:list.lineGroupReadonly') };
    case 'taskArchived':
      return { notice: t('chat:window.taskArchived'), placeholder: t('chat:window.taskArchived') };
  }
}
