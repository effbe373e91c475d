// Reads the key catalogue: one line per namespace, "ns: a, b.{c, d.{e}}", where a dot and braces
// group keys under a common prefix. Keys come back fully dotted, in the order written.

export type Catalogue = Map<string, string[]>;

export function expandKeyList(text: string): string[] {
  const keys: string[] = [];
  let pos = 0;

  const fail = (what: string): never => {
    throw new Error(`catalogue: ${what} at offset ${pos}`);
  };

  // list := item (',' item)* ; item := name ('.' (name | '{' list '}'))*
  const parseList = (prefix: string, closing: string | null): void => {
    for (;;) {
      parseItem(prefix);
      skipBlanks();
      if (pos >= text.length) {
        if (closing !== null) fail('missing "}"');
        return;
      }
      const ch = text[pos];
      if (ch === ',') {
        pos += 1;
        continue;
      }
      if (ch === closing) {
        pos += 1;
        return;
      }
      fail(`unexpected "${ch}"`);
    }
  };

  const parseItem = (prefix: string): void => {
    skipBlanks();
    let path = prefix;
    for (;;) {
      if (text[pos] === '{') {
        pos += 1;
        parseList(path, '}');
        return;
      }
      const name = readName();
      path += name;
      if (text[pos] === '.' && pos + 1 < text.length) {
        pos += 1;
        path += '.';
        continue;
      }
      keys.push(path);
      return;
    }
  };

  const readName = (): string => {
    const match = /^[A-Za-z0-9_-]+/.exec(text.slice(pos));
    if (!match) fail('expected a key name');
    pos += match![0].length;
    return match![0];
  };

  const skipBlanks = (): void => {
    while (pos < text.length && /\s/.test(text[pos]!)) pos += 1;
  };

  parseList('', null);
  return keys;
}

export function parseCatalogue(source: string): Catalogue {
  const catalogue: Catalogue = new Map();
  for (const line of source.split('\n')) {
    if (!line.trim()) continue;
    const colon = line.indexOf(':');
    if (colon <= 0) throw new Error(`catalogue: no namespace in "${line.slice(0, 40)}"`);
    const ns = line.slice(0, colon).trim();
    catalogue.set(ns, expandKeyList(line.slice(colon + 1)));
  }
  return catalogue;
}
