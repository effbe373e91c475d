// A voice message: a button as long as the recording, playing and pausing it. An address that
// cannot play is fetched again through the media cache once.
import { useRef, useState } from 'react';
import { toast } from 'sonner';
import { useRowT } from '../list-texts';
import { useResolvedMediaUrl } from '../../media';
import { voiceBubbleWidth, voiceSecondsText } from '../bubble-sizes';

export function VoiceBubble({ audioUrl, fileId, durationSeconds, mine }: { audioUrl: string; fileId?: string; durationSeconds?: number; mine: boolean }) {
  const t = useRowT();
  const media = useResolvedMediaUrl({ primary: audioUrl, fileId, mediaType: 'voice' });
  const audio = useRef<HTMLAudioElement>(null);
  const [playing, setPlaying] = useState(false);
  const toggle = () => {
    if (!audioUrl.trim() && !fileId?.trim()) {
      toast.error(t('messageList.voice.invalidLink'));
      return;
    }
    const element = audio.current;
    if (!element) return;
    if (playing) element.pause();
    else void element.play().catch(() => media.onError());
  };
  return (
    <button
      type="button"
      className={`flex h-10 items-center gap-2 rounded-lg px-3 text-sm ${mine ? 'flex-row-reverse bg-sky-500 text-white' : 'bg-white text-slate-700'}`}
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
          onError={media.onError}
        />
      )}
    </button>
  );
}
