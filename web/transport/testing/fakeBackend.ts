// Starts the development backend (tests/fake-backend) as a child process on an ephemeral loopback port.
import { spawn, type ChildProcess } from 'node:child_process';
import { resolve } from 'node:path';

const SERVER = resolve(__dirname, '../../../tests/fake-backend/server.mjs');

export interface LoggedRequest {
  seq: number;
  kind: string;
  operationName?: string;
  path?: string;
  event?: string;
  headers?: Record<string, string>;
  variables?: Record<string, unknown>;
  files?: Array<{ path?: string; field?: string; filename: string; mimeType: string; size: number; sha256?: string }>;
  body?: unknown;
  rejected?: string;
  errors?: string[];
}

export interface FakeBackend {
  url: string;
  control(action: string, body?: unknown): Promise<unknown>;
  requests(): Promise<LoggedRequest[]>;
  stop(): Promise<void>;
}

export async function startFakeBackend(): Promise<FakeBackend> {
  const child: ChildProcess = spawn(process.execPath, [SERVER, '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise<string>((resolveUrl, reject) => {
    let out = '';
    child.once('exit', (code) => reject(new Error(`fake backend exited with ${code}`)));
    child.stdout?.on('data', (chunk: Buffer) => {
      out += chunk.toString();
      const match = /listening on (http:\/\/\S+)/.exec(out);
      if (match) resolveUrl(match[1]);
    });
  });
  const control = async (action: string, body?: unknown) => {
    const response = await fetch(`${url}/__control/${action}`, {
      method: body === undefined ? 'GET' : 'POST',
      headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    return response.json();
  };
  return {
    url,
    control,
    requests: () => control('requests') as Promise<LoggedRequest[]>,
    stop: () =>
      new Promise<void>((done) => {
        if (child.exitCode !== null) return done();
        child.once('exit', () => done());
        child.kill('SIGTERM');
      }),
  };
}

/** Polls the request log until `predicate` holds (the server answers in its own time). */
export async function waitForLog(backend: FakeBackend, predicate: (log: LoggedRequest[]) => boolean): Promise<LoggedRequest[]> {
  for (let attempt = 0; attempt < 500; attempt++) {
    const log = await backend.requests();
    if (predicate(log)) return log;
    await new Promise((r) => setTimeout(r, 10));
  }
  throw new Error('the backend never saw the expected requests');
}
