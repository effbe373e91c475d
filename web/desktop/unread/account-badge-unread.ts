// The one unread total of the signed-in account, pushed to the native side (widget, launcher
// badge, tray) only when it changes. Pushes run one at a time and the newest waiting value wins,
// so the surfaces always end on the latest total; a total counts as pushed only once the native
// side took it, so a failed push is tried again by the next sync. The session's end resets it to 0.
import { DesktopWindowBridge } from '@/shell/window-bridge';
import { normalizeUnread, sumRelationUnread } from './unread-rules';

const TAG = '[AccountBadgeUnread]';

export interface SyncOptions {
  force?: boolean;
}

type Push = (count: number) => Promise<boolean>;

export class AccountBadgeUnread {
  private last = 0;
  private pushed = false;
  private waiting: number | null = null;
  private inFlight: number | null = null;
  private running: Promise<void> | null = null;
  private notices = 0;

  constructor(private readonly push: Push = DesktopWindowBridge.updateUnreadCount) {}

  getUnreadCount(): number {
    return this.last;
  }

  syncFromTenantRelations(relations: readonly { unreadCount?: unknown }[], options: SyncOptions = {}): Promise<number> {
    return this.syncUnreadCount(sumRelationUnread(relations), options);
  }

  syncFromSocketBadge(count: unknown, options: SyncOptions = {}): Promise<number> {
    this.notices += 1;
    return this.syncUnreadCount(count, options);
  }

  /**
   * How many notices brought a total so far. A reading of the team list that saw this number change while
   * it ran may be older than the last notice, whose total is then the newer one.
   */
  noticeCount(): number {
    return this.notices;
  }

  /** Resolves with the normalised total once it (or a newer total) has been handed over. */
  async syncUnreadCount(total: unknown, options: SyncOptions = {}): Promise<number> {
    const count = normalizeUnread(total);
    const force = options.force === true;
    // Every new message carries the total: no log line here, or the log grows with each message.
    if (!force && this.headingFor() === count) return count;
    this.waiting = count;
    await this.drain();
    return count;
  }

  /** The total the native side has, or is about to have once the pushes under way are done. */
  private headingFor(): number | null {
    if (this.waiting !== null) return this.waiting;
    if (this.inFlight !== null) return this.inFlight;
    return this.pushed ? this.last : null;
  }

  private drain(): Promise<void> {
    this.running ??= this.pushWaiting().finally(() => {
      this.running = null;
    });
    return this.running;
  }

  private async pushWaiting(): Promise<void> {
    while (this.waiting !== null) {
      const count = this.waiting;
      this.waiting = null;
      this.inFlight = count;
      const accepted = await this.push(count).catch(() => false);
      this.inFlight = null;
      if (accepted) {
        this.last = count;
        this.pushed = true;
        console.info(TAG, 'syncUnreadCount applied', { count });
      } else {
        console.warn(TAG, 'syncUnreadCount not applied', { count });
      }
    }
  }
}
