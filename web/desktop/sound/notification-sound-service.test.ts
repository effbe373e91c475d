import { describe, expect, it, vi } from 'vitest';
import { NotificationSoundService, type AudioLike } from './notification-sound-service';
import { resolveSound, SOUND_CATALOGUE } from './sound-catalogue';

function setup(playResult: () => Promise<void> = () => Promise.resolve()) {
  let now = 10_000;
  const created: string[] = [];
  const plays: string[] = [];
  const service = new NotificationSoundService({
    now: () => now,
    loadSource: async (source) => {
      created.push(source);
      return source;
    },
    createAudio: () => {
      const audio: AudioLike = { src: '', preload: 'none', currentTime: 5, play: () => { plays.push(audio.src); return playResult(); } };
      return audio;
    },
  });
  return { service, created, plays, advance: (ms: number) => { now += ms; } };
}

describe('sound catalogue', () => {
  it('lists system-1 to system-10 in order, each with its own clip', () => {
    expect(SOUND_CATALOGUE.map((s) => s.id)).toEqual(Array.from({ length: 10 }, (_, i) => `system-${i + 1}`));
    expect(SOUND_CATALOGUE[2]!.label).toBe('系統提示音效 3');
    expect(new Set(SOUND_CATALOGUE.map((s) => s.source)).size).toBe(10);
  });

  it.each(['system-11', '', undefined, 'SYSTEM-1'])('plays %j as system-1', (id) => expect(resolveSound(id).id).toBe('system-1'));
});

describe('NotificationSoundService', () => {
  it('throttles message sounds to one per 800 ms, previews never, and a preview does not move the throttle', async () => {
    const { service, plays, advance } = setup();
    expect(await service.playMessageSound('system-2')).toBe(true);
    advance(500);
    expect(await service.playMessageSound('system-2')).toBe(false);
    expect(await service.previewSound('system-3')).toBe(true);
    advance(300);
    expect(await service.playMessageSound('system-2')).toBe(true);
    expect(plays).toEqual([resolveSound('system-2').source, resolveSound('system-3').source, resolveSound('system-2').source]);
  });

  it('takes the throttle before the play is awaited: two messages together ring once', async () => {
    let release!: () => void;
    const { service, plays } = setup(() => new Promise<void>((r) => { release = r; }));
    const first = service.playMessageSound('system-1');
    const second = service.playMessageSound('system-1');
    await vi.waitFor(() => expect(plays).toHaveLength(1));
    release();
    expect(await Promise.all([first, second])).toEqual([true, false]);
    expect(plays).toHaveLength(1);
  });

  it('a refused play answers false, warns, and leaves the throttle free', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    let refuse = true;
    const { service } = setup(() => (refuse ? Promise.reject(new DOMException('no', 'NotAllowedError')) : Promise.resolve()));
    expect(await service.playMessageSound('system-1')).toBe(false);
    expect(warn).toHaveBeenCalledWith('[NotificationSoundService] 播放前景鈴聲失敗', expect.anything());
    refuse = false;
    expect(await service.playMessageSound('system-1')).toBe(true);
    warn.mockRestore();
  });

  it('a clip that cannot be read answers false and is read again next time', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    let reads = 0;
    const service = new NotificationSoundService({
      now: () => 0,
      loadSource: async (source) => {
        reads += 1;
        if (reads === 1) throw new Error('404');
        return source;
      },
      createAudio: () => ({ src: '', preload: '', currentTime: 0, play: () => Promise.resolve() }),
    });
    expect(await service.previewSound('system-5')).toBe(false);
    expect(await service.previewSound('system-5')).toBe(true);
    expect(reads).toBe(2);
    warn.mockRestore();
  });

  it('prepares each clip once, rewound, and answers false without audio support', async () => {
    const { service, created } = setup();
    expect(service.preloadSound('system-4')).toBe(true);
    expect(service.preloadSound('system-4')).toBe(true);
    expect(service.preloadForegroundSound()).toBe(true);
    expect(created).toEqual([resolveSound('system-4').source, resolveSound('system-1').source]);
    const silent = new NotificationSoundService({ createAudio: null, loadSource: async (s) => s, now: () => 0 });
    expect(silent.preloadSound('system-1')).toBe(false);
    expect(await silent.previewSound('system-1')).toBe(false);
  });
});
