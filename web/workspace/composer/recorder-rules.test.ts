import { describe, expect, it } from 'vitest';
import { recorderErrorKey, recordingFormat, recordingOutcome, voiceFileName } from './recorder-rules';

describe('voice recorder rules', () => {
  it.each([
    [{ name: 'NotAllowedError' }, 'composer.recorder.permissionDenied'],
    [{ name: 'SecurityError' }, 'composer.recorder.permissionDenied'],
    [{ name: 'Error', message: 'Permission denied by system' }, 'composer.recorder.permissionDenied'],
    [{ name: 'NotFoundError' }, 'composer.recorder.noDevice'],
    [{ name: 'OverconstrainedError' }, 'composer.recorder.noDevice'],
    [{ name: 'NotReadableError' }, 'composer.recorder.busy'],
    [{ name: 'TypeError', message: 'x' }, 'composer.recorder.startFailed'],
    [null, 'composer.recorder.startFailed'],
  ])('start failure %j shows %s', (error, key) => {
    expect(recorderErrorKey(error)).toBe(key);
  });

  it.each<[string[] | null, string]>([
    [['audio/webm', 'audio/mp4'], 'audio/webm'],
    [['audio/mp4'], 'audio/mp4'],
    [[], ''],
    [null, ''],
  ])('format when the recorder takes %j', (supported, format) => {
    expect(recordingFormat(supported ? (t) => supported.includes(t) : undefined)).toBe(format);
  });

  it.each([
    ['audio/webm;codecs=opus', 'voice-1700000000000.webm'],
    ['audio/mp4', 'voice-1700000000000.mp4'],
    ['', 'voice-1700000000000.audio'],
  ])('file name for %j', (type, name) => {
    expect(voiceFileName(type, 1700000000000)).toBe(name);
  });

  it.each([
    [600, 0, true],
    [999, 0, true],
    [1000, 1, false],
    [59999, 59, false],
    [61234, 60, false],
  ])('%i ms recorded: %i s, too short %s', (ms, seconds, tooShort) => {
    expect(recordingOutcome(ms)).toEqual({ seconds, tooShort });
  });
});
