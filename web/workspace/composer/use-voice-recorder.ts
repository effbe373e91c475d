// The voice recorder of one composer. The microphone's tracks and every timer stop on stop, cancel
// and unmount, so the microphone never stays open behind the user's back.
import { useCallback, useEffect, useRef, useState } from 'react';
import {
  ELAPSED_TICK_MS, ERROR_SHOWN_MS, MAX_RECORDING_SECONDS, recorderErrorKey, recordingFormat, recordingOutcome,
  type MicrophonePermission,
} from './recorder-rules';

export interface Recording {
  blob: Blob;
  duration: number;
  mimeType: string;
}

export type RecorderPhase = 'idle' | 'starting' | 'recording' | 'ready';

export interface VoiceRecorder {
  phase: RecorderPhase;
  elapsedSeconds: number;
  /** A `chat` text key, shown for a while after a failure. */
  errorKey: string | null;
  permission: MicrophonePermission;
  recording: Recording | null;
  start(): Promise<void>;
  stop(): void;
  cancel(): void;
  /** Hands the waiting recording over and forgets it. */
  take(): Recording | null;
}

async function readPermission(): Promise<MicrophonePermission> {
  try {
    if (!navigator.permissions?.query) return 'unsupported';
    const status = await navigator.permissions.query({ name: 'microphone' as PermissionName });
    return status.state;
  } catch {
    return 'unsupported';
  }
}

export function useVoiceRecorder(): VoiceRecorder {
  const [phase, setPhase] = useState<RecorderPhase>('idle');
  const [elapsedSeconds, setElapsed] = useState(0);
  const [errorKey, setErrorKey] = useState<string | null>(null);
  const [permission, setPermission] = useState<MicrophonePermission>('prompt');
  const [recording, setRecording] = useState<Recording | null>(null);
  const live = useRef<{ stream: MediaStream; recorder: MediaRecorder; startedAt: number; chunks: Blob[] } | null>(null);
  const timers = useRef<{ tick?: ReturnType<typeof setInterval>; limit?: ReturnType<typeof setTimeout>; error?: ReturnType<typeof setTimeout> }>({});
  const mounted = useRef(true);

  const showError = useCallback((key: string) => {
    clearTimeout(timers.current.error);
    setErrorKey(key);
    timers.current.error = setTimeout(() => setErrorKey(null), ERROR_SHOWN_MS);
  }, []);

  /** Stops the tracks and timers of the running recording; its data is wanted only when a stop handler was set. */
  const release = useCallback(() => {
    clearInterval(timers.current.tick);
    clearTimeout(timers.current.limit);
    timers.current.tick = undefined;
    timers.current.limit = undefined;
    const current = live.current;
    live.current = null;
    if (!current) return;
    for (const track of current.stream.getTracks()) track.stop();
    if (current.recorder.state !== 'inactive') current.recorder.stop();
  }, []);

  const stop = useCallback(() => {
    const current = live.current;
    if (!current) return;
    const outcome = recordingOutcome(Date.now() - current.startedAt);
    const finish = (blob: Blob) => {
      if (!mounted.current) return;
      if (outcome.tooShort) {
        setPhase('idle');
        showError('composer.recorder.tooShort');
        return;
      }
      setRecording({ blob, duration: outcome.seconds, mimeType: blob.type || current.recorder.mimeType || '' });
      setPhase('ready');
    };
    current.recorder.onstop = () => finish(new Blob(current.chunks, { type: current.recorder.mimeType || undefined }));
    release();
  }, [release, showError]);

  const cancel = useCallback(() => {
    release();
    setRecording(null);
    setPhase('idle');
    setElapsed(0);
  }, [release]);

  const start = useCallback(async () => {
    if (live.current || phase === 'starting') return;
    clearTimeout(timers.current.error);
    setErrorKey(null);
    setRecording(null);
    if (!navigator.mediaDevices?.getUserMedia || typeof MediaRecorder === 'undefined') {
      showError('composer.recorder.unsupported');
      return;
    }
    setPhase('starting');
    let stream: MediaStream;
    try {
      stream = await navigator.mediaDevices.getUserMedia({ audio: { echoCancellation: true, noiseSuppression: true, autoGainControl: true } });
    } catch (error) {
      const key = recorderErrorKey(error);
      if (key === 'composer.recorder.permissionDenied') setPermission('denied');
      if (mounted.current) {
        setPhase('idle');
        showError(key);
      }
      return;
    }
    if (!mounted.current) {
      for (const track of stream.getTracks()) track.stop();
      return;
    }
    let recorder: MediaRecorder;
    try {
      const mimeType = recordingFormat(MediaRecorder.isTypeSupported?.bind(MediaRecorder));
      recorder = mimeType ? new MediaRecorder(stream, { mimeType }) : new MediaRecorder(stream);
      const current = { stream, recorder, startedAt: Date.now(), chunks: [] as Blob[] };
      recorder.ondataavailable = (event) => {
        if (event.data.size > 0) current.chunks.push(event.data);
      };
      recorder.start();
      live.current = current;
    } catch {
      for (const track of stream.getTracks()) track.stop();
      setPhase('idle');
      showError('composer.recorder.startFailed');
      return;
    }
    setPermission('granted');
    setElapsed(0);
    setPhase('recording');
    timers.current.tick = setInterval(() => {
      if (live.current) setElapsed(Math.floor((Date.now() - live.current.startedAt) / 1000));
    }, ELAPSED_TICK_MS);
    timers.current.limit = setTimeout(stop, MAX_RECORDING_SECONDS * 1000);
  }, [phase, showError, stop]);

  const take = useCallback(() => {
    const out = recording;
    setRecording(null);
    setPhase('idle');
    setElapsed(0);
    return out;
  }, [recording]);

  useEffect(() => {
    mounted.current = true;
    const refresh = () => {
      void readPermission().then((state) => {
        if (mounted.current) setPermission(state);
      });
    };
    refresh();
    const onVisible = () => {
      if (document.visibilityState === 'visible') refresh();
    };
    window.addEventListener('focus', refresh);
    document.addEventListener('visibilitychange', onVisible);
    const held = timers.current;
    return () => {
      mounted.current = false;
      window.removeEventListener('focus', refresh);
      document.removeEventListener('visibilitychange', onVisible);
      release();
      clearTimeout(held.error);
    };
  }, [release]);

  return { phase, elapsedSeconds, errorKey, permission, recording, start, stop, cancel, take };
}
