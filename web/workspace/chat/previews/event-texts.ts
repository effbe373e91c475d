// The fallback line of a service event, and which names count as event names at all: a customer
// who writes "Hello" must never see it turned into "系統消息", so only the names of this table do.

const EVENT_DEFAULT_TEXTS: Readonly<Record<string, string>> = {
  SessionAutoTransfer: '當前客戶已自動分配給客服',
  SessionMakeTransfer: '客服已強制接手服務',
  SessionTransfer: '客服已主動接手服務',
  TransferStart: '有新的服務換手請求',
  TransferCancel: '已取消換手',
  TransferComplete: '已完成換手',
  AgentStart: '客服開始服務',
  AgentActive: '客服開始服務',
  DistributeActive: '客服開始服務',
  AgentStop: '客服結束服務',
  SessionStart: '客戶進線',
  Timeout: '服務超時 結束服務',
  RobotActive: '機器人開始服務',
  RobotStop: '機器人結束服務',
  AppointChannelSwitch: '客服已切換對話管道',
  RoomDismiss: '群組已解散',
};

export const SYSTEM_MESSAGE_TEXT = '系統消息';

export function eventDefaultText(eventName: string | null | undefined): string {
  const name = (eventName ?? '').trim();
  return Object.prototype.hasOwnProperty.call(EVENT_DEFAULT_TEXTS, name) ? EVENT_DEFAULT_TEXTS[name]! : SYSTEM_MESSAGE_TEXT;
}

/** A name of the event table (not merely a word that looks like one). */
export function isKnownEventName(text: string): boolean {
  return Object.prototype.hasOwnProperty.call(EVENT_DEFAULT_TEXTS, text.trim());
}

/** A capital letter followed by letters and digits only, the way event names are written. */
export function looksLikeEventName(text: string): boolean {
  return /^[A-Z][A-Za-z0-9]*$/.test(text.trim());
}

/** An event text worth showing: not blank, not the name itself and not another name. */
export function usableEventText(text: string | undefined, eventName: string): text is string {
  const value = (text ?? '').trim();
  return value !== '' && value !== eventName && !looksLikeEventName(value);
}
