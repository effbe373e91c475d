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
  src: string;
  preload: string;
  currentTime: number;
  play(): Promise<void>;
}

export interface SoundServiceDeps {
  createAudio: (() => AudioLike) | null;
  /** The address the audio element plays a clip from. */
  loadSource(source: string): Promise<string>;
  now(): number;
}

// WebKit's media loader cannot stream from the application's own scheme, so a packed clip is read
// once with fetch and played from an object URL, kept for the life of the page.
async function objectUrlOf(source: string): Promise<string> {
  if (source.startsWith('data:') || source.startsWith('blob:')) return source;
  const response = await fetch(source);
  if (!response.ok) throw new Error(`sound ${source}: ${response.status}`);
  return URL.createObjectURL(await response.blob());
}

const browserDeps = (): SoundServiceDeps => ({
  createAudio: typeof Audio === 'undefined' ? null : () => new Audio(),
  loadSource: objectUrlOf,
  now: () => Date.now(),
});

interface Prepared {
  audio: AudioLike;
  ready: Promise<void>;
}

export class NotificationSoundService {
  private readonly cache = new Map<string, Prepared>();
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
    const prepared = this.prepare(id);
    if (!prepared) return false;
    const before = this.lastPlayedAt;
    if (options.throttle) this.lastPlayedAt = now;
    try {
      await prepared.ready;
      prepared.audio.currentTime = 0;
      await prepared.audio.play();
      return true;
    } catch (error) {
      console.warn(`${TAG} 播放前景鈴聲失敗`, error);
      // A play that never started does not hold the throttle.
      if (options.throttle && this.lastPlayedAt === now) this.lastPlayedAt = before;
      return false;
    }
  }

  private prepare(id: string): Prepared | null {
    const cached = this.cache.get(id);
    if (cached) return cached;
    if (!this.deps.createAudio) return null;
    try {
      const audio = this.deps.createAudio();
      audio.preload = 'auto';
      const ready = this.deps.loadSource(resolveSound(id).source).then((url) => {
        audio.src = url;
      });
      // A clip that cannot be read is prepared again next time.
      ready.catch((error: unknown) => {
        console.warn(`${TAG} 預載前景鈴聲失敗`, error);
        this.cache.delete(id);
      });
      const prepared = { audio, ready };
      this.cache.set(id, prepared);
      return prepared;
    } catch (error) {
      console.warn(`${TAG} 預載前景鈴聲失敗`, error);
      this.cache.delete(id);
      return null;
    }
  }
}

/** The page's one sound service, for the settings dialog and the message notifier. */
export const notificationSoundService = new NotificationSoundService();
