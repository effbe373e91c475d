// A voice message: a button as long as the recording, playing and pausing it. An address that
// cannot play is fetched again through the media cache once.
import { useEffect, useRef, useState } from 'react';
import { toast } from 'sonner';
import { useRowT } from '../list-texts';
import { useResolvedMediaUrl } from '../../media';
import { voiceBubbleWidth, voiceSecondsText } from '../bubble-sizes';
import { cn } from '@/ui/cn';

export function VoiceBubble({ audioUrl, fileId, durationSeconds, mine }: { audioUrl: string; fileId?: string; durationSeconds?: number; mine: boolean }) {
  const t = useRowT();
  const media = useResolvedMediaUrl({ primary: audioUrl, fileId, mediaType: 'voice' });
  const audio = useRef<HTMLAudioElement>(null);
  const [playing, setPlaying] = useState(false);
  // A play that failed on its address plays the fresh copy as soon as it is there.
  const replay = useRef(false);
  const failed = () => {
    replay.current = true;
    media.onError();
  };
  useEffect(() => {
    if (!replay.current || !media.url || !audio.current) return;
    replay.current = false;
    void audio.current.play().catch(() => undefined);
  }, [media.url]);
  const toggle = () => {
    if (!audioUrl.trim() && !fileId?.trim()) {
      toast.error(t('messageList.voice.invalidLink'));
      return;
    }
    const element = audio.current;
    // Only a file id: the media cache fetches it, and it plays once it is there.
    if (!element) return failed();
    if (playing) element.pause();
    else void element.play().catch(failed);
  };
  return (
    <button
      type="button"
      className={cn('flex h-10 items-center gap-2 rounded-lg px-3 text-sm', mine ? 'flex-row-reverse bg-sky-500 text-white' : 'bg-white text-slate-700')}
      style={{ width: voiceBubbleWidth(durationSeconds) }}
      onClick={toggle}
      aria-label={playing ? t('messageList.voice.pause') : t('messageList.voice.play')}
      aria-pressed={playing}
      data-testid="message-list-voice"
    >
      <span aria-hidden>{playing ? '❚❚' : '▶'}</span>
      <span>{voiceSecondsText(durationSeconds)}</span>
      {media.url && (
        <audio
          ref={audio}
          src={media.url}
          preload="none"
          onPlay={() => setPlaying(true)}
          onPause={() => setPlaying(false)}
          onEnded={() => setPlaying(false)}
          onError={failed}
        />
      )}
    </button>
  );
}
