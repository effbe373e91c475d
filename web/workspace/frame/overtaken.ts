// A reading of counts from the backend can be overtaken: a change (a pushed count, a new-message
// notice) that lands while it runs is newer than its answer. Such an answer is dropped and the reading
// made again, until one ends with no change having come while it ran.

/** Whether the change count has moved since this call. */
export function overtakenSince(changes: () => number): () => boolean {
  const seen = changes();
  return () => changes() !== seen;
}

/** The answer of the first reading that no change overtook; `read` is told when it has been overtaken. */
export async function readNotOvertaken<T>(changes: () => number, read: (overtaken: () => boolean) => Promise<T>): Promise<T> {
  for (;;) {
    const overtaken = overtakenSince(changes);
    const answer = await read(overtaken);
    if (!overtaken()) return answer;
  }
}
