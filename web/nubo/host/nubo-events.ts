// A host's own events: lasting and once handlers per name. Emitting calls the lasting handlers, then the
// once handlers, each with (name, payload), and then forgets the once handlers of that name.
export type NuboHandler = (name: string, payload: unknown) => void;

export interface NuboEvents {
  listen(name: string, handler: NuboHandler): void;
  listenonce(name: string, handler: NuboHandler): void;
  removeAllListen(): void;
  emit(name: string, payload: unknown): void;
}

export function createNuboEvents(onError: (name: string, error: unknown) => void): NuboEvents {
  const lasting = new Map<string, Set<NuboHandler>>();
  const once = new Map<string, Set<NuboHandler>>();
  const add = (map: Map<string, Set<NuboHandler>>, name: string, handler: NuboHandler) => {
    if (typeof handler !== 'function') return;
    const set = map.get(name) ?? new Set();
    set.add(handler);
    map.set(name, set);
  };
  const call = (handlers: Iterable<NuboHandler>, name: string, payload: unknown) => {
    for (const handler of handlers) {
      try {
        handler(name, payload);
      } catch (error) {
        // One page's faulty handler must not stop the others nor the host.
        onError(name, error);
      }
    }
  };
  return {
    listen: (name, handler) => add(lasting, name, handler),
    listenonce: (name, handler) => add(once, name, handler),
    removeAllListen() {
      lasting.clear();
      once.clear();
    },
    emit(name, payload) {
      const onceHandlers = [...(once.get(name) ?? [])];
      once.delete(name);
      call([...(lasting.get(name) ?? [])], name, payload);
      call(onceHandlers, name, payload);
    },
  };
}
