// The backend origins the pages may connect to, for the program's content-security policy: the REST, GraphQL
// and socket origins of every environment the login screen can switch to, each also with its WebSocket scheme
// (the socket upgrades from the same origin). Computed from the build settings when the pages are built, so the
// policy follows whatever backend the build was given, the development backend's loopback origin included.
import { APP_ENVS, backendOrigins, buildAppConfig, envDefaults, inputsFromBuild } from './appConfig';
import type { BuildSettings } from './buildSettings';

const WEBSOCKET_SCHEME: Record<string, string> = { 'http:': 'ws:', 'https:': 'wss:' };

/** The origins, sorted; only http(s) endpoints count, each with its ws(s) twin. */
export function policyOrigins(settings: BuildSettings): string[] {
  const origins = new Set<string>();
  for (const appEnv of APP_ENVS) {
    const config = buildAppConfig({ ...inputsFromBuild(settings), appEnv }, (env) => envDefaults(env, settings));
    for (const origin of backendOrigins(config)) {
      // An origin is "scheme://host[:port]", or "null" for schemes without one.
      const [scheme, host] = origin.split('//');
      const twin = WEBSOCKET_SCHEME[scheme];
      if (!twin || !host) continue;
      origins.add(origin);
      origins.add(`${twin}//${host}`);
    }
  }
  return [...origins].sort();
}
