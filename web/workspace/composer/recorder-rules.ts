// Rules of the voice recorder: which text a start failure shows, the recording format, the length
// limits and the file name of a recording.

export const MIN_RECORDING_SECONDS = 1;
export const MAX_RECORDING_SECONDS = 60;
export const ELAPSED_TICK_MS = 200;
export const ERROR_SHOWN_MS = 2200;

export type MicrophonePermission = 'granted' | 'denied' | 'prompt' | 'unsupported';

export type RecorderErrorKey =
  | 'composer.recorder.permissionDenied'
  | 'composer.recorder.noDevice'
  | 'composer.recorder.busy'
  | 'composer.recorder.startFailed';

/** The text of a failed start, by the error's name (and a message that speaks of a refused permission). */
export function recorderErrorKey(error: unknown): RecorderErrorKey {
  const name = (error as { name?: unknown })?.name;
  const message = String((error as { message?: unknown })?.message ?? '').toLowerCase();
  if (name === 'NotAllowedError' || name === 'SecurityError' || message.includes('permission denied')) return 'composer.recorder.permissionDenied';
  if (name === 'NotFoundError' || name === 'OverconstrainedError' || name === 'DevicesNotFoundError') return 'composer.recorder.noDevice';
  if (name === 'NotReadableError' || name === 'TrackStartError' || name === 'AbortError') return 'composer.recorder.busy';
  return 'composer.recorder.startFailed';
}

/** "audio/webm" when the recorder takes it, else "audio/mp4", else the recorder's own choice (empty). */
export function recordingFormat(isTypeSupported: ((type: string) => boolean) | undefined): string {
  if (!isTypeSupported) return '';
  if (isTypeSupported('audio/webm')) return 'audio/webm';
  if (isTypeSupported('audio/mp4')) return 'audio/mp4';
  return '';
}

/** "voice-" + time in ms + the extension of the format. */
export function voiceFileName(mimeType: string, now: number = Date.now()): string {
  const type = mimeType.toLowerCase();
  const ext = type.includes('mp4') ? 'mp4' : type.includes('webm') ? 'webm' : 'audio';
  return `voice-${now}.${ext}`;
}

/** The whole seconds of a recording; under one second it is too short. */
export function recordingOutcome(elapsedMs: number): { seconds: number; tooShort: boolean } {
  const seconds = Math.min(MAX_RECORDING_SECONDS, Math.floor(Math.max(0, elapsedMs) / 1000));
  return { seconds, tooShort: seconds < MIN_RECORDING_SECONDS };
}
