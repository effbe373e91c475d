// Keeps the backend's state in a file so that a restart keeps what clients were given and wrote: accounts, issued
// tokens, once tokens, offline queues, uploaded files and whatever else lives on the state object. The layer knows
// nothing of those fields: it snapshots every field of the state except the transient ones (logs, test steering),
// so a field added to the state later is kept without more work. Saves follow changes after a short quiet time and
// are written atomically (temp file, fsync, rename); a last save runs at exit.
import { closeSync, fsyncSync, mkdirSync, openSync, readFileSync, renameSync, writeSync } from 'node:fs';
import { open, rename } from 'node:fs/promises';
import { dirname } from 'node:path';
import { TRANSIENT_STATE_FIELDS } from './state.mjs';

const FORMAT = 'kova-fake-backend-state/1';
const SAVE_DELAY_MS = 250;
const PERSISTER = Symbol('persister');
let tempSeq = 0;
const tempName = (file) => `${file}.${process.pid}.${++tempSeq}.tmp`;

// Maps, sets, byte buffers and dates survive the JSON round trip as tagged objects.
function encode(key, value) {
  const original = this[key];
  if (original instanceof Map) return { $map: [...original] };
  if (original instanceof Set) return { $set: [...original] };
  if (original instanceof Date) return { $date: original.toISOString() };
  if (original instanceof Uint8Array) return { $bytes: Buffer.from(original).toString('base64') };
  if (typeof original === 'function') return undefined;
  return value;
}

function decode(_key, value) {
  if (!value || typeof value !== 'object' || Array.isArray(value)) return value;
  if ('$map' in value) return new Map(value.$map);
  if ('$set' in value) return new Set(value.$set);
  if ('$date' in value) return new Date(value.$date);
  if ('$bytes' in value) return Buffer.from(value.$bytes, 'base64');
  return value;
}

/** The kept part of the state as text. */
export function snapshot(state) {
  const kept = Object.fromEntries(Object.entries(state).filter(([name]) => !TRANSIENT_STATE_FIELDS.has(name)));
  return JSON.stringify({ format: FORMAT, state: kept }, encode);
}

/** Puts a snapshot's fields back on the state; transient fields keep their fresh values. */
export function restore(state, text) {
  const parsed = JSON.parse(text, decode);
  if (parsed?.format !== FORMAT || !parsed.state || typeof parsed.state !== 'object') throw new Error('not a state file of this backend');
  for (const [name, value] of Object.entries(parsed.state)) {
    if (!TRANSIENT_STATE_FIELDS.has(name)) state[name] = value;
  }
}

function writeAtomicSync(file, text) {
  const temp = tempName(file);
  const fd = openSync(temp, 'w', 0o600);
  try {
    writeSync(fd, text);
    fsyncSync(fd);
  } finally {
    closeSync(fd);
  }
  renameSync(temp, file);
}

async function writeAtomic(file, text) {
  const temp = tempName(file);
  const handle = await open(temp, 'w', 0o600);
  try {
    await handle.writeFile(text);
    await handle.sync();
  } finally {
    await handle.close();
  }
  await rename(temp, file);
}

/**
 * Ties `state` to `file`: restores it when the file exists (a file this backend cannot read is moved aside to
 * `<file>.unreadable` and the state starts fresh), then saves after changes. Answers { changed, flush, flushSync }.
 */
export function persistState(state, file, { log = (line) => console.error(line) } = {}) {
  mkdirSync(dirname(file), { recursive: true });
  let text = null;
  try {
    text = readFileSync(file, 'utf8');
  } catch (error) {
    if (error.code !== 'ENOENT') throw error;
  }
  if (text !== null) {
    try {
      restore(state, text);
    } catch (error) {
      renameSync(file, `${file}.unreadable`);
      log(`fake-backend: ${file} could not be read (${error.message}); moved to ${file}.unreadable, starting fresh`);
      text = null;
    }
  }
  let lastSaved = text;
  let dirty = false;
  let timer = null;
  let running = null;

  // One saver at a time; changes that arrive while it writes are picked up by its next round.
  const saveWhileDirty = async () => {
    while (dirty) {
      dirty = false;
      const next = snapshot(state);
      if (next === lastSaved) continue;
      try {
        await writeAtomic(file, next);
        lastSaved = next;
      } catch (error) {
        log(`fake-backend: saving ${file} failed: ${error.message}`);
      }
    }
  };
  const save = () => {
    clearTimeout(timer);
    timer = null;
    running ??= saveWhileDirty().finally(() => { running = null; });
    return running;
  };
  const persister = {
    file,
    /** Something may have changed: save once things are quiet. */
    changed() {
      dirty = true;
      if (!timer && !running) timer = setTimeout(save, SAVE_DELAY_MS);
    },
    /** Saves now, after a save in progress. */
    async flush() {
      if (running) await running;
      dirty = true;
      await save();
    },
    /** Saves now without yielding: for the last moment of the process. */
    flushSync() {
      clearTimeout(timer);
      timer = null;
      const next = snapshot(state);
      if (next !== lastSaved) {
        writeAtomicSync(file, next);
        lastSaved = next;
      }
    },
  };
  Object.defineProperty(state, PERSISTER, { value: persister, enumerable: false });
  return persister;
}

/** Tells the state's file (if it has one) that the state changed outside a request, e.g. from a timer. */
export function markChanged(state) {
  state[PERSISTER]?.changed();
}
