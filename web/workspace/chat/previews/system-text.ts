// The backend stores its system lines in Chinese ("客服開始服務", "[圖片]", "A邀請B加入聊天");
// these rules show them in the interface language. Both Chinese spellings are recognised; a
// text that matches nothing is shown as it was stored.
import type { Translate } from './context';

const PLACEHOLDERS: ReadonlyArray<[string, string[]]> = [
  ['image', ['[圖片]', '[图片]']],
  ['video', ['[影片]', '[視頻]', '[视频]']],
  ['voice', ['[語音]', '[语音]']],
  ['recording', ['[錄音]', '[录音]']],
  ['file', ['[文件]', '[檔案]']],
  ['sticker', ['[貼圖]', '[贴图]']],
  ['card', ['[卡片]']],
  ['template', ['[模板]', '[模板消息]']],
  ['location', ['[位置]']],
  ['systemEvent', ['[系統事件]', '[系统事件]']],
  ['systemMessage', ['[系統消息]', '[系统消息]']],
  ['message', ['[消息]']],
];

const PLACEHOLDER_KEY = new Map(PLACEHOLDERS.flatMap(([key, texts]) => texts.map((text) => [text, key] as const)));

function localizePlaceholder(text: string, t: Translate): string | undefined {
  const match = /^(\[[^\]\s]+\])(?:\s+([\s\S]*))?$/.exec(text);
  const key = match ? PLACEHOLDER_KEY.get(match[1]!) : undefined;
  if (!match || !key) return undefined;
  const placeholder = t(`mediaPlaceholders.${key}`);
  return match[2] ? `${placeholder} ${match[2]}` : placeholder;
}

/** A name as the interface shows it: the robot and the agent in the interface language, lists joined by ", ". */
function nameOf(raw: string, t: Translate): string {
  return raw
    .trim()
    .split('、')
    .map((part) => {
      const name = part.trim();
      if (name === '機器人' || name === '机器人') return t('systemMessages.robotName');
      if (name === '客服') return t('systemMessages.agentName');
      return name;
    })
    .join(', ');
}

type Rule = [RegExp, (m: RegExpExecArray, t: Translate) => string];

const msg = (key: string, values: Record<string, string> = {}) => (t: Translate) => t(`systemMessages.${key}`, values);

// A recalled message reads "已收回"; the line about a recall names who recalled it ("我" is the user).
const RECALL_RULES: Rule[] = [
  [/^(?:已收回|已撤回)$/, (_, t) => msg('messageRecalled')(t)],
  [/^(?:(.+?)\s*[:：]\s*)?(?:已收回訊息|已撤回消息|已收回消息)$/, (m, t) => {
    const name = m[1]?.trim();
    if (!name) return msg('messageRecalled')(t);
    return name === '我' ? msg('messageRecalledByMe')(t) : msg('messageRecalledBy', { name: nameOf(name, t) })(t);
  }],
];

const MEMBER_RULES: Rule[] = [
  [/^群[組组]已解散$/, (_, t) => msg('roomDismiss')(t)],
  [/^(.+?)邀[請请](.+)加入聊天$/, (m, t) => msg('memberInvited', { inviter: nameOf(m[1]!, t), names: nameOf(m[2]!, t) })(t)],
  [/^(.+)加入聊天$/, (m, t) => msg('memberJoined', { name: nameOf(m[1]!, t) })(t)],
  [/^有成[員员]已被移出了聊天室$/, (_, t) => msg('memberRemovedFallback')(t)],
  [/^(.+?)已被(.+)移出了聊天室$/, (m, t) => msg('memberRemovedBy', { names: nameOf(m[1]!, t), operator: nameOf(m[2]!, t) })(t)],
  [/^(.+)已被移出了聊天室$/, (m, t) => msg('memberRemoved', { names: nameOf(m[1]!, t) })(t)],
  [/^(.+)退出了聊天$/, (m, t) => msg('memberExited', { name: nameOf(m[1]!, t) })(t)],
  [/^(.+)退出聊天$/, (m, t) => msg('contactRemoved', { name: nameOf(m[1]!, t) })(t)],
  [/^(.+?)\s*(?:將負責人轉移給|将负责人转移给)\s*(.+)$/, (m, t) => msg('ownerTransferred', { from: nameOf(m[1]!, t), to: nameOf(m[2]!, t) })(t)],
  [/^(.+?)\s*(?:已成為負責人|已成为负责人)$/, (m, t) => msg('ownerAssigned', { name: nameOf(m[1]!, t) })(t)],
  [/^(?:負責人已轉移|负责人已转移)$/, (_, t) => msg('ownerTransferFallback')(t)],
];

const SERVICE_RULES: Rule[] = [
  [
    /^(.+?)(?:結束服務|结束服务)\s+(?:服務時長|服务时长)\s+(.+)$/,
    (m, t) => `${msg('serviceEnded', { name: nameOf(m[1]!, t) })(t)} ${t('systemMessages.serviceDuration')} ${m[2]!.trim()}`,
  ],
  [/^(.+?)已?(?:強制接手服務|强制接手服务)$/, (m, t) => msg('serviceForceTakeover', { name: nameOf(m[1]!, t) })(t)],
  [/^(.+?)已?(?:主動接手服務|主动接手服务)$/, (m, t) => msg('serviceActiveTakeover', { name: nameOf(m[1]!, t) })(t)],
  [/^(.+)(?:進線|进线)$/, (m, t) => msg('sessionStarted', { channel: nameOf(m[1]!, t) })(t)],
  [/^(?:當前客戶已自動分配給|当前客户已自动分配给)(.+)(?:秘書|秘书)$/, (m, t) => msg('sessionAutoTransfer', { name: nameOf(m[1]!, t) })(t)],
  [/^(.+)(?:連線|连线)$/, (m, t) => msg('connected', { name: nameOf(m[1]!, t) })(t)],
  [/^(?:給客戶發送了電子名片|给客户发送了电子名片)$/, (_, t) => msg('businessCardSent')(t)],
];

const SUFFIXES: ReadonlyArray<[string[], string]> = [
  [['開始服務', '开始服务'], 'serviceStarted'],
  [['服務超時 結束服務', '服务超时 结束服务'], 'serviceTimeoutEnded'],
  [['結束服務', '结束服务'], 'serviceEnded'],
];

function bySuffix(text: string, t: Translate): string | undefined {
  for (const [suffixes, key] of SUFFIXES) {
    const suffix = suffixes.find((s) => text.endsWith(s));
    if (!suffix) continue;
    if (key === 'serviceTimeoutEnded') return t(`systemMessages.${key}`);
    const name = text.slice(0, -suffix.length).trim();
    if (!name) return text;
    const label = t('systemMessages.serviceDuration');
    const split = label ? name.indexOf(` ${label} `) : -1;
    if (split > 0) {
      const who = name.slice(0, split);
      const duration = name.slice(split + label.length + 2).trim();
      return `${t(`systemMessages.${key}`, { name: nameOf(who, t) })} ${label} ${duration}`;
    }
    return t(`systemMessages.${key}`, { name: nameOf(name, t) });
  }
  return undefined;
}

// Every member and service line holds one of these words; most customer texts hold none and skip
// the patterns (a room list localises thousands of previews at once).
const SYSTEM_WORDS = /收回|撤回|聊天|負責人|负责人|服務|服务|進線|进线|連線|连线|秘書|秘书|名片|解散/;

// A translation costs far more than the patterns around it, and a room list asks for the same few
// texts thousands of times. Answers are kept per translation function: a language change comes
// with a new function (react-i18next makes one on every change), so nothing outlives its language.
const MEMO_LIMIT = 512;
const memos = new WeakMap<Translate, Map<string, string>>();

function memoized(t: Translate): Translate {
  let memo = memos.get(t);
  if (!memo) {
    memo = new Map();
    memos.set(t, memo);
  }
  const cache = memo;
  return (key, options) => {
    const id = options ? `${key}\u0000${JSON.stringify(options)}` : key;
    let text = cache.get(id);
    if (text === undefined) {
      text = t(key, options);
      if (cache.size >= MEMO_LIMIT) cache.clear();
      cache.set(id, text);
    }
    return text;
  };
}

export function localizeSystemText(text: string | null | undefined, given?: Translate): string {
  const value = (text ?? '').trim();
  if (!value || !given) return text ?? '';
  const t = memoized(given);
  const placeholder = localizePlaceholder(value, t);
  if (placeholder !== undefined) return placeholder;
  if (!SYSTEM_WORDS.test(value)) return text ?? '';
  for (const [pattern, render] of [...RECALL_RULES, ...MEMBER_RULES, ...SERVICE_RULES]) {
    const match = pattern.exec(value);
    if (match) return render(match, t);
  }
  return bySuffix(value, t) ?? text ?? '';
}
