#!/usr/bin/env node
// Starts the development backend on loopback and prints where it listens.
//   node server.mjs [--port N] [--seed demo|large] [--allow-origin ORIGIN]... [--accept-any-token]
import { DEFAULT_ORIGINS, startFakeBackend } from './lib/app.mjs';

function parseArgs(argv) {
  const options = { port: 0, origins: [...DEFAULT_ORIGINS], acceptAnyToken: false, seed: 'demo' };
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    if (arg === '--port') options.port = Number(argv[++i]);
    else if (arg === '--allow-origin') options.origins.push(argv[++i]);
    else if (arg === '--accept-any-token') options.acceptAnyToken = true;
    else if (arg === '--seed') options.seed = argv[++i];
    else throw new Error(`unknown argument ${arg}`);
  }
  if (!Number.isInteger(options.port) || options.port < 0 || options.port > 65535) throw new Error('bad --port');
  return options;
}

const options = parseArgs(process.argv.slice(2));
const backend = await startFakeBackend({ port: options.port, origins: options.origins, seed: options.seed });
backend.state.acceptAnyToken = options.acceptAnyToken;
console.log(`fake-backend listening on ${backend.url}`);

const stop = () => backend.close().then(() => process.exit(0));
process.on('SIGINT', stop);
process.on('SIGTERM', stop);
