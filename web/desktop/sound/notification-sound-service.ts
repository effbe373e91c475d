// Plays the message sounds. Message sounds are throttled (one per 800 ms) so a burst of messages
// rings once; the throttle is taken before the play is awaited, so two messages arriving together
// cannot both get through while the first play is still starting. Previews are never throttled.
import { resolveSound, SOUND_CATALOGUE, DEFAULT_SOUND_ID } from './sound-catalogue';

const TAG = '[NotificationSoundService]';
export const SOUND_THROTTLE_MS = 800;

export interface PlayOptions {
  throttle: boolean;
}

export interface AudioLike {
  preload: string;
  currentTime: number;
  play(): Promise<void>;
}

export interface SoundServiceDeps {
  createAudio: ((source: string) => AudioLike) | null;
  now(): number;
}

const browserDeps = (): SoundServiceDeps => ({
  createAudio: typeof Audio === 'undefined' ? null : (source) => new Audio(source),
  now: () => Date.now(),
});

export class NotificationSoundService {
  private readonly cache = new Map<string, AudioLike>();
  private lastPlayedAt: number | null = null;

  constructor(private readonly deps: SoundServiceDeps = browserDeps()) {}

  listAvailableSounds(): { id: string; label: string }[] {
    return SOUND_CATALOGUE.map(({ id, label }) => ({ id, label }));
  }

  preloadSound(soundId: unknown): boolean {
    return this.prepare(resolveSound(soundId).id) !== null;
  }

  preloadForegroundSound(): boolean {
    return this.preloadSound(DEFAULT_SOUND_ID);
  }

  previewSound(soundId: unknown): Promise<boolean> {
    return this.playSound(soundId, { throttle: false });
  }

  playMessageSound(soundId: unknown): Promise<boolean> {
    return this.playSound(soundId, { throttle: true });
  }

  playForegroundSound(): Promise<boolean> {
    return this.playMessageSound(DEFAULT_SOUND_ID);
  }

  async playSound(soundId: unknown, options: PlayOptions): Promise<boolean> {
    const { id } = resolveSound(soundId);
    const now = this.deps.now();
    if (options.throttle && this.lastPlayedAt !== null && now - this.lastPlayedAt < SOUND_THROTTLE_MS) return false;
    const audio = this.prepare(id);
    if (!audio) return false;
    const before = this.lastPlayedAt;
    if (options.throttle) this.lastPlayedAt = now;
    try {
      audio.currentTime = 0;
      await audio.play();
      return true;
    } catch (error) {
      console.warn(`${TAG} 播放前景鈴聲失敗`, error);
      // A play that never started does not hold the throttle.
      if (options.throttle && this.lastPlayedAt === now) this.lastPlayedAt = before;
      return false;
    }
  }

  private prepare(id: string): AudioLike | null {
    const cached = this.cache.get(id);
    if (cached) return cached;
    if (!this.deps.createAudio) return null;
    try {
      const audio = this.deps.createAudio(resolveSound(id).source);
      audio.preload = 'auto';
      this.cache.set(id, audio);
      return audio;
    } catch (error) {
      console.warn(`${TAG} 預載前景鈴聲失敗`, error);
      this.cache.delete(id);
      return null;
    }
  }
}

/** The page's one sound service, for the settings dialog and the message notifier. */
export const notificationSoundService = new NotificationSoundService();
