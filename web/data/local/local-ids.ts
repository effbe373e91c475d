// Ids for rows created on this device: the time plus a random suffix, so two created in the same
// millisecond never collide.

function randomSuffix(length = 6): string {
  let out = '';
  while (out.length < length) out += Math.floor(Math.random() * 36).toString(36);
  return out;
}

export function localId(prefix: string, now = Date.now()): string {
  return `${prefix}${now}-${randomSuffix()}`;
}
