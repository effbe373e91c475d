// The page's message alerts: it knows whether the main window is hidden to the widget (asked once
// and then followed through the native event), decides per message, plays the message sound,
// raises the system notification, and turns a click on one into opening its room.
// Each message id rings and notifies at most once, however often it is delivered.
import type { UnlistenFn } from '@/framework';
import type { ChatMessage } from '@/data/records';
import { getCurrentTenantId } from '@/data/records/currentContext';
import { readDesktopSettings, readSoundSettings } from '../settings/desktop-settings';
import {
  getMainWindowHiddenState, onMainWindowHiddenChange, onNotificationClick, showMessageNotification,
  type NativeResult, type NotificationClick,
} from '../settings/native-settings';
import { notificationSoundService } from '../sound/notification-sound-service';
import { decideMessageAlert, isBacklog, notificationPayloadOf, type Decision } from './notification-decision';

const TAG = '[MessageNotifier]';
const SEEN_LIMIT = 1000;
/** The longest the sound's player waits for an idle page before it is readied all the same. */
const IDLE_WAIT_MS = 2000;

export interface NotifierDeps {
  getHiddenState(): Promise<{ hidden: boolean }>;
  onHiddenChange(callback: (state: { hidden: boolean }) => void): Promise<UnlistenFn>;
  onClick(callback: (click: NotificationClick) => void): Promise<UnlistenFn>;
  showNotification(payload: ReturnType<typeof notificationPayloadOf>): Promise<NativeResult>;
  playMessageSound(soundId: string): Promise<boolean>;
  /** Readies the sound's player once the page is idle, so that the first message does not wait for it. */
  prepareMessageSound(soundId: string): void;
  systemNotificationEnabled(): boolean;
  soundSettings(): { messageSoundEnabled: boolean; messageSoundId: string };
  now(): number;
}

const pageDeps: NotifierDeps = {
  getHiddenState: getMainWindowHiddenState,
  onHiddenChange: onMainWindowHiddenChange,
  onClick: onNotificationClick,
  showNotification: showMessageNotification,
  playMessageSound: (id) => notificationSoundService.playMessageSound(id),
  prepareMessageSound: (id) => whenIdle(() => notificationSoundService.preloadSound(id)),
  systemNotificationEnabled: () => readDesktopSettings().systemNotificationEnabled,
  // The sound settings are the device's; the team's older per-team switch is read once as their source.
  soundSettings: () => readSoundSettings(getCurrentTenantId() || null),
  now: () => Date.now(),
};

/** Runs `work` when the page has nothing else to do (soon after, where the engine cannot tell). */
function whenIdle(work: () => void): void {
  if (typeof window.requestIdleCallback === 'function') window.requestIdleCallback(work, { timeout: IDLE_WAIT_MS });
  else setTimeout(work, IDLE_WAIT_MS);
}

export type OpenRoomFromNotification = (click: NotificationClick) => Promise<void> | void;

export class MessageNotifier {
  private hidden = false;
  private attached = false;
  private unlisteners: Array<Promise<UnlistenFn>> = [];
  private readonly seen = new Set<string>();

  constructor(private readonly deps: NotifierDeps = pageDeps) {}

  get mainWindowHidden(): boolean {
    return this.hidden;
  }

  /**
   * Starts following the hidden state and notification clicks, and readies the message sound's player: the
   * media framework it starts held the page's thread for most of a second (seconds on a busy machine), which
   * at the first message of a burst every acknowledgement waited behind. A second call does nothing.
   */
  attach(openRoom: OpenRoomFromNotification): void {
    if (this.attached) return;
    this.attached = true;
    const sound = this.deps.soundSettings();
    if (sound.messageSoundEnabled) this.deps.prepareMessageSound(sound.messageSoundId);
    this.deps.getHiddenState().then(
      ({ hidden }) => { if (this.attached) this.hidden = hidden; },
      (error: unknown) => console.warn(TAG, 'get main window taskbar hidden state failed', error),
    );
    this.unlisteners.push(
      this.listen(this.deps.onHiddenChange(({ hidden }) => { this.hidden = hidden; }), 'subscribe main window taskbar hidden change failed'),
      this.listen(this.deps.onClick((click) => void this.openFromClick(openRoom, click)), 'subscribe message notification click failed'),
    );
  }

  /** Stops both listeners and forgets the hidden state. */
  detach(): void {
    this.attached = false;
    this.hidden = false;
    const pending = this.unlisteners;
    this.unlisteners = [];
    for (const unlisten of pending) void unlisten.then((stop) => stop()).catch(() => undefined);
  }

  /** Forgets the message ids already handled (a new session starts afresh). */
  reset(): void {
    this.detach();
    this.seen.clear();
  }

  /** The decision for one delivered message, against the store's state before it is applied. */
  decide(message: ChatMessage, activeWindowId: string | null): Decision {
    const silent = { sound: false, notify: false };
    if (!message.id || this.seen.has(message.id)) return silent;
    this.remember(message.id);
    if (isBacklog(message, this.deps.now())) return silent;
    return decideMessageAlert(message, {
      mainWindowHidden: this.hidden,
      activeWindowId,
      systemNotificationEnabled: this.deps.systemNotificationEnabled(),
    });
  }

  /** Plays and shows what the decision asks for; never throws. */
  async deliver(message: ChatMessage, decision: Decision): Promise<void> {
    if (decision.sound) {
      try {
        const sound = this.deps.soundSettings();
        if (sound.messageSoundEnabled) await this.deps.playMessageSound(sound.messageSoundId);
      } catch (error) {
        console.warn(TAG, 'play message sound failed', error);
      }
    }
    if (!decision.notify) return;
    try {
      const result = await this.deps.showNotification(notificationPayloadOf(message));
      if (!result.ok) {
        console.warn(TAG, 'show message notification failed', { roomId: message.roomId, messageId: message.id, error: result.error || 'unknown error' });
      }
    } catch (error) {
      console.warn(TAG, 'show message notification rejected', { roomId: message.roomId, messageId: message.id, error });
    }
  }

  private remember(id: string): void {
    this.seen.add(id);
    if (this.seen.size > SEEN_LIMIT) this.seen.delete(this.seen.values().next().value!);
  }

  private listen(subscription: Promise<UnlistenFn>, failure: string): Promise<UnlistenFn> {
    return subscription.catch((error: unknown) => {
      console.warn(TAG, failure, error);
      return (async () => undefined) as UnlistenFn;
    });
  }

  private async openFromClick(openRoom: OpenRoomFromNotification, click: NotificationClick): Promise<void> {
    try {
      await openRoom(click);
    } catch (error) {
      console.warn(TAG, 'open room from message notification failed', { roomId: click.roomId, messageId: click.messageId ?? null, error });
    }
  }
}

/** The page's one notifier, driven by the chat store's realtime subscription. */
export const messageNotifier = new MessageNotifier();
