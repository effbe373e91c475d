#!/usr/bin/env node
// Starts the development backend on loopback and prints where it listens.
//   node server.mjs [--port N] [--seed demo|large] [--state FILE] [--instance-id ID] [--allow-origin ORIGIN]...
//                   [--accept-any-token]
// --state keeps accounts, tokens, once tokens, offline queues and written data in FILE across restarts (without
// it everything lives in memory); --instance-id is answered by GET /__control/instance so that whoever started
// this process can tell it from another one on the same port.
import { DEFAULT_ORIGINS, startFakeBackend } from './lib/app.mjs';

function parseArgs(argv) {
  const options = { port: 0, origins: [...DEFAULT_ORIGINS], acceptAnyToken: false, seed: 'demo', stateFile: undefined,
    instanceId: null };
  const value = (i, name) => {
    if (i >= argv.length || argv[i].startsWith('--')) throw new Error(`${name} needs a value`);
    return argv[i];
  };
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    if (arg === '--port') options.port = Number(value(++i, arg));
    else if (arg === '--allow-origin') options.origins.push(value(++i, arg));
    else if (arg === '--state') options.stateFile = value(++i, arg);
    else if (arg === '--instance-id') options.instanceId = value(++i, arg);
    else if (arg === '--accept-any-token') options.acceptAnyToken = true;
    else if (arg === '--seed') options.seed = value(++i, arg);
    else throw new Error(`unknown argument ${arg}`);
  }
  if (!Number.isInteger(options.port) || options.port < 0 || options.port > 65535) throw new Error('bad --port');
  return options;
}

function fail(line) {
  console.error(`fake-backend: ${line}`);
  process.exit(1);
}

let options;
try {
  options = parseArgs(process.argv.slice(2));
} catch (error) {
  fail(error.message);
}
let backend;
try {
  backend = await startFakeBackend(options);
} catch (error) {
  if (error.code === 'EADDRINUSE') fail(`port ${options.port} on 127.0.0.1 is already in use by another process`);
  fail(error.message);
}
backend.state.acceptAnyToken = options.acceptAnyToken;
console.log(`fake-backend listening on ${backend.url}${options.stateFile ? ` (state kept in ${options.stateFile})` : ''}`);

let stopping = false;
const stop = () => {
  if (stopping) return;
  stopping = true;
  backend.close().then(() => process.exit(0), (error) => fail(`stopping failed: ${error.message}`));
};
process.on('SIGINT', stop);
process.on('SIGTERM', stop);
process.on('SIGHUP', stop);
