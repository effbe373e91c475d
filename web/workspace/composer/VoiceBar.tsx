// The recorder's line above the input: the running time with "cancel" and "stop", a waiting
// recording with "cancel" and "send", or the last failure with the way to the system settings.
import { useTranslation } from 'react-i18next';
import { formatElapsed } from './upload-rules';
import type { VoiceRecorder } from './use-voice-recorder';
import { cn } from '@/ui/cn';

export interface VoiceBarProps {
  recorder: VoiceRecorder;
  onSend(): void;
  onOpenSettings(): void;
}

const button = 'rounded-md px-3 py-1 text-sm';

export function VoiceBar({ recorder, onSend, onOpenSettings }: VoiceBarProps) {
  const { t } = useTranslation('chat');
  if (recorder.errorKey) {
    return (
      <div data-testid="composer-voice-error" role="alert" className="flex items-center gap-3 bg-red-50 px-3 py-2 text-sm text-red-700">
        <span className="flex-1">{t(recorder.errorKey)}</span>
        {recorder.errorKey === 'composer.recorder.permissionDenied' && (
          <button type="button" data-testid="composer-voice-settings" className={cn(button, 'bg-white text-red-700 hover:bg-red-100')} onClick={onOpenSettings}>
            {t('composer.recorder.openSettings')}
          </button>
        )}
      </div>
    );
  }
  if (recorder.phase === 'recording' || recorder.phase === 'starting') {
    return (
      <div data-testid="composer-voice-recording" className="flex items-center gap-3 bg-slate-50 px-3 py-2 text-sm">
        <span className="size-2 animate-pulse rounded-full bg-red-500" />
        <span data-testid="composer-voice-elapsed" className="flex-1 tabular-nums">{formatElapsed(recorder.elapsedSeconds)}</span>
        <button type="button" data-testid="composer-voice-cancel-recording" className={cn(button, 'hover:bg-slate-200')} onClick={recorder.cancel}>
          {t('composer.recorder.cancelRecording')}
        </button>
        <button type="button" data-testid="composer-voice-stop" className={cn(button, 'bg-red-500 text-white hover:bg-red-600')} onClick={recorder.stop}>
          {t('composer.recorder.stopRecording')}
        </button>
      </div>
    );
  }
  if (recorder.phase === 'ready' && recorder.recording) {
    return (
      <div data-testid="composer-voice-ready" className="flex items-center gap-3 bg-slate-50 px-3 py-2 text-sm">
        <span className="flex-1 tabular-nums">{formatElapsed(recorder.recording.duration)}</span>
        <button type="button" data-testid="composer-voice-discard" className={cn(button, 'hover:bg-slate-200')} onClick={recorder.cancel}>
          {t('composer.recorder.cancel')}
        </button>
        <button type="button" data-testid="composer-voice-send" className={cn(button, 'bg-blue-500 text-white hover:bg-blue-600')} onClick={onSend}>
          {t('composer.recorder.send')}
        </button>
      </div>
    );
  }
  return null;
}
