// Texts of the chat window that the shared text catalogue has no key for: the read-only notices, the
// layout switches, the missing team room and the mini-app overflow, in the three languages the workspace
// speaks.
import type { ReadOnlyState } from './window-rules';

type Language = 'zh-TW' | 'zh-CN' | 'en';

const TEXTS = {
  'zh-TW': {
    mergedNotice: '此聊天室已合併，點擊查看合併資料。',
    mergedPlaceholder: '聊天室已合併，點擊查看合併資料',
    taskArchived: '任務已歸檔，僅可查看本地歷史消息',
    lockSingle: '单视窗模式（点击解锁）',
    lockMulti: '多视窗模式（点击锁定）',
    switchToMulti: '切换多视窗',
    switchToSingle: '切换单视窗',
    teamRoomMissing: '未找到團隊聊天室',
    moreMiniApps: '更多小程式',
  },
  'zh-CN': {
    mergedNotice: '此聊天室已合并，点击查看合并资料。',
    mergedPlaceholder: '聊天室已合并，点击查看合并资料',
    taskArchived: '任务已归档，仅可查看本地历史消息',
    lockSingle: '单视窗模式（点击解锁）',
    lockMulti: '多视窗模式（点击锁定）',
    switchToMulti: '切换多视窗',
    switchToSingle: '切换单视窗',
    teamRoomMissing: '未找到团队聊天室',
    moreMiniApps: '更多小程序',
  },
  en: {
    mergedNotice: 'This chat was merged. Click to view the merged chat.',
    mergedPlaceholder: 'Chat merged. Click to view the merged chat',
    taskArchived: 'Task archived; only the local history can be viewed',
    lockSingle: 'Single-window mode (click to unlock)',
    lockMulti: 'Multi-window mode (click to lock)',
    switchToMulti: 'Switch to multiple windows',
    switchToSingle: 'Switch to a single window',
    teamRoomMissing: 'No team chat room was found',
    moreMiniApps: 'More mini-apps',
  },
} as const;

export type WindowText = keyof (typeof TEXTS)['en'];

const languageOf = (language: string | undefined): Language => (language === 'en' || language?.startsWith('en-') ? 'en' : language === 'zh-CN' ? 'zh-CN' : 'zh-TW');

export const windowText = (language: string | undefined, key: WindowText): string => TEXTS[languageOf(language)][key];

/** The notice above a read-only room's composer, and the composer's placeholder there. */
export function readOnlyTexts(language: string | undefined, state: ReadOnlyState, t: (key: string) => string): { notice: string; placeholder: string } {
  switch (state.kind) {
    case 'merged':
      return { notice: windowText(language, 'mergedNotice'), placeholder: windowText(language, 'mergedPlaceholder') };
    case 'lineGroupLeft':
      return { notice: t('chat:list.lineGroupReadonly'), placeholder: t('chat:list.lineGroupReadonly') };
    case 'taskArchived':
      return { notice: windowText(language, 'taskArchived'), placeholder: windowText(language, 'taskArchived') };
  }
}
